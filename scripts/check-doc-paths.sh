#!/usr/bin/env bash
# scripts/check-doc-paths.sh [DOC...]: every file a document names in backticks exists. A code span
# without blanks that holds a slash is a path from the repository's root; one without a slash that
# ends in a source or script suffix (`RunLoop.h`) is a file name found somewhere in the tree.
# Placeholders (`tests/e2e/<name>.lockapp`), bare suffixes (`.cpp`), build outputs (`build/...`) and
# URLs are passed over.
# Default: docs/ARCHITECTURE.md. Exit status 1 names each missing file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/docs/ARCHITECTURE.md"
missing=0
report() {
  echo "$1: $2 does not exist" >&2
  missing=1
}
for doc in "$@"; do
  [ -r "$doc" ] || { echo "$doc: cannot be read" >&2; exit 1; }
  while IFS= read -r name; do
    case "$name" in
      *'<'* | .* | build/* | *://*) continue ;;
      */*) [ -e "$root/$name" ] || report "$doc" "$name" ;;
      *.h | *.cpp | *.cmake | *.sh | *.py | *.lockapp | *.txt | *.md)
        [ -n "$(find "$root" -path "$root/build" -prune -o -path "$root/.git" -prune -o -name "$name" -print -quit)" ] ||
          report "$doc" "$name" ;;
    esac
  done < <(grep -o '`[^` ]*`' "$doc" | tr -d '`' | sort -u)
done
exit "$missing"
