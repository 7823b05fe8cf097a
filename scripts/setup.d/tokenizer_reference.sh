#!/usr/bin/env bash
# Installs the reference tokenizer (npm `tokenizers`) that the tokenizer's differential test
# compares against, from its lock file. Quiet when already installed.
set -euo pipefail
dir="$(cd "$(dirname "$0")/../.." && pwd)/tests/support/tokenizer_reference"
marker="$dir/node_modules/.package-lock.json"
if [ -f "$marker" ] && [ "$marker" -nt "$dir/package-lock.json" ]; then
  exit 0
fi
echo "setup: installing the reference tokenizer for the tests"
(cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --silent)
