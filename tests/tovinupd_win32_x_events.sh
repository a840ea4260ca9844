#!/usr/bin/env bash
# The update window on Windows (TovinUpd.exe under Wine, on the private X display) driven
# by real X events, as a user drives it: an AUTO run to the result list, "Update Data" by
# Enter, Escape during the folders answered Yes and No, the override code dialog with a
# wrong and a right code, a second copy raising the first, copies started at the same
# instant, started from a shortcut with help or a bad option, the list without its band.
# Usage (under scripts/with-display.sh):
#   tovinupd_win32_x_events.sh TovinUpd.exe HOST_BUILD win32_update_driver.exe
# The installations are made by the Linux tools of HOST_BUILD; exit 77 (skipped) without.
# The driver is the same window with a slow first folder (real folders that slow would need
# hundreds of MB), for the keys pressed during the folders.
set -u
exe=$1
host=$2
driver=$3
here=$(cd "$(dirname "$0")/.." && pwd)
mk=$host/tools/tovin-mkinstall
table=$host/tools/tovin-table
for b in "$mk" "$table"; do
  [ -x "$b" ] || { echo "SKIP: $b is missing (build the Linux tree first)"; exit 77; }
done
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "run under scripts/with-display.sh"; exit 1; }

build=$(cd "$(dirname "$exe")/.." && pwd)
# The prefix made once by wine-run.sh; the programs are then started with wine itself, as
# wine-run.sh would end every Wine program of the prefix when one of them ends.
TOVIN_WINE_DISPLAY=1 "$here/scripts/wine-run.sh" "$exe" --version >/dev/null
export WINEPREFIX=${TOVIN_WINEPREFIX:-$build/wine-x11} WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

main='^Kelvora Tovin \(CCMS\) Data Update$'
list='^Kelvora Tovin Update Status$'
code_dialog='^Special Override Code$'
failed=0
fail() { echo "FAILED: $*"; failed=1; }
shot() { [ -n "${TOVIN_SHOTS:-}" ] && sleep 0.7 && import -window root "$TOVIN_SHOTS/$1.png" 2>/dev/null; true; }

# Only mapped windows: Wine names a window before it maps it, and a focus given to a window
# not yet mapped is refused.
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
count() { windows "$1" | wc -l; }
# Waits until the pattern has count windows (default 20 s).
wait_count() {
  local i
  for ((i = 0; i < ${3:-400}; i++)); do
    [ "$(count "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
# Focuses the newest window of the pattern and types keys (there is no window manager).
keys() {
  local w
  w=$(windows "$1" | tail -1)
  [ -n "$w" ] || { fail "no window $1 for: ${*:2}"; return; }
  # Once more after a moment when the window was still being mapped.
  xdotool windowfocus --sync "$w" "${@:2}" 2>/dev/null ||
    { sleep 0.3 && xdotool windowfocus --sync "$w" "${@:2}"; } || fail "keys ${*:2} to $1"
}
owner() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*' | head -1; }
hex() { printf '0x%x' "$1"; }
height() { xdotool getwindowgeometry "$(windows "$1" | tail -1)" | grep -o 'x[0-9]*$' | tr -d x; }

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
# A fresh installation in $work/inst: install FOLDERS RECORDS
install() {
  rm -rf "$work/inst"
  "$mk" "$work/inst" --folders "$1" --records "$2" --seed 7 >/dev/null || fail "mkinstall"
  local data
  data=$(winpath "$work/inst" | sed 's/\\/\\\\\\\\/g')
  sed -i "s|^\"DataPath\"=.*|\"DataPath\"=\"$data\"|" "$work/inst/registry.reg"
  export TOVIN_REGISTRY
  TOVIN_REGISTRY=$(winpath "$work/inst/registry.reg")
}
# Starts TovinUpd.exe ARGS in the background; its pid in $pid, its output in $work/out.txt.
start() {
  wine "$exe" "$@" </dev/null >>"$work/out.txt" 2>&1 &
  pid=$!
}
# The same with the driver, whose first folder takes 4 s.
start_slow() {
  wine "$driver" --slow-folder-ms 4000 "$@" </dev/null >>"$work/out.txt" 2>&1 &
  pid=$!
}
# The exit code of $pid, or 124 when it has not ended within 60 s.
ended() {
  local i
  for ((i = 0; i < 1200; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  return 124
}
expect_exit() {
  local rc=0
  ended || rc=$?
  [ "$rc" = "$1" ] || fail "$2: exit code $rc, expected $1"
}
md5() { md5sum "$1" | cut -d' ' -f1; }

echo "== AUTO: the run ends with the result list; Enter closes it, exit code 0"
install 2 300
second=$(md5 "$work/inst/Dat/Scheme02/ActualTs.adt")
start --result-json "$(winpath "$work/result.json")" AUTO
wait_count "$list" 1 || fail "no result list"
shot win32-result-list
[ "$(count "$main")" = 1 ] || fail "the main window is not under the list"
keys "$list" key Return
expect_exit 0 "AUTO run"
[ "$(md5 "$work/inst/Dat/Scheme02/ActualTs.adt")" != "$second" ] || fail "folder 2 not converted"
grep -q '"exit_code": *0' "$work/result.json" || fail "result.json: $(cat "$work/result.json")"

echo "== Enter presses \"Update Data\"; nothing starts by itself without AUTO"
install 1 300
start
wait_count "$main" 1 || fail "no main window"
sleep 1
[ "$(count "$list")" = 0 ] || fail "a run started without AUTO"
shot win32-update-window-idle
keys "$main" key Return
wait_count "$list" 1 || fail "Enter did not start the run"
keys "$list" key Return
expect_exit 0 "Update Data by Enter"

echo "== Escape during the folders, Yes: the later folders are cancelled, exit code 1"
install 3 300
third=$(md5 "$work/inst/Dat/Scheme03/ActualTs.adt")
start_slow AUTO
wait_count "$main" 1 || fail "no main window"
sleep 2
shot win32-update-window-running
keys "$main" key Escape
wait_count "$main" 2 || fail "no cancel question"
shot win32-cancel-question
boxes=($(windows "$main"))
[ "$(owner "${boxes[1]}")" = "$(hex "${boxes[0]}")" ] || fail "the question does not belong to the main window"
keys "$main" key alt+y
wait_count "$list" 1 1200 || fail "no result list after Yes"
shot win32-result-list-cancelled
with_band=$(height "$list")
keys "$list" key Return
expect_exit 1 "cancelled run"
[ "$(md5 "$work/inst/Dat/Scheme03/ActualTs.adt")" = "$third" ] || fail "a later folder was converted"

echo "== Escape during the folders, No (the default): the run completes, exit code 0"
install 2 300
second=$(md5 "$work/inst/Dat/Scheme02/ActualTs.adt")
start_slow AUTO
wait_count "$main" 1 || fail "no main window"
sleep 2
keys "$main" key Escape
wait_count "$main" 2 || fail "no cancel question"
keys "$main" key Return
wait_count "$list" 1 1200 || fail "no result list after No"
keys "$list" key Return
expect_exit 0 "run after No"
[ "$(md5 "$work/inst/Dat/Scheme02/ActualTs.adt")" != "$second" ] || fail "folder 2 not converted after No"

echo "== The override code dialog: a wrong code keeps it open, the right one goes on"
install 1 300
# The system folder as a later release leaves it: 7.10 asks for the override code.
version=$work/inst/Dat/System/Version.adt
fields=$("$table" info --json "$version" | grep -o '\["[^"]*","[^"]*",[0-9]*,[0-9]*\]' |
  tr -d '[]"' | paste -sd';')
"$table" dump "$version" | head -n 1 |
  sed 's/"Ve_VerNum":"[^"]*"/"Ve_VerNum":"7.10"/' >"$work/version.jsonl"
rm "$version" && "$table" create "$version" "$fields" && "$table" append "$version" <"$work/version.jsonl" ||
  fail "cannot set the version"
# The code of the day (docs/override-code.md).
d=$(date +%Y%m%d)
first=$((10#${d:7:1}${d:4:1} + 10#${d:6:1}${d:2:1} + 10#${d:3:1}${d:5:1}))
product=$((first * (10#${d:2:2} + 10#${d:4:2} + 10#${d:6:2})))
code=$(printf '%d' $((product / 2)) | tr 0-9 KLMNOPQRST)X$product
start AUTO
wait_count "$main" 2 || fail "no later-version notice"
keys "$main" key Return
wait_count "$code_dialog" 1 || fail "no override code dialog"
shot win32-override-code
keys "$code_dialog" type --delay 20 WRONGX1
keys "$code_dialog" key Return
wait_count "$code_dialog" 2 || fail "no invalid-code box"
boxes=($(windows "$code_dialog"))
[ "$(owner "${boxes[1]}")" = "$(hex "${boxes[0]}")" ] || fail "the invalid-code box does not belong to the dialog"
keys "$code_dialog" key Return
wait_count "$code_dialog" 1 || fail "the dialog did not stay open"
# The wrong code is all selected, so typing replaces it.
keys "$code_dialog" type --delay 20 "$code"
keys "$code_dialog" key Return
wait_count "$list" 1 || fail "the right code did not go on ($code)"
keys "$list" key Return
expect_exit 0 "run with the override code"

echo "== A second copy brings the first forward and ends with exit code 1"
install 1 300
start
first_pid=$pid
wait_count "$main" 1 || fail "no main window"
first_window=$(windows "$main")
start --result-json "$(winpath "$work/second.json")" AUTO
expect_exit 1 "second copy"
grep -q 'Another copy of the update program is running.' "$work/second.json" ||
  fail "second.json: $(cat "$work/second.json" 2>/dev/null)"
[ "$(windows "$main")" = "$first_window" ] || fail "windows after the second copy: $(windows "$main")"
pid=$first_pid
keys "$main" key Escape  # at rest, Cancel ends the program
expect_exit 1 "first copy closed at rest"

echo "== Copies started at the same instant: one window, the others end with exit code 1"
# Each searches for the others' windows before its own is up: without the single-copy lock
# two or three windows came up in one try of three.
install 1 300
for try in 1 2 3; do
  pids=()
  for _ in 1 2 3 4; do
    wine "$exe" </dev/null >>"$work/out.txt" 2>&1 &
    pids+=($!)
  done
  wait_count "$main" 1 || fail "try $try: no main window"
  # All but the copy with the window end by themselves.
  for ((i = 0; i < 400; i++)); do
    running=()
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running+=("$pid"); done
    [ "${#running[@]}" -le 1 ] && break
    sleep 0.05
  done
  for pid in "${pids[@]}"; do
    [[ " ${running[*]} " == *" $pid "* ]] || expect_exit 1 "try $try: a later copy"
  done
  [ "$(count "$main")" = 1 ] || fail "try $try: $(count "$main") windows"
  [ "${#running[@]}" = 1 ] || fail "try $try: ${#running[@]} copies still running"
  pid=${running[0]:-}
  keys "$main" key Escape
  [ -z "$pid" ] || expect_exit 1 "try $try: the copy with the window, closed at rest"
  for pid in "${running[@]:1}"; do kill -9 "$pid" 2>/dev/null; done
  wait_count "$main" 0 || fail "try $try: windows left"
done

echo "== Started as from a shortcut (no console): help and usage errors in a message box"
# "start" starts it through the shell, as a shortcut does: no console, no standard handles.
unset TOVIN_REGISTRY
for case in "0 --help" "2 --bogus" "2 --console" "2 --check"; do
  code=${case%% *} words=${case#* }
  wine start /wait /unix "$exe" $words </dev/null >>"$work/out.txt" 2>&1 &
  pid=$!
  wait_count "$main" 1 || fail "$words: no message box"
  shot "win32-no-console${words//-/_}"
  keys "$main" key Return
  expect_exit "$code" "$words from a shortcut"
done

echo "== Nothing to list: the result list without its band"
install 1 300
rm "$work/inst/Dat/Scheme01/Family.adt"
start AUTO
wait_count "$list" 1 || fail "no result list"
shot win32-result-list-empty
without_band=$(height "$list")
# The band and the space around it: 38 pixels.
[ "$without_band" = $((with_band - 38)) ] ||
  fail "the list is $without_band pixels high without its band, $with_band with it"
keys "$list" key Return
expect_exit 0 "run with nothing to list"

[ "$failed" = 0 ] || { echo "--- program output:"; cat "$work/out.txt"; exit 1; }
echo "tovinupd_win32_x_events: all cases passed"
