#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build makes the program and the benchmarks and
# runs the end-to-end scripts and each benchmark once briefly; the sanitizer build (clang) makes the
# unit tests and the fuzzers from the same objects and runs them all under AddressSanitizer and
# UndefinedBehaviorSanitizer. Ends with ctest's summary of the last run and the CPU time of each step
# (scripts/ci-cost.sh). LOCKAPP_PLAIN_TESTS=1 also builds and runs the unit tests optimised.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LOCKAPP_JOBS:-$(nproc)}
# One compile a target: the cheapest cold build, and it finds any two units of a target that clash.
export LOCKAPP_UNITY_BATCH=${LOCKAPP_UNITY_BATCH:-0}
"$root/scripts/setup.sh"

mkdir -p "$root/build"
cost_file="$root/build/ci-cost.txt"
: >"$cost_file"
# step NAME COMMAND...: runs the command and appends "NAME user sys wall" (seconds) to the cost file.
step() {
  local name=$1 TIMEFORMAT
  shift
  TIMEFORMAT="$name %U %S %R"
  { time "$@" 2>&3; } 3>&2 2>>"$cost_file"
}

echo "== optimised build: the program and the benchmarks; end-to-end scripts and benchmark smoke runs"
step release-build "$root/scripts/build.sh" release
step release-tests ctest --test-dir "$root/build/release" -j "$jobs" --output-on-failure

echo "== sanitizer build (clang): the unit tests, the end-to-end scripts and the fuzzers"
step sanitizer-build "$root/scripts/build.sh" asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  step sanitizer-tests ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure
"$root/scripts/ci-cost.sh" "$cost_file"
