#!/usr/bin/env bash
# scripts/e2e-catalogue.sh [--check FILE]: the table of end-to-end scripts (tests/e2e/*.lockapp), each
# with its opening comment, as docs/E2E.md holds it. With --check, exits 1 when FILE differs, so the
# catalogue cannot fall behind the scripts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
catalogue() {
  cat <<'HEAD'
# End-to-end scripts

Each script drives `lockapp --demo` as a person would; `ctest --test-dir build/release -L e2e` runs them all
(`scripts/test.sh` runs `LOCKAPP_E2E_JOBS` at once, default 16) and `tests/e2e/CMakeLists.txt` holds what
each must print. Run one by hand with `scripts/run.sh --demo --script tests/e2e/<name>.lockapp`, or with its
check as ctest names it (`ctest --test-dir build/release -N -L e2e` lists the names): login.lockapp is
`e2e_demo_login`, and its twin `e2e_demo_login_fresh_home`, which empties its home first, runs with it.

    ctest --test-dir build/release -R '^e2e_demo_login$' --output-on-failure

This table is made by `scripts/e2e-catalogue.sh` from each script's opening comment; a test fails when it
falls behind.

| script | what it shows |
| --- | --- |
HEAD
  local f
  for f in "$root"/tests/e2e/*.lockapp; do
    local name text
    name=$(basename "$f")
    # The opening comment, its lines joined; a table cell takes no bar.
    text=$(awk '/^#/{sub(/^# ?/, ""); printf "%s%s", (n++ ? " " : ""), $0; next} {exit}' "$f" | sed 's/|/\\|/g')
    printf '| [%s](../tests/e2e/%s) | %s |\n' "$name" "$name" "${text:-(no opening comment)}"
  done
}
if [ "${1:-}" = --check ]; then
  diff -u "$2" <(catalogue) >&2 || { echo "$2 is behind the scripts: run scripts/e2e-catalogue.sh > $2" >&2; exit 1; }
else
  catalogue
fi
