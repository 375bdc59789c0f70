#!/usr/bin/env bash
# Sets up, builds and runs the program. With no arguments it runs the demo. It builds the program and the
# lock service emulator (build/release/Peers/LockService/lockservice) in build/release configured as
# scripts/test.sh configures it, so that running either after the other rebuilds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
LOCKAPP_UNITY_BATCH=${LOCKAPP_UNITY_BATCH:-0} LOCKAPP_PLAIN_TESTS=0 \
  "$root/scripts/build.sh" release lockapp lockservice-server
if [ $# -eq 0 ]; then set -- --demo; fi
exec "$root/build/release/App/lockapp" "$@"
