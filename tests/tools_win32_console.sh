#!/usr/bin/env bash
# The tools typed in cmd under Wine, in consoles whose code page is not UTF-8 (850, as in a
# Western European office, and 1252): a name with accents arrives as typed and shows as it
# is in the console; output redirected to a file is in the console's code page, as cmd's own
# commands write, and JSON in UTF-8; a letter the data's code page lacks is refused by name.
# A console needs a terminal: each command runs under script(1). Exits 77 without script.
#   tools_win32_console.sh BIN (the folder of the .exe files)
set -u
bin=$(cd "$1" && pwd)
command -v script >/dev/null || { echo "SKIP: no script(1)"; exit 77; }
here=$(cd "$(dirname "$0")/.." && pwd)
export TOVIN_WINEPREFIX=${TOVIN_WINEPREFIX:-$(dirname "$bin")/wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
win() { printf 'Z:%s' "$1" | tr / '\\'; }
B=$(win "$bin")

# in_console CODEPAGE WORD...: cmd /c "chcp CODEPAGE & WORD..." in a console; prints what the
# console showed (the terminal's UTF-8, without its control sequences), returns the exit code.
in_console() {
  local cp=$1
  shift
  # A wide terminal, so that no message is folded.
  { echo 'stty cols 250 2>/dev/null'; printf '%q ' "$here/scripts/wine-run.sh" cmd /c chcp "$cp" '>nul' '&' "$@"; } >"$work/cmd.sh"
  script -qec "bash $work/cmd.sh" /dev/null </dev/null >"$work/shown" 2>&1
  local rc=$?
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/shown" | tr -d '\r'
  return $rc
}
name="KTRP_FmtName('zoë','müller')"
# The function capitalises the surname's ASCII letters only.
result='MüLLER, Zoë'

echo "== tovin-rpt: typed and shown in a console of code page 850"
out=$(in_console 850 "$B\\tovin-rpt.exe" eval "$name") || fail "exit code $?: $out"
[ "$out" = "$result" ] || fail "the console showed: $out"

echo "== redirected to a file: the console's code page; JSON in UTF-8"
for cp in 850 1252; do
  in_console "$cp" "$B\\tovin-rpt.exe" eval "$name" '>' "$(win "$work/out.txt")" >/dev/null ||
    fail "chcp $cp: exit code $?"
  [ "$(iconv -f "CP$cp" -t UTF-8 "$work/out.txt" | tr -d '\r')" = "$result" ] ||
    fail "chcp $cp: the file holds $(od -An -c "$work/out.txt")"
done
in_console 850 "$B\\tovin-rpt.exe" eval --json "$name" '>' "$(win "$work/out.json")" >/dev/null
[ "$(tr -d '\r' <"$work/out.json")" = "{\"kind\":\"text\",\"value\":\"$result\"}" ] ||
  fail "the JSON file holds $(od -An -c "$work/out.json")"

echo "== a letter code page 1252 lacks is named, not replaced"
out=$(in_console 850 "$B\\tovin-rpt.exe" eval "KTRP_FmtName('zoő')")
rc=$?
[ "$rc" = 1 ] && [[ $out == *"the character U+0151 has no single-byte form"* ]] ||
  fail "exit code $rc: $out"

echo "== tovin-mkinstall and tovin-table name a folder with accents as it is spelt"
dir=$(win "$work/Démo")
out=$(in_console 850 "$B\\tovin-mkinstall.exe" "$dir" --folders 1 --records 3) ||
  fail "tovin-mkinstall: exit code $?: $out"
[[ $out == *"$dir: 1 data folders, 3 timesheets each"* ]] || fail "tovin-mkinstall showed: $out"
out=$(in_console 850 "$B\\tovin-table.exe" info "$dir\\Dat\\System\\Version.adt") ||
  fail "tovin-table: exit code $?: $out"
[[ $out == "$dir\\Dat\\System\\Version.adt: 1 records, "* ]] || fail "tovin-table showed: $out"
out=$(in_console 850 "$B\\tovin-table.exe" info "$dir\\Nöne.adt")
[[ $out == "tovin-table: $dir\\Nöne.adt: "* ]] || fail "tovin-table showed: $out"

[ "$failed" = 0 ] || exit 1
echo "tools_win32_console: all cases passed"
