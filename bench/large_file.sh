#!/usr/bin/env bash
# Memory of the document commands on a large PDF (default 32 pages of 16 MiB pictures, 512 MiB):
# the peak resident size and time of upload, scan, approval and export, each a fresh
# `veldra invoke` on a temporary data directory.
#
#   bench/large_file.sh [BUILD] [PAGES] [MIB_PER_PAGE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
veldra=$(cd "$build" && pwd)/veldra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/bench/large_pdf.py" "$work/large.pdf" "${2:-32}" "${3:-16}"
export XDG_DATA_HOME="$work/data"
echo "file: $(du -m "$work/large.pdf" | cut -f1) MiB"
step() {
  local name=$1
  shift
  /usr/bin/time -f "$name: %M KB peak, %e s" "$veldra" invoke "$@" 2>&1 >"$work/out" | tail -1
}
step upload upload_document "{\"filePath\":\"$work/large.pdf\",\"pageCount\":0}"
id=$(tr -d '"' <"$work/out")
step scan scan_document "{\"id\":\"$id\"}"
step approve bulk_approve "{\"documentId\":\"$id\"}"
step export export_clean "{\"id\":\"$id\"}"
