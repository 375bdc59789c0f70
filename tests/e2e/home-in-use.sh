#!/bin/sh
# Two lockapp on one home: the second is refused (status 2) with the home and the first's pid named;
# once the first is killed the home is free at once, and a relaunch within one program keeps it. A
# folder where the lock file belongs is named as such, not taken for a copy at work.
# Usage: home-in-use.sh LOCKAPP FOLDER (FOLDER is emptied first).
set -eu
lockapp=$1 folder=$2
rm -rf "$folder"
mkdir -p "$folder"
home=$folder/home
# The first copy waits on a pipe this script holds open.
mkfifo "$folder/input"
"$lockapp" --home "$home" <"$folder/input" >"$folder/first.out" 2>&1 &
first=$!
exec 3>"$folder/input"
trap 'kill -9 "$first" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ "$(cat "$home/lockapp.lock" 2>/dev/null)" = "$first" ] && break
  sleep 0.1
done
status=0
"$lockapp" --home "$home" </dev/null >"$folder/second.out" 2>&1 || status=$?
cat "$folder/second.out"
echo "home-in-use: the second copy ended with status $status"
grep -qF "the home $home is in use by another lockapp (pid $first)" "$folder/second.out"
[ "$status" -eq 2 ]
kill -9 "$first"
wait "$first" || true
mkdir -p "$folder/odd/lockapp.lock"
status=0
"$lockapp" --home "$folder/odd" </dev/null >"$folder/odd.out" 2>&1 || status=$?
cat "$folder/odd.out"
grep -qF "$folder/odd/lockapp.lock is a folder" "$folder/odd.out"
if grep -qF "one lockapp at a time" "$folder/odd.out"; then exit 1; fi
[ "$status" -eq 2 ]
echo "home-in-use: a folder for the lock file is named as one"
printf 'relaunch\nquit\n' | "$lockapp" --home "$home" >"$folder/third.out" 2>&1
echo "home-in-use: free after the kill, and through a relaunch"
