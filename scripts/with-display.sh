#!/usr/bin/env bash
# Runs a command with an X display: a private Xvfb server on a display number the server
# chooses itself (so two runs started at once never share one), stopped again when the
# command ends. The X11 tests always run, in CI too. -noreset: a server left without
# clients otherwise resets, and refuses the connections that arrive meanwhile.
set -eu
numfile=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null || true; rm -f "$numfile"' EXIT
disp=
for _ in $(seq 1 200); do
  disp=$(tr -dc 0-9 <"$numfile")
  [ -n "$disp" ] && [ -e "/tmp/.X11-unix/X$disp" ] && break
  kill -0 $xpid 2>/dev/null || { echo "with-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -n "$disp" ] || { echo "with-display: Xvfb chose no display" >&2; exit 1; }
export DISPLAY=":$disp"
"$@"
