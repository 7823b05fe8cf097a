#!/usr/bin/env bash
# Every fuzz target briefly: its corpus plus a few seconds of new inputs.
set -euo pipefail
exec bash "$(dirname "$0")/../fuzz" short
