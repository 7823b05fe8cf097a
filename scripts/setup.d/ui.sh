#!/usr/bin/env bash
# Installs the interface's npm packages from its lock file. Quiet when they match the lock.
set -euo pipefail
ui=$(cd "$(dirname "$0")/../../ui" && pwd)
stamp="$ui/node_modules/.veldra-lock.sha256"
want=$(sha256sum "$ui/package-lock.json" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
echo "setup: installing the interface's npm packages"
(cd "$ui" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
echo "$want" >"$stamp"
