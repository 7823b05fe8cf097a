#!/usr/bin/env bash
# The C++ tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >/dev/null
fi
ninja -C build-asan --quiet
# Leaks are traced without frame pointers: MuPDF is built without them, and a trace that stops
# at its allocator could not be told apart by lsan.supp from a leak of our own.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j2
