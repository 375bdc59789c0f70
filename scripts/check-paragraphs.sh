#!/usr/bin/env bash
# scripts/check-paragraphs.sh [LIMIT] DOC...: names every paragraph of a Markdown document that runs past
# LIMIT lines (default 10). A list item starts a paragraph of its own; tables, headings and code blocks
# (indented or fenced) do not count. A line indented as code that follows a paragraph's line goes on
# with it (a list item's own text, a nested item's), as Markdown reads it: a block of code starts only
# after a blank line. Exit status 1 when any paragraph is too long.
set -euo pipefail
limit=10
case "${1:-}" in ''|*[!0-9]*) ;; *) limit=$1; shift ;; esac
awk -v limit="$limit" '
  function close_par() { if (n > limit) { printf "%s:%d: a paragraph of %d lines (at most %d)\n", FILENAME, start, n, limit; bad = 1 } n = 0 }
  FNR == 1 { close_par(); fenced = 0 }
  /^```/ { close_par(); fenced = !fenced; next }
  fenced || (/^    / && n == 0) || /^\|/ || /^#/ { close_par(); next }
  /^[[:space:]]*$/ { close_par(); next }
  /^[[:space:]]*([-*]|[0-9]+\.) / { close_par() }
  { if (n == 0) start = FNR; n++ }
  END { close_par(); exit bad }
' "$@"
