#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: a silent install puts exactly the files
# under Program Files with an Add/Remove Programs entry, the programs run from there, and
# the silent uninstall (as Windows runs it, from that entry) takes it all away again, but for
# a file the user put in the folder, which stays with the folder.
#   installer_test.sh CMAKE BUILD WINDRES SETUP.exe RELEASE FILE...
# Exits 77 (skipped) without makensis.
set -euo pipefail
cmake=$1 build=$2 windres=$3 setup=$4 release=$5
shift 5
files=("$@")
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
# NSIS's uninstaller copies itself to the temporary folder, starts the copy and returns at
# once: the uninstall is over when the prefix has no process left.
settle() { WINEPREFIX=$TOVIN_WINEPREFIX wineserver -w; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora Tovin'

install_silently() {
  run "$setup" /S || fail "the silent install ended with $?"
}
# A 32-bit installer goes to the 32-bit Program Files, which on 64-bit Windows (a 64-bit
# prefix) is "Program Files (x86)".
install_silently
pf='Program Files'
if [ -d "$TOVIN_WINEPREFIX/drive_c/Program Files (x86)" ]; then pf='Program Files (x86)'; fi
dir="$TOVIN_WINEPREFIX/drive_c/$pf/Kelvora Tovin"
win="C:\\$pf\\Kelvora Tovin"

expected=$(printf '%s\n' "${files[@]}" Uninstall.exe | LC_ALL=C sort)
[ "$(cd "$dir" && ls -A | LC_ALL=C sort)" = "$expected" ] ||
  fail "$dir holds: $(ls -A "$dir" 2>&1 | tr '\n' ' ')"
out=$(run "$dir/TovinUpd.com" --version | tr -d '\r') || fail "TovinUpd.com --version failed: $out"
[[ $out == "TovinUpd $release "* ]] || fail "TovinUpd.com --version printed: $out"

entry=$(run reg query "$key" /reg:32 | tr -d '\r') || fail "no Uninstall key $key"
for want in "DisplayName    REG_SZ    Kelvora Tovin" "DisplayVersion    REG_SZ    $release" \
  "Publisher    REG_SZ    Kelvora Software" "UninstallString    REG_SZ    \"$win\\Uninstall.exe\"" \
  "QuietUninstallString    REG_SZ    \"$win\\Uninstall.exe\" /S"; do
  grep -qF "    $want" <<<"$entry" || fail "the Uninstall key lacks \"$want\": $entry"
done

uninstall_silently() {
  run "$win\\Uninstall.exe" /S || fail "the silent uninstall ended with $?"
  settle
  ! run reg query "$key" /reg:32 >/dev/null 2>&1 || fail "the Uninstall key is still there"
}
uninstall_silently
[ ! -e "$dir" ] || fail "after the uninstall $dir holds: $(ls -A "$dir" | tr '\n' ' ')"

install_silently
echo "mine" >"$dir/notes.txt"
uninstall_silently
[ -f "$dir/notes.txt" ] || fail "the uninstall took the user's file in $dir"
[ "$(ls -A "$dir")" = notes.txt ] || fail "after the uninstall $dir holds: $(ls -A "$dir" | tr '\n' ' ')"
echo "installer_test: installed to $win, ran, and uninstalled"
