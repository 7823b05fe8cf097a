#!/usr/bin/env bash
# The interface's unit tests, then its browser tests against the built binary.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
cd "$here/ui"
npx vitest run
if compgen -G "e2e/*.e2e.ts" >/dev/null; then
  VELDRA_BIN="$build/veldra" VELDRA_TEST_OUTPUT="$here/test-output/ui" \
    npx vitest run --config vitest.e2e.config.ts
fi
