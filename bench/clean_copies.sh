#!/usr/bin/env bash
# Clean copies of generated, labelled contracts through `veldra redact`: words kept, labelled
# values still readable, size, pages/s (bench/corpus/clean_copies.py says how each is read).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
/usr/bin/python3 "$here/bench/corpus/clean_copies.py" --veldra "$build/veldra" --docs 40
