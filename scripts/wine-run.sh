#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix is the build's own (<build>/wine, the build being the folder above the
# program's bin/, or $TOVIN_WINEPREFIX), made once under a lock so that tests started at
# once share it. No display is needed: console programs only, and Wine's debug output off.
set -eu
program=$1
shift
build=$(cd "$(dirname "$program")/.." && pwd)
export WINEPREFIX=${TOVIN_WINEPREFIX:-$build/wine}
export WINEDEBUG=-all
# Wine takes the ANSI code page of the "A" functions from the locale: C.UTF-8 (always
# there) gives the Western one, 1252, whatever the caller's locale; file names reach the
# disk in UTF-8.
export LC_ALL=C.UTF-8
# No Mono or Gecko installers (they would ask), no display driver.
export WINEDLLOVERRIDES="mscoree,mshtml=;winex11.drv="
unset DISPLAY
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
exec wine "$program" "$@"
