#!/usr/bin/env bash
# Sets up, builds and runs the program. With no arguments it runs the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release lockapp
if [ $# -eq 0 ]; then set -- --demo; fi
exec "$root/build/release/App/lockapp" "$@"
