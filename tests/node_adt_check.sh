#!/usr/bin/env bash
# The tables of a whole update, read from outside: makes a sample installation, updates it,
# then has node_adt (an independent reader of the genuine layout, npm) read every table and
# compares that with tovin-table's dump, and checks every memo file with adm_check.
# Usage: node_adt_check.sh NODE_DIR TOVIN_MKINSTALL TOVINUPD TOVIN_TABLE ADM_CHECK
# node_adt is installed into NODE_DIR the first time. Exit 77 (skipped) without Node.js and
# npm, or when npm cannot install it.
set -eu
[ $# -eq 5 ] || { echo "usage: $0 NODE_DIR TOVIN_MKINSTALL TOVINUPD TOVIN_TABLE ADM_CHECK" >&2; exit 2; }
node_dir=$1 mkinstall=$2 upd=$3 table=$4 adm_check=$5
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: Node.js and npm are needed to run node_adt (scripts/install-deps.sh installs them)"
  exit 77
fi
if [ ! -f "$node_dir/node_modules/node_adt/node_adt.js" ]; then
  mkdir -p "$node_dir"
  if ! timeout 300 npm install --prefix "$node_dir" --no-audit --no-fund node_adt@1.1.5 \
         >"$node_dir/npm-install.log" 2>&1; then
    echo "skipped: npm could not install node_adt@1.1.5 (is the registry reachable?):"
    tail -5 "$node_dir/npm-install.log"
    rm -rf "$node_dir/node_modules"
    exit 77
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/node_adt_check.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$mkinstall" "$work/inst" --folders 2 --records 300 >/dev/null
if ! TOVIN_REGISTRY="$work/inst/registry.reg" "$upd" --console --yes AUTO >"$work/update.txt" 2>&1; then
  cat "$work/update.txt"
  echo "FAILED: the update of the sample installation"
  exit 1
fi
NODE_PATH="$node_dir/node_modules" node "$here/node_adt_check.js" "$work/inst/Dat" "$table" \
  "$adm_check"
