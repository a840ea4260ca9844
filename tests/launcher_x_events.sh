#!/usr/bin/env bash
# The launcher program under Wine on an X display, as a user meets it: the splash is found
# by its caption among the X windows, a screenshot is kept (launcher_x_events.png in the
# working folder), a real Escape key is pressed and released, and the launcher ends at once
# while the stub main program got its arguments.
#   launcher_x_events.sh LAUNCHER.exe STUB.exe    (DISPLAY set, e.g. by with-display.sh)
set -eu
launcher=$1
stub=$2
caption="Loading Kelvora Tovin (CCMS) for Educators"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$stub" "$dir/Tovin7.EXE"
export STUB_RECORD="Z:${dir//\//\\}\\record" STUB_NO_WINDOW=1 STUB_LIFETIME_MS=0
fail() { echo "launcher_x_events: $*" >&2; exit 1; }

(cd "$dir" && TOVIN_WINE_DISPLAY=1 exec "$(dirname "$0")/../scripts/wine-run.sh" "$launcher" one "two three") &
pid=$!
splash=$(timeout 60 xdotool search --sync --name "^$caption\$" | head -n 1) ||
  fail "no X window titled \"$caption\""
# Until the stub has run, the splash is still coming up.
for _ in $(seq 1 300); do
  grep -q '^start' "$dir/record" 2>/dev/null && break
  sleep 0.1
done
grep -qx "start	one	two	three" "$dir/record" || fail "the stub got: $(cat "$dir/record" 2>/dev/null)"
# WinExec returns (and the splash paints) once the stub waits for input.
sleep 3
import -window root launcher_x_events.png || true
started=$(date +%s)
xdotool windowfocus --sync "$splash" 2>/dev/null || xdotool windowfocus "$splash"
xdotool key --clearmodifiers Escape
for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && { kill $pid; fail "Escape did not close the splash"; }
wait $pid || fail "the launcher ended with exit code $?"
ended=$(( $(date +%s) - started ))
[ "$ended" -lt 10 ] || fail "the splash took $ended s to close after Escape"
echo "launcher_x_events: the splash closed on Escape; screenshot in $(pwd)/launcher_x_events.png"
