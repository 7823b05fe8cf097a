#!/usr/bin/env bash
# The desktop window end to end: WebKitWebDriver drives the real window under Xvfb.
# Screenshots and the driver's log go to test-output/window/. A private session bus carries
# the single-instance application (a second `veldra FILE` hands its file to the open window)
# and keeps the tests' window away from a desktop's own.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
xvfb-run -a -s "-screen 0 1280x800x24" env GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
  dbus-run-session -- \
  /usr/bin/python3 "$here/tests/shell/window_e2e.py" "$build/veldra_window_test_host" \
  "$build/veldra" "$here/test-output/window"
