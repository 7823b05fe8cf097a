#!/usr/bin/env bash
# Type-checks and bundles the interface into ui/dist (embedded by the native build) when its
# sources, configuration or lock file changed since the last bundle.
set -euo pipefail
ui=$(cd "$(dirname "$0")/../../ui" && pwd)
cd "$ui"
stamp="node_modules/.veldra-build.sha256"
sources=$(find src index.html package-lock.json tsconfig.json vite.config.ts -type f \
  -not -name '*.test.ts' -not -name '*.test.tsx' 2>/dev/null | LC_ALL=C sort)
want=$(printf '%s\n' "$sources" | xargs sha256sum | sha256sum | cut -d' ' -f1)
if [ -f dist/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
echo "build: bundling the interface"
npx tsc --noEmit
npx vite build --logLevel warn
echo "$want" >"$stamp"
