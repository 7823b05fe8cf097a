#!/usr/bin/env bash
# Review of a 300-page PDF in Chromium (VELDRA_MEASURE_PAGES to change it): open to the first
# page drawn and to every finding listed, the same when opened again, and the export.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
mkdir -p "$here/test-output/ui"
cd "$here/ui"
VELDRA_BIN="$build/veldra" VELDRA_TEST_OUTPUT="$here/test-output/ui" \
  npx vitest run --config vitest.measure.config.ts
