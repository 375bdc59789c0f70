#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build makes the program, the unit tests and the
# benchmarks and runs the unit tests, the end-to-end scripts and each benchmark once briefly. With
# LOCKAPP_SANITIZE=1 the sanitizer build (clang) then makes the unit tests and the fuzzers again and
# runs them under AddressSanitizer and UndefinedBehaviorSanitizer: run it before merging a change to
# memory handling; it is left out by default because it doubles a cold run's CPU time. Ends with
# ctest's summary of the last run and the CPU time of each step (scripts/ci-cost.sh).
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

echo "== optimised build: the program, the unit tests and the benchmarks; every test once"
step release-build env LOCKAPP_PLAIN_TESTS=1 "$root/scripts/build.sh" release
step release-tests ctest --test-dir "$root/build/release" -j "$jobs" --output-on-failure

if [ "${LOCKAPP_SANITIZE:-0}" = 1 ]; then
  echo "== sanitizer build (clang): the unit tests and the fuzzers"
  step sanitizer-build "$root/scripts/build.sh" asan
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    step sanitizer-tests ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure
fi
"$root/scripts/ci-cost.sh" "$cost_file"
