#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix is the build's own (<build>/wine, the build being the folder above the
# program's bin/, or $TOVIN_WINEPREFIX), made once under a lock so that tests started at
# once share it. No display is needed: console programs only, and Wine's debug output off.
# TOVIN_WINE_DISPLAY=1 keeps $DISPLAY and Wine's X11 driver, for tests with windows (Wine
# makes none without a display driver). Those run in a prefix of their own (<build>/wine-x11)
# whose Wine server ends with the program, so that the next such test starts on its own
# display.
set -eu
program=$1
shift
build=$(cd "$(dirname "$program")/.." && pwd)
if [ -n "${TOVIN_WINE_DISPLAY:-}" ]; then
  export WINEPREFIX=${TOVIN_WINEPREFIX:-$build/wine-x11}
else
  export WINEPREFIX=${TOVIN_WINEPREFIX:-$build/wine}
fi
export WINEDEBUG=-all
# Wine takes the ANSI code page of the "A" functions from the locale: C.UTF-8 (always
# there) gives the Western one, 1252, whatever the caller's locale; file names reach the
# disk in UTF-8.
export LC_ALL=C.UTF-8
# No Mono or Gecko installers (they would ask), no display driver.
if [ -n "${TOVIN_WINE_DISPLAY:-}" ]; then
  export WINEDLLOVERRIDES="mscoree,mshtml="
else
  export WINEDLLOVERRIDES="mscoree,mshtml=;winex11.drv="
  unset DISPLAY
fi
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -e "$WINEPREFIX/.tovin-ready" ]; then
    started=$(date +%s.%N)
    wineboot --init >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tovin-ready"
    echo "wine-run: made the Wine prefix $WINEPREFIX in $(awk "BEGIN { print $(date +%s.%N) - $started }") s" >&2
  fi
) 9>"$WINEPREFIX.lock"
if [ -z "${TOVIN_WINE_DISPLAY:-}" ]; then
  # Programs of the prefix started one after the other (a test suite) keep one Wine server:
  # one that ends seconds after its last program now and then met a program connecting just
  # then ("wine client error ... Connection reset by peer" before it ran a line). Where a
  # server runs already this says so and changes nothing.
  wineserver -p30 </dev/null >/dev/null 2>&1 || true
  exec wine "$program" "$@"
fi
rc=0
wine "$program" "$@" || rc=$?
wineserver -k 2>/dev/null || true
exit $rc
