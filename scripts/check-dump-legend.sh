#!/usr/bin/env bash
# scripts/check-dump-legend.sh LOCKAPP DOC: DOC names, in backticks, every marker of a printed screen that
# `LOCKAPP --help` explains (the part "What a screen prints", made from the dump's own legend in
# Platform/UIKit/ScreenDump.cpp). Exit status 1 names each marker missing.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LOCKAPP DOC" >&2; exit 2; }
lockapp=$1
doc=$2
[ -r "$doc" ] || { echo "$doc: cannot be read" >&2; exit 1; }
# The help read whole first: awk stops reading at the legend's end, which would cut lockapp off
# (SIGPIPE) while it still writes what follows.
help=$("$lockapp" --help)
# A legend line is the marker, two blanks or more, then what it means.
markers=$(awk '/^What a screen prints/ { on = 1; next }
  on && !/^  / { exit }
  on { sub(/^  /, ""); sub(/  .*/, ""); print }' <<<"$help")
[ -n "$markers" ] || { echo "$lockapp --help explains no marker" >&2; exit 1; }
missing=0
while IFS= read -r marker; do
  grep -qF "\`$marker\`" "$doc" || { echo "$doc: does not name \`$marker\`" >&2; missing=1; }
done <<<"$markers"
exit "$missing"
