#!/usr/bin/env bash
# The Windows build's figures under Wine, beside the Linux build's on the same machine:
#   1. window_bench.exe: the actual timesheet step through the update window against the
#      console face (on a private display);
#   2. update_run_bench --windows: the whole update of an installation of 2 data folders of
#      200,000 timesheets through TovinUpd.com under Wine, against the Linux build's
#      TovinUpd and Wine's xcopy of the "Dat" folder;
#   3. update_bench --windows: the actual timesheet step of 1,000,000 records under Wine
#      against the Linux build.
# usage: scripts/bench-windows.sh <linux build> <windows build>
# Rounds: TOVIN_BENCH_ROUNDS (each benchmark's own default otherwise). The host's load is
# printed before and after each part: the machine is shared, and a busy host moves single
# rounds by half their time, so the spread of the rounds is printed beside each median.
set -eu
linux=$(cd "${1:?usage: scripts/bench-windows.sh <linux build> <windows build>}" && pwd)
windows=$(cd "${2:?usage: scripts/bench-windows.sh <linux build> <windows build>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
load() { echo "   (load average $(cut -d' ' -f1-3 /proc/loadavg))"; }
for f in "$windows/bin/window_bench.exe" "$windows/bin/update_bench.exe" \
         "$windows/bin/TovinUpd.com" "$linux/bench/update_bench" "$linux/bench/update_run_bench"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "bench-windows: $f is missing" >&2; exit 1; }
done
echo "== window_bench.exe (under Wine, on a private display)"; load
"$here/with-display.sh" env TOVIN_WINE_DISPLAY=1 "$here/wine-run.sh" "$windows/bin/window_bench.exe"
echo "== update_run_bench --windows"; load
"$linux/bench/update_run_bench" --windows "$windows"
echo "== update_bench --windows"; load
"$linux/bench/update_bench" --windows "$windows" --no-sqlite
load
