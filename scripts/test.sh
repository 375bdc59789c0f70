#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain suite in the optimised build (with the program and
# the benchmarks), then the fuzzers and the suite under the address and undefined-behaviour
# sanitizers. Ends with ctest's summary of the last run. LOCKAPP_PLAIN_TESTS=0 skips the plain suite
# (a quicker check; the sanitizer suite runs the same tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LOCKAPP_JOBS:-$(nproc)}
"$root/scripts/setup.sh"

echo "== optimised build: the program, the benchmarks and the plain suite"
if [ "${LOCKAPP_PLAIN_TESTS:-1}" = 1 ]; then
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
