#!/bin/sh
# make demo: a sample installation of the previous release, the pre-flight check, the update
# run over it in the console as a user would start it, and what the run left: its log and
# the installation's versions. Usage: scripts/demo.sh <builddir>
set -eu
build=${1:-build}
mk="$build/tools/tovin-mkinstall"
upd="$build/src/update/TovinUpd"
table="$build/tools/tovin-table"
for b in "$mk" "$upd"; do
  [ -x "$b" ] || { echo "demo: $b is missing; build first (make build)" >&2; exit 1; }
done
dir="$build/demo-install"
rm -rf "$dir"
"$mk" "$dir" --folders 3 --records 3000 --seed 2014
TOVIN_REGISTRY="$(cd "$dir" && pwd)/registry.reg"
export TOVIN_REGISTRY
log="$dir/TovinUpd.log"

echo
echo "== TovinUpd --check: what a run would do (changes nothing)"
"$upd" --check || true
echo
echo "== TovinUpd --console AUTO: the update"
rc=0
"$upd" --console AUTO </dev/null || rc=$?
echo
echo "TovinUpd ended with exit code $rc."
if [ -f "$log" ]; then
  echo
  echo "== From $log: the first data folder's tables"
  awk '/ Folder .*\(/ { on = 1 } on { print } on && / Result: / { exit }' "$log"
fi
echo
echo "== TovinUpd --info: the installation now"
"$upd" --info
echo
echo "To look at a converted table:"
echo "  $table info $dir/Dat/Scheme01/Address.adt"
echo "  $table dump $dir/Dat/Scheme01/Address.adt"
exit "$rc"
