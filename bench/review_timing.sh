#!/usr/bin/env bash
# Review of a 50-page PDF in Chromium: open to laid out and scanned, and export to a flat copy.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
mkdir -p "$here/test-output/ui"
cd "$here/ui"
VELDRA_BIN="$build/veldra" VELDRA_TEST_OUTPUT="$here/test-output/ui" \
  npx vitest run --config vitest.measure.config.ts
