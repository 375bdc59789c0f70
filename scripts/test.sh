#!/usr/bin/env bash
# Sets up, builds and runs every test, as CI does on every landing:
#   1. the optimised build (g++) makes the program, the emulator, the benchmarks and the fuzz targets
#      as plain programs, and runs each benchmark once briefly, each fuzz target over its seeds and every
#      input that ever crashed it (fuzz/), the checks of the docs, the layers and the
#      tests' braces (what g++ would stop on in the tests it does not compile), and the end-to-end scripts;
#   2. the sanitizer job (clang, ASan + UBSan, at -O1) makes every library, unit test program (the flow
#      sweep's too) and fuzz target, runs every unit test and fuzzes each target for a few seconds;
#   3. the thread check (clang, ThreadSanitizer) runs the emulator's HTTP server tests.
# Each test runs in one job only: the unit tests prove memory under the sanitizers and the end-to-end
# scripts the optimised program. The end-to-end scripts mostly wait (their time-outs and the locks'
# radio run on the real clock), so they run beside the other two jobs, which yield them the processor
# (nice): on 2 cores their minutes are hidden in the sanitizer job's. With LOCKAPP_SANITIZE=1 the
# sanitizer job also runs the end-to-end scripts.
# Each of the four jobs (the optimised build's tests and checks, its end-to-end scripts, the sanitizer job,
# the thread check) says its count as soon as it ends ("job 2 of 4 done: ..."), in whichever order they end.
# Ends with the count of tests passed and failed over all three, and the CPU time of each step
# (scripts/ci-cost.sh); or, at the first step whose tests fail, with the failed tests' names and the
# end of their output (scripts/ci-failures.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LOCKAPP_JOBS:-$(nproc)}
# One compile a target: the cheapest cold build, and it finds any two units of a target that clash.
# scripts/run.sh configures build/release alike: keep the two in step, or each rebuilds all.
export LOCKAPP_UNITY_BATCH=${LOCKAPP_UNITY_BATCH:-0}
"$root/scripts/setup.sh"

# The thread check: the emulator's HTTP server (a watching thread and a pool of workers) under many,
# slow, half-closed clients and a stop under load.
thread_test=test_lockservice
thread_filter='HttpFrontTest.*'

mkdir -p "$root/build"
cost_file="$root/build/ci-cost.txt"
counts_file="$root/build/ci-counts.txt"
: >"$cost_file"
: >"$counts_file"
jobs_done_file="$root/build/ci-jobs-done.txt"
: >"$jobs_done_file"
job_count=4
started=$SECONDS
# step NAME COMMAND...: runs the command and appends "NAME user sys wall" (seconds) to the cost file.
step() {
  local name=$1 TIMEFORMAT
  shift
  TIMEFORMAT="$name %U %S %R"
  { time "$@" 2>&3; } 3>&2 2>>"$cost_file"
}
# stop_tree PID: the process and every one under it.
stop_tree() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# run_tests BUILD [ctest options...]: ctest in build/BUILD, its summary line kept for the closing count.
# When a test fails, the run stops, and ends with the failed tests' names and the end of their output;
# the end-to-end scripts still running beside it are stopped.
failed_build=
e2e_pid=
trap '[ -z "$failed_build" ] || "$root/scripts/ci-failures.sh" "$failed_build"; [ -z "$e2e_pid" ] || stop_tree "$e2e_pid"' EXIT
run_tests() {
  local dir=$root/build/$1 status=0
  shift
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" | tee "$dir/ctest-output.txt" || status=$?
  grep -E '^[0-9]+% tests passed' "$dir/ctest-output.txt" >>"$counts_file" || true
  if [ "$status" != 0 ]; then
    failed_build=$dir
    return "$status"
  fi
}
# job NAME BUILD COMMAND...: runs the command (a step whose ctest writes build/BUILD/ctest-output.txt),
# then says "job N of 4 done: NAME: P passed, F failed", N counting the jobs ended so far. The end-to-end
# job ends beside the others: the count is taken under a lock.
job() {
  local name=$1 output=$root/build/$2/ctest-output.txt status=0 count summary
  shift 2
  "$@" || status=$?
  summary=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$output" 2>/dev/null |
              awk '{ printf "%d passed, %d failed", $2 - $1, $1 }') || summary=
  count=$({ flock 7; echo "$name" >>"$jobs_done_file"; wc -l <"$jobs_done_file"; } 7>>"$jobs_done_file")
  echo "job $count of $job_count done: $name: ${summary:-no count (status $status)}"
  return "$status"
}
# The optimised build's unit test programs are not built (LOCKAPP_PLAIN_TESTS): the sanitizer job runs
# them. Its end-to-end scripts run many at once, as they mostly wait.
e2e_jobs=${LOCKAPP_E2E_JOBS:-16}
# exactly NAME...: a ctest regular expression that matches these tests only (or their shards, NAME/N).
exactly() { local IFS='|'; echo "^($*)(/[0-9]+)?\$"; }

echo "== optimised build: the program, the emulator, the benchmarks and the fuzz targets; the checks"
step release-build "$root/scripts/build.sh" release
job "the optimised build's tests and checks" release step release-tests run_tests release -LE e2e

# The end-to-end scripts beside what follows, their output kept for the end. What follows runs at a
# lower priority, so that a script's real-clock waits and time-outs are kept as on an idle machine.
e2e_output=$root/build/release/e2e-output.txt
echo "== optimised build: the end-to-end scripts, beside the other jobs (their output at the end)"
e2e_tests() { run_tests release -L e2e -j "$e2e_jobs" >"$e2e_output" 2>&1; }
job "the end-to-end scripts" release step release-e2e e2e_tests &
e2e_pid=$!
renice -n 10 -p $$ >/dev/null || true

# Five frames of each allocation's stack are kept for a report, not thirty: the sweep makes a fresh world
# for every case, and the shorter record takes a tenth off its time while finding just as much.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=5
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== sanitizer job (clang): every unit test (the flow sweep's too) and fuzz target under ASan + UBSan"
step sanitizer-build "$root/scripts/build.sh" asan
if [ "${LOCKAPP_SANITIZE:-0}" = 1 ]; then
  job "the sanitizer job" asan step sanitizer-tests run_tests asan -LE checks
else
  job "the sanitizer job" asan step sanitizer-tests run_tests asan -LE 'e2e|checks'
fi

echo "== thread check (clang): the emulator's HTTP server tests under ThreadSanitizer"
step thread-build "$root/scripts/build.sh" tsan "$thread_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 GTEST_FILTER=$thread_filter \
  job "the thread check" tsan step thread-tests run_tests tsan -R "$(exactly "$thread_test")"

echo "== optimised build: the end-to-end scripts"
e2e_status=0
wait "$e2e_pid" || e2e_status=$?
e2e_pid=
cat "$e2e_output"
if [ "$e2e_status" != 0 ]; then
  failed_build=$root/build/release
  exit "$e2e_status"
fi

echo "run $((SECONDS - started))" >>"$cost_file"
"$root/scripts/ci-cost.sh" "$cost_file"
awk '{ n += $NF; failed += $4 } END { printf "total: %d passed, %d failed\n", n - failed, failed }' "$counts_file"
