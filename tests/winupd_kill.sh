#!/usr/bin/env bash
# A whole update under Wine killed with SIGKILL at moments spread over the run, then run
# again to the end: every table must end as the uninterrupted run on Linux leaves it, dump
# for dump (tovin-table dump), with no file left over. Each kill starts from a fresh copy of
# the previous release; every other time the rerun is killed as well (early, while it
# recovers or begins again), and a third run finishes.
#
# The moments come from TOVIN_KILL_SEED (default 16, printed), as fractions of the run's own
# length measured first under Wine, counted from the log's "Update run started." so that
# Wine's start does not blur them; the same seed gives the same sequence. TOVIN_KILL_COUNT
# kills (default 8), one in each equal slice of the run.
# Usage: winupd_kill.sh TovinUpd.exe HOST_BUILD   (HOST_BUILD: a Linux build with the tools)
# Exit 77 (skipped) when the Linux build is not there.
set -eu
exe=$1
host=$2
here=$(cd "$(dirname "$0")/.." && pwd)
mk=$host/tools/tovin-mkinstall
table=$host/tools/tovin-table
upd=$host/src/update/TovinUpd
for b in "$mk" "$table" "$upd"; do
  [ -x "$b" ] || { echo "winupd_kill: $b is missing (build the Linux tree first)"; exit 77; }
done
seed=${TOVIN_KILL_SEED:-16}
kills=${TOVIN_KILL_COUNT:-8}
RANDOM=$seed
echo "winupd_kill: seed $seed (TOVIN_KILL_SEED=$seed repeats this sequence), $kills kills"
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
now_us() { printf '%s' "${EPOCHREALTIME/./}"; }
install_args=(--folders 3 --records 6000 --seed 16)

# The reference: the same installation updated on Linux, each table dumped once.
"$mk" "$work/linux" "${install_args[@]}" >/dev/null
rc=0
TOVIN_REGISTRY=$work/linux/registry.reg "$upd" --console --yes AUTO </dev/null \
  >"$work/linux.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || { cat "$work/linux.out"; echo "winupd_kill: TovinUpd on Linux ended with $rc"; exit 1; }
files() { (cd "$1/Dat" && find . -type f | sort); }
files "$work/linux" >"$work/linux.files"
mkdir "$work/ref"
while read -r f; do
  case $f in *.adt) "$table" dump "$work/linux/Dat/$f" | md5sum >"$work/ref/$(echo "$f" | tr / _)" ;; esac
done <"$work/linux.files"

# The previous release as Windows sees it; every run works on a fresh copy at $work/win.
"$mk" "$work/base" "${install_args[@]}" >/dev/null
data=$(winpath "$work/win" | sed 's/\\/\\\\/g')
sed -i "s|^\"DataPath\"=.*|\"DataPath\"=\"$(printf '%s' "$data" | sed 's/\\/\\\\/g')\"|" "$work/base/registry.reg"
grep -q '"DataPath"="Z:' "$work/base/registry.reg" || { echo "winupd_kill: DataPath not rewritten"; exit 1; }
export TOVIN_REGISTRY
TOVIN_REGISTRY=$(winpath "$work/win/registry.reg")
log=$work/win/TovinUpd.log

# start N: TovinUpd.exe in the background ($pid is the program's own Wine process:
# wine-run.sh execs Wine, which becomes the program), then waits for the log to say that
# the run has started. Sets started (microseconds); false when it ended before that.
runs_started() { if [ -f "$log" ]; then grep -c 'Update run started' "$log" || true; else echo 0; fi; }
start() {
  local before attempt
  before=$(runs_started)
  for attempt in 1 2 3; do
    "$here/scripts/wine-run.sh" "$exe" --console --yes AUTO </dev/null >"$work/run$1.out" 2>&1 &
    pid=$!
    while [ "$(runs_started)" -le "$before" ]; do
      kill -0 "$pid" 2>/dev/null && continue
      # Wine's server, left without clients by a kill, may be ending just as the next
      # program connects to it: that program never ran, and is started again.
      grep -q '^wine client error' "$work/run$1.out" || return 1
      wait "$pid" || true
      pid=
      echo "  run $1: Wine could not start it (attempt $attempt)"
      continue 2
    done
    started=$(now_us)
    return 0
  done
  cat "$work/run$1.out"
  echo "winupd_kill: Wine could not start run $1"
  exit 1
}

# finish N: waits for the run to end by itself; it must succeed in every folder.
finish() {
  local rc=0
  wait "$pid" || rc=$?
  pid=
  if [ "$rc" != 0 ] || grep -q '|   No   |' "$work/run$1.out"; then
    cat "$work/run$1.out"
    echo "winupd_kill: run $1 ended with $rc"
    exit 1
  fi
}

# kill_at N DELAY_US: kills the run DELAY_US after its start. False when it had ended first
# (successfully); ran is then its length.
kill_at() {
  local until=$((started + $2))
  while [ "$(now_us)" -lt "$until" ] && kill -0 "$pid" 2>/dev/null; do :; done
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
    pid=
    echo "  run $1 killed at $(($2 / 1000)) ms, after: $(tail -n 1 "$log" | cut -c 21-)"
    return 0
  fi
  ran=$(($(now_us) - started))
  finish "$1"
  echo "  run $1 ended after $((ran / 1000)) ms, before the kill"
  return 1
}

fresh() { rm -rf "$work/win" && cp -a "$work/base" "$work/win"; }

# The length of an uninterrupted run, the scale of the kill moments.
fresh
start calibrate || { cat "$work/runcalibrate.out"; echo "winupd_kill: the run never started"; exit 1; }
finish calibrate
length=$(($(now_us) - started))
echo "winupd_kill: an uninterrupted run takes $((length / 1000)) ms after its start"

failed=0
for i in $(seq 1 "$kills"); do
  # One moment in each slice of the run, so that the kills cover it from start to end; a
  # run that ends before it (the machine was slower while measuring) sets the scale anew.
  fraction=$(((i - 1) * 1000000 / kills + (RANDOM * 32768 + RANDOM) % (1000000 / kills)))
  echo "kill $i:"
  for attempt in 1 2 3; do
    fresh
    start "$i.1" || { cat "$work/run$i.1.out"; echo "winupd_kill: run $i.1 never started"; exit 1; }
    if kill_at "$i.1" $((length * fraction / 1000000)); then break; fi
    length=$ran
  done
  next=2
  if [ $((i % 2)) = 0 ]; then
    again=$(((RANDOM * 32768 + RANDOM) % (length / 3)))
    if start "$i.2"; then kill_at "$i.2" "$again" || true; else finish "$i.2"; fi
    next=3
  fi
  start "$i.$next" || true
  finish "$i.$next"
  # What the reruns found half done and brought back (the run's log has every action).
  echo "  recovery: $(grep -cE '(Put|Removed|Finished|Gave) ' "$log" || true) actions"
  files "$work/win" | grep -v '/TovinUpd\.log$' >"$work/win.files" || true
  if ! diff "$work/linux.files" "$work/win.files" >"$work/files.diff"; then
    echo "winupd_kill: kill $i leaves other files than an uninterrupted run:"
    cat "$work/files.diff"
    failed=1
    continue
  fi
  while read -r f; do
    case $f in
      *.adt)
        "$table" dump "$work/win/Dat/$f" | md5sum >"$work/got"
        if ! cmp -s "$work/got" "$work/ref/$(echo "$f" | tr / _)"; then
          echo "winupd_kill: kill $i: $f differs from the uninterrupted run"
          failed=1
        fi
        ;;
    esac
  done <"$work/linux.files"
done
[ "$failed" = 0 ] || { echo "winupd_kill: seed $seed"; exit 1; }
echo "winupd_kill: every killed run ended like the uninterrupted one after a rerun"
