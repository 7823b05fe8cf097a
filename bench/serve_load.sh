#!/usr/bin/env bash
# 16 clients, 1,000 mixed commands through `veldra serve`, half of them beside 100 sockets
# without the secret; then the database and the data directory are checked
# (bench/serve_load.py says what is sent and checked).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
/usr/bin/python3 "$here/bench/serve_load.py" --veldra "$build/veldra" --time-limit 600
