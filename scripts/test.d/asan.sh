#!/usr/bin/env bash
# The C++ tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >/dev/null
fi
ninja -C build-asan --quiet
# Allocations are traced by frame pointers (the fast way). The slow, frame-pointer-free trace
# costs tens of microseconds per allocation: the first scan of a process (building the
# detection expressions) makes close to a million of them and took over 30 s per test under it.
# MuPDF is built without frame pointers, so a leak's trace may stop at its allocator; to see the
# whole path of such a leak, run that one test with fast_unwind_on_malloc=0 (lsan.supp names
# MuPDF's own losses by the function they happen in, which only the slow trace shows).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j2
