#!/bin/sh
# The README's stand-alone set-up as a person follows it, on a free port instead of 8080: the emulator
# started on its own with the seed docs/standalone-seed.json, then lockapp (not the demo) pointed at it
# with --base-url and a home of its own, running SCRIPT. Passes when both started and the script ran to
# its end; the emulator is stopped either way.
# Usage: standalone-check.sh LOCKSERVICE LOCKAPP SEED SCRIPT FOLDER (FOLDER is emptied first).
set -eu
service=$1 lockapp=$2 seed=$3 script=$4 folder=$5
rm -rf "$folder"
mkdir -p "$folder"
"$service" --port 0 --seed "$seed" >"$folder/service.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
# It prints "listening on 127.0.0.1:PORT" once it takes requests.
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$folder/service.out")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "standalone-check: the emulator did not start:" >&2
  cat "$folder/service.out" >&2
  exit 1
fi
"$lockapp" --base-url "http://127.0.0.1:$port/" --home "$folder/home" --script "$script" --wait-timeout 20
