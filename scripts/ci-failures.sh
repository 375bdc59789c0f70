#!/usr/bin/env bash
# scripts/ci-failures.sh BUILD_FOLDER: what failed in the last ctest run there, for a red CI to end
# with, so that one run says why: each failed test's name and the end of its output, from ctest's
# logs. A sanitizer's report is shown from its first line (its kind, where, the stacks), then the
# output's last lines (a fuzzer's crash input, GoogleTest's count).
set -euo pipefail
logs=$1/Testing/Temporary
[ -s "$logs/LastTestsFailed.log" ] || exit 0
echo "== failed in $1:"
cut -d: -f2- "$logs/LastTestsFailed.log" | sed 's/^/  /'
cut -d: -f2- "$logs/LastTestsFailed.log" | while read -r name; do
  echo "---- $name"
  awk -v name="$name" '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); mine = ($0 == name); next }
    mine && /^Output:$/ { getline; out = 1; n = 0; report = 0; next }
    out && /^<end of output>$/ { out = 0; mine = 0; next }
    out { line[++n] = $0; if (!report && $0 ~ /==[0-9]+== ?ERROR: |WARNING: ThreadSanitizer|runtime error: /) report = n }
    END {
      # A report from its first line, 50 lines of it, then the last 10; else the last 40 lines.
      from = report ? report : n - 39
      for (i = from < 1 ? 1 : from; i <= n; ++i)
        if (i < from + 50 || i > n - 10) print line[i]
        else if (i == from + 50) print "[...]"
    }' "$logs/LastTest.log"
done
