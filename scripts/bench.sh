#!/usr/bin/env bash
# scripts/bench.sh [FILTER]: builds the optimised program and benchmarks when they are out of date,
# runs every benchmark briefly (LOCKAPP_BENCH_MIN_TIME seconds each, 0.05 unless set; FILTER picks
# benchmarks by regular expression, as --benchmark_filter does) and ends with one table of the lock
# flows: each flow's simulated time against the floor its steps allow (bench/support/FlowFloor.h) and
# their ratio. A ratio outside 0.99 to 1.05 is marked and makes the script fail: above, the flow waits
# or exchanges more than it must; below, its floor is miscounted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
min_time=${LOCKAPP_BENCH_MIN_TIME:-0.05}
filter=${1:-.}

"$root/scripts/build.sh" release programs >&2
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
for bench in "$root"/build/release/bench/*_bench; do
  name=${bench##*/}
  echo "== $name"
  "$bench" --benchmark_min_time="$min_time" --benchmark_filter="$filter" \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json || status=1
done

echo "== lock flows: simulated time against the floor"
# Google Benchmark's JSON puts one field on a line; a flow is an entry with a label and a ratio, or
# with a label and an error.
awk '
  function flush() {
    if (label != "" && failed) { printf "%-48s %12s %12s %7s  !\n", label, "failed", "", ""; bad++ }
    else if (label != "" && ratio != "") {
      mark = (ratio + 0 < 0.99 || ratio + 0 > 1.05) ? "  !" : ""
      if (mark != "") bad++
      printf "%-48s %12.3f %12.3f %7.2f%s\n", label, simulated, floor, ratio, mark
      rows++
    }
    label = ""; ratio = ""; simulated = ""; floor = ""; failed = 0
  }
  function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
  BEGIN { printf "%-48s %12s %12s %7s\n", "flow", "simulated_s", "floor_s", "ratio" }
  /^    {$/ { flush() }
  /"label":/ { label = value($0) }
  /"ratio":/ { ratio = value($0) }
  /"simulated_s":/ { simulated = value($0) }
  /"floor_s":/ { floor = value($0) }
  /"error_occurred": true/ { failed = 1 }
  END {
    flush()
    if (rows == 0 && bad == 0) print "(no flow ran)"
    if (bad > 0) { printf "%d flow(s) off their floor (marked !)\n", bad; exit 1 }
  }
' "$results"/*.json || status=1
exit "$status"
