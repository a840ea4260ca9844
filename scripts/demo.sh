#!/bin/sh
# make demo: a sample installation of the previous release, and the update run over it in
# the console, as a user would start it. Usage: scripts/demo.sh <builddir>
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
echo
rc=0
TOVIN_REGISTRY="$(cd "$dir" && pwd)/registry.reg" "$upd" --console AUTO </dev/null || rc=$?
echo
echo "TovinUpd ended with exit code $rc."
echo "The converted installation is in $dir. To look at a table:"
echo "  $table info --json $dir/Dat/Scheme01/ActualTs.adt"
echo "  $table dump $dir/Dat/Scheme01/Address.adt"
if [ -x "$table" ]; then
  echo
  echo "The first actual timesheet of Scheme01, converted:"
  "$table" dump "$dir/Dat/Scheme01/ActualTs.adt" | head -n 1
fi
exit "$rc"
