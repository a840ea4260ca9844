#!/usr/bin/env bash
# tovin-table.exe under Wine: create, append, info and dump of a table with a memo field,
# what dump writes read back by append (with the console's CRLF line ends), and the exit
# codes of a usage error and of a missing table.
#   tovin_table_win32.sh tovin-table.exe
set -eu
tool=$1
run() { "$(dirname "$0")/../scripts/wine-run.sh" "$tool" "$@"; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "tovin_table_win32: $*" >&2; exit 1; }
fields='Name,CHARACTER,6,0;Amt,DOUBLE,8,2;Note,MEMO,9,0'

run create T.adt "$fields" || fail "create failed"
printf '{"name":"a\\"b","AMT":12.25,"note":"line1\\nline2"}\n{"Amt":0.1}\n' |
  run append T.adt || fail "append failed"
info=$(run info --json T.adt | tr -d '\r')
[ "$info" = '{"fields":[["Name","CHARACTER",6,0],["Amt","DOUBLE",8,2],["Note","MEMO",9,0]],"records":2,"deleted":0}' ] ||
  fail "info gave: $info"
run dump T.adt > dumped
expected=$(printf '%s\n' '{"Name":"a\"b   ","Amt":12.25,"Note":"line1\nline2"}' \
  '{"Name":"      ","Amt":0.1,"Note":""}')
[ "$(tr -d '\r' < dumped)" = "$expected" ] || fail "dump gave: $(cat dumped)"

run create U.adt "$fields" || fail "create of the copy failed"
run append U.adt < dumped || fail "append of the dump failed"
run dump U.adt | cmp -s - dumped || fail "the copy dumps differently"

code=0; run bogus 2> err || code=$?
[ "$code" = 2 ] || fail "a usage error ended with $code"
code=0; run dump Missing.adt 2> err || code=$?
[ "$code" = 1 ] && grep -q "Missing.adt" err || fail "a missing table ended with $code: $(cat err)"
echo "tovin_table_win32: create, append, info and dump agree"
