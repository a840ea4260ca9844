#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own, as an office's administrator uses it: a
# silent install puts exactly the programs and the documents under Program Files (the files
# for developers only when asked for), a Start-menu folder and a "Programs and Features"
# entry; the programs run from there. The silent uninstall, as Windows runs it from that
# entry, has removed it all when it returns (no temporary files left either), but for a file
# the user put in the folder, which stays with the folder; while the update program runs it
# removes nothing and ends with 32 (an install over it too), and in the window it asks to
# close the program first.
#   installer_test.sh CMAKE BUILD WINDRES SETUP.exe RELEASE "PROGRAMS" "DEVELOPER" "DOCUMENTS"
# (the last three each a ";"-separated list). Exits 77 (skipped) without makensis. The
# window's case needs a display (scripts/with-display.sh) and xdotool, else it is left out.
set -euo pipefail
cmake=$1 build=$2 windres=$3 setup=$4 release=$5
IFS=';' read -r -a programs <<<"$6"
IFS=';' read -r -a developer <<<"$7"
IFS=';' read -r -a documents <<<"$8"
command -v makensis >/dev/null || { echo "installer_test: no makensis (package nsis)"; exit 77; }
fail() { echo "installer_test: $*" >&2; exit 1; }

log=$("$cmake" --build "$build" --target installer 2>&1) || fail "the installer does not build: $log"
resources=$("$windres" -J coff -i "$setup" -O rc) || fail "windres cannot read $setup"
grep -qF "VALUE \"ProductVersion\", \"$release\"" <<<"$resources" ||
  fail "$setup has no version $release in its version resource"

tmp=$(mktemp -d)
export TOVIN_WINEPREFIX=$tmp/wine
trap 'WINEPREFIX=$TOVIN_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$tmp"' EXIT
run() { "$(dirname "$0")/../scripts/wine-run.sh" "$@"; }
# Until every process of the prefix has ended (a cleaner the uninstaller left running).
settle() { WINEPREFIX=$TOVIN_WINEPREFIX wineserver -w; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora Tovin'
listing() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }
expect_listing() {
  local want
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$(listing "$dir")" = "$want" ] || fail "$dir holds: $(listing "$dir" | tr '\n' ' ')"
}

run "$setup" /S || fail "the silent install ended with $?"
# A 32-bit installer goes to the 32-bit Program Files, which on 64-bit Windows (a 64-bit
# prefix) is "Program Files (x86)".
pf='Program Files'
if [ -d "$TOVIN_WINEPREFIX/drive_c/Program Files (x86)" ]; then pf='Program Files (x86)'; fi
dir="$TOVIN_WINEPREFIX/drive_c/$pf/Kelvora Tovin"
win="C:\\$pf\\Kelvora Tovin"
menu="$TOVIN_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvora Tovin"
temp=$(WINEPREFIX=$TOVIN_WINEPREFIX winepath -u "$(run cmd /c echo %TEMP% | tr -d '\r')")
[ -d "$temp" ] || fail "no temporary folder in the prefix ($temp)"
# What the temporary folder holds before any uninstall, as every one must leave it.
settle
temp_before=$(listing "$temp")
temp_unchanged() {
  [ "$(listing "$temp")" = "$temp_before" ] ||
    fail "$1: the temporary folder holds $(diff <(echo "$temp_before") <(listing "$temp") | tr '\n' ' ')"
}

installed=("${programs[@]}" Uninstall.exe Docs "${documents[@]}")
expect_listing "${installed[@]}"
[ "$(ls "$menu" 2>&1 | tr '\n' '|')" = "Documents.lnk|Kelvora Tovin (CCMS) Data Update.lnk|Read Me.lnk|" ] ||
  fail "the Start-menu folder holds: $(ls "$menu" 2>&1)"
out=$(run "$dir/TovinUpd.com" --version | tr -d '\r') || fail "TovinUpd.com --version failed: $out"
[[ $out == "TovinUpd $release "* ]] || fail "TovinUpd.com --version printed: $out"
entry=$(run reg query "$key" /reg:32 | tr -d '\r') || fail "no Uninstall key $key"
for want in "DisplayName    REG_SZ    Kelvora Tovin" "DisplayVersion    REG_SZ    $release" \
  "Publisher    REG_SZ    Kelvora Software" "UninstallString    REG_SZ    \"$win\\Uninstall.exe\"" \
  "QuietUninstallString    REG_SZ    \"$win\\Uninstall.exe\" /S"; do
  grep -qF "    $want" <<<"$entry" || fail "the Uninstall key lacks \"$want\": $entry"
done

# The update program at rest in a console, waiting for Enter on a pipe that this script
# holds open; once it has written its header it is running.
mkfifo "$tmp/enter"
exec 9<>"$tmp/enter"
launch=run
start_update() {
  : >"$tmp/update.out"
  $launch "$dir/TovinUpd.exe" --console <"$tmp/enter" >"$tmp/update.out" 2>&1 &
  updater=$!
  for _ in $(seq 300); do
    [ -s "$tmp/update.out" ] && return 0
    sleep 0.1
  done
  fail "TovinUpd.exe --console did not start: $(cat "$tmp/update.out")"
}
stop_update() {
  $launch taskkill /f /im TovinUpd.exe >/dev/null 2>&1 || true
  wait "$updater" 2>/dev/null || true
}

echo "== while the update program runs, the silent uninstall removes nothing and a silent install"
echo "   replaces nothing: exit code 32"
start_update
code=0
run "$win\\Uninstall.exe" /S || code=$?
[ "$code" = 32 ] || fail "the uninstall beside a running TovinUpd.exe ended with $code"
expect_listing "${installed[@]}"
run reg query "$key" /reg:32 >/dev/null 2>&1 || fail "the Uninstall key went"
[ -d "$menu" ] || fail "the Start-menu folder went"
code=0
run "$setup" /S || code=$?
[ "$code" = 32 ] || fail "an install over a running TovinUpd.exe ended with $code"
stop_update
settle
temp_unchanged "after the refused uninstall"

if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  echo "== in the window it asks to close the program first: Cancel ends it with 32, Retry goes on"
  # A Wine server started without the display shows no window: a new one, with it.
  WINEPREFIX=$TOVIN_WINEPREFIX wineserver -k 2>/dev/null || true
  WINEPREFIX=$TOVIN_WINEPREFIX wineserver -w
  export WINEPREFIX=$TOVIN_WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
  launch=wine
  start_update
  wine "$win\\Uninstall.exe" </dev/null >/dev/null 2>&1 &
  uninstaller=$!
  # The window titled like $1 that is not window $2 (the box before it has the same title).
  box() {
    local w i
    for ((i = 0; i < 200; i++)); do
      w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-none}" | tail -1)
      [ -n "$w" ] && { echo "$w"; return 0; }
      sleep 0.1
    done
    return 1
  }
  press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null || { sleep 0.3 && xdotool windowfocus --sync "$1" key "$2"; }; }
  shot() { [ -n "${TOVIN_SHOTS:-}" ] && sleep 0.5 && import -window root "$TOVIN_SHOTS/$1.png" 2>/dev/null; true; }
  w=$(box '^Kelvora Tovin 7.04 Uninstall$') || fail "no question before the uninstall"
  shot uninstall-question
  press "$w" Return                    # Yes
  w=$(box '^Kelvora Tovin 7.04 Uninstall$' "$w") || fail "no box about the running program"
  shot uninstall-in-use
  press "$w" Escape                    # Cancel
  code=0
  wait "$uninstaller" || code=$?
  [ "$code" = 32 ] || fail "Cancel ended the uninstall with $code"
  expect_listing "${installed[@]}"

  wine "$win\\Uninstall.exe" </dev/null >/dev/null 2>&1 &
  uninstaller=$!
  w=$(box '^Kelvora Tovin 7.04 Uninstall$') || fail "no question before the uninstall"
  press "$w" Return
  w=$(box '^Kelvora Tovin 7.04 Uninstall$' "$w") || fail "no box about the running program"
  stop_update
  press "$w" Return                    # Retry, the program closed
  w=$(box '^Kelvora Tovin 7.04 Uninstall: Removed$') || fail "no window of the finished uninstall"
  shot uninstall-removed
  press "$w" Return                    # Close
  code=0
  wait "$uninstaller" || code=$?
  [ "$code" = 0 ] || fail "the uninstall after Retry ended with $code"
  [ ! -e "$dir" ] || fail "after the uninstall $dir holds: $(listing "$dir" | tr '\n' ' ')"
  settle
  temp_unchanged "after the uninstalls in the window"
  WINEPREFIX=$TOVIN_WINEPREFIX wineserver -k 2>/dev/null || true
  WINEPREFIX=$TOVIN_WINEPREFIX wineserver -w
  unset WINEPREFIX WINEDLLOVERRIDES
  launch=run
  run "$setup" /S || fail "the silent install ended with $?"
fi

echo "== the silent uninstall has removed everything when it returns, and leaves nothing behind"
code=0
run "$win\\Uninstall.exe" /S || code=$?
[ "$code" = 0 ] || fail "the silent uninstall ended with $code"
[ ! -e "$dir" ] || fail "when the uninstall returned $dir held: $(listing "$dir" | tr '\n' ' ')"
! run reg query "$key" /reg:32 >/dev/null 2>&1 || fail "when the uninstall returned the Uninstall key was there"
[ ! -e "$menu" ] || fail "when the uninstall returned the Start-menu folder held: $(ls "$menu")"
settle
temp_unchanged "after the silent uninstall"

echo "== the files for developers only when asked for; a file of the user's stays"
run "$setup" /S /DEVELOPER || fail "the silent install with /DEVELOPER ended with $?"
expect_listing "${installed[@]}" "${developer[@]}" Include
echo "mine" >"$dir/notes.txt"
run "$win\\Uninstall.exe" /S || fail "the silent uninstall ended with $?"
[ -f "$dir/notes.txt" ] || fail "the uninstall took the user's file in $dir"
[ "$(listing "$dir")" = notes.txt ] || fail "after the uninstall $dir holds: $(listing "$dir" | tr '\n' ' ')"
echo "installer_test: installed to $win, ran, and uninstalled"
