#!/usr/bin/env bash
# Upload of a 200 MB file through the real binary, against sha256sum plus cp of the same file.
# Usage: bench/upload.sh [build-dir]
set -euo pipefail
build=${1:-build}
veldra=$(realpath "$build/veldra")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((200 * 1024 * 1024)) /dev/urandom > "$work/big.pdf"
export XDG_DATA_HOME="$work/xdg"
"$veldra" invoke get_history '{"offset":0,"limit":1}' >/dev/null 2>&1 || true
hyperfine --warmup 1 --runs 5 \
  -n "veldra upload_document" \
  "$veldra invoke upload_document '{\"filePath\": \"$work/big.pdf\", \"pageCount\": 0}'" \
  -n "sha256sum + cp" \
  "sha256sum $work/big.pdf >/dev/null && cp $work/big.pdf \$(mktemp -p $work)"
