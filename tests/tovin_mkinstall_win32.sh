#!/usr/bin/env bash
# tovin-mkinstall.exe under Wine: it makes an installation in a folder named the Windows way,
# prints the reg.exe command for the data path, and that command puts the data path into
# the system registry as the programs read it (the key is removed again after); its help
# speaks cmd.
#   tovin_mkinstall_win32.sh tovin-mkinstall.exe
set -eu
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
export TOVIN_WINEPREFIX=${TOVIN_WINEPREFIX:-$(dirname "$bin")/wine}
run() { "$(dirname "$0")/../scripts/wine-run.sh" "$@"; }
dir=$(mktemp -d)
key='HKLM\SOFTWARE\Kelvora Software\Tovin\Folders'
trap 'rm -rf "$dir"; run reg delete "$key" /f /reg:32 >/dev/null 2>&1 || true' EXIT
fail() { echo "tovin_mkinstall_win32: $*" >&2; exit 1; }
inst="Z:${dir//\//\\}\\inst 7"

out=$(run "$tool" "$inst\\" --folders 1 --records 3 | tr -d '\r') || fail "the run failed"
[ -f "$dir/inst 7/Dat/Scheme01/Carer.adt" ] || fail "no data folder in $dir/inst 7"
command=$(printf '%s\n' "$out" | sed -n 's/^register the data path with: //p')
[ "$command" = "reg import \"$inst\\registry.reg\" /reg:32" ] || fail "it printed: $out"

run reg import "$inst\\registry.reg" /reg:32 2>/dev/null || fail "reg import refused the file"
query=$(run reg query "$key" /v DataPath /reg:32 | tr -d '\r')
printf '%s\n' "$query" | grep -qF "REG_SZ    $inst" || fail "the registry holds: $query"

# Its help speaks cmd: no "VARIABLE=value program" of a POSIX shell, no "/" in its paths.
help=$(run "$tool" --help | tr -d '\r')
[[ $help == *"  reg import DIR\registry.reg /reg:32"* && $help == *"  set TOVIN_REGISTRY=DIR\registry.reg"* &&
  $help != *"DIR/"* && $help != *"TOVIN_REGISTRY=DIR/registry.reg TovinUpd"* ]] ||
  fail "its help reads: $help"

code=0; run "$tool" "$inst" --folders 1 --records 3 >/dev/null 2>"$dir/err" || code=$?
[ "$code" = 1 ] && grep -q "already holds an installation" "$dir/err" ||
  fail "a second run ended with $code: $(cat "$dir/err")"
code=0; run "$tool" "$inst" --seed x >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "a bad seed ended with $code"
echo "tovin_mkinstall_win32: installation made and its data path registered"
