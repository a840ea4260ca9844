#!/usr/bin/env bash
# One whole update under Wine against the same run on Linux: two installations made alike
# by the Linux tovin-mkinstall, TovinUpd --console AUTO over each (TovinUpd.exe reaching its
# registry file and data path as Z:\..., Wine's drive for /), and every table afterwards
# the same, dump for dump (tovin-table dump) and byte for byte, memo files included.
# Usage: winupd_run.sh TovinUpd.exe HOST_BUILD   (HOST_BUILD: a Linux build with the tools)
# Exit 77 (skipped) when the Linux build is not there.
set -eu
exe=$1
host=$2
here=$(cd "$(dirname "$0")/.." && pwd)
mk=$host/tools/tovin-mkinstall
table=$host/tools/tovin-table
upd=$host/src/update/TovinUpd
for b in "$mk" "$table" "$upd"; do
  [ -x "$b" ] || { echo "winupd_run: $b is missing (build the Linux tree first)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

"$mk" "$work/linux" --folders 2 --records 400 --seed 77 >/dev/null
"$mk" "$work/win" --folders 2 --records 400 --seed 77 >/dev/null
# The data path as Windows names it; the file is in regedit's format (\ doubled).
data=$(winpath "$work/win" | sed 's/\\/\\\\/g')
sed -i "s|^\"DataPath\"=.*|\"DataPath\"=\"$(printf '%s' "$data" | sed 's/\\/\\\\/g')\"|" "$work/win/registry.reg"
grep -q '"DataPath"="Z:' "$work/win/registry.reg" || { echo "winupd_run: DataPath not rewritten"; exit 1; }

rc=0
TOVIN_REGISTRY=$work/linux/registry.reg "$upd" --console AUTO </dev/null >"$work/linux.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || { cat "$work/linux.out"; echo "winupd_run: TovinUpd on Linux ended with $rc"; exit 1; }
TOVIN_REGISTRY=$(winpath "$work/win/registry.reg") \
  "$here/scripts/wine-run.sh" "$exe" --console AUTO </dev/null >"$work/win.out" 2>&1 || rc=$?
cat "$work/win.out"
[ "$rc" = 0 ] || { echo "winupd_run: TovinUpd.exe ended with $rc"; exit 1; }
grep -q 'Data successfully updated.' "$work/win.out" || { echo "winupd_run: no folder updated"; exit 1; }

(cd "$work/linux/Dat" && find . -name '*.adt' | sort) >"$work/linux.tables"
(cd "$work/win/Dat" && find . -name '*.adt' | sort) >"$work/win.tables"
diff "$work/linux.tables" "$work/win.tables" || { echo "winupd_run: the tables differ in name"; exit 1; }
[ -s "$work/linux.tables" ] || { echo "winupd_run: no tables"; exit 1; }
failed=0
while read -r t; do
  "$table" dump "$work/linux/Dat/$t" >"$work/a.jsonl"
  "$table" dump "$work/win/Dat/$t" >"$work/b.jsonl"
  if ! cmp -s "$work/a.jsonl" "$work/b.jsonl"; then
    echo "winupd_run: $t differs after the run on Windows:"
    diff "$work/a.jsonl" "$work/b.jsonl" | head -5
    failed=1
  fi
  for f in "$t" "${t%.*}.adm"; do
    [ -e "$work/linux/Dat/$f" ] || [ -e "$work/win/Dat/$f" ] || continue
    cmp "$work/linux/Dat/$f" "$work/win/Dat/$f" || { echo "winupd_run: $f differs in its bytes"; failed=1; }
  done
done <"$work/linux.tables"
[ "$failed" = 0 ] || exit 1
echo "winupd_run: $(wc -l <"$work/linux.tables") tables the same, byte for byte"

# The answers come from a pipe as well: "q" at the start question cancels (exit 1).
export TOVIN_REGISTRY
TOVIN_REGISTRY=$(winpath "$work/win/registry.reg")
rc=0
printf 'q\n' | "$here/scripts/wine-run.sh" "$exe" --console >"$work/q.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat "$work/q.out"; echo "winupd_run: q at the start ended with $rc"; exit 1; }
# A result file in a folder that is not there is refused before the run, Windows path or not.
missing=$(winpath "$work/none")'\r.json'
rc=0
"$here/scripts/wine-run.sh" "$exe" --console --result-json "$missing" AUTO </dev/null \
  >"$work/r.out" 2>&1 || rc=$?
[ "$rc" = 2 ] && grep -qF "the folder of '$missing' does not exist" "$work/r.out" ||
  { cat "$work/r.out"; echo "winupd_run: --result-json $missing ended with $rc"; exit 1; }
echo "winupd_run: answers from a pipe and a missing result folder as on Linux"
