#!/usr/bin/env bash
# Sets up, builds and runs every test: the program and the benchmarks in the optimised build, then
# the fuzzers and the whole suite under the address and undefined-behaviour sanitizers (the tests are
# compiled once, there). Ends with ctest's summary. LOCKAPP_PLAIN_TESTS=1 also runs the suite optimised.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LOCKAPP_JOBS:-$(nproc)}
"$root/scripts/setup.sh"

echo "== optimised build: the program and the benchmarks"
if [ "${LOCKAPP_PLAIN_TESTS:-0}" = 1 ]; then
  "$root/scripts/build.sh" release
  ctest --test-dir "$root/build/release" -j "$jobs" --output-on-failure
else
  "$root/scripts/build.sh" release programs
fi

echo "== fuzzers (clang) and sanitizer build and tests"
"$root/scripts/build.sh" fuzz
"$root/scripts/build.sh" asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure
