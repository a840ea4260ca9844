#!/usr/bin/env bash
# Runs every benchmark binary in <builddir>/bench/ and prints their figures.
# usage: scripts/bench.sh <builddir> [arguments passed to each benchmark]
set -eu
build=${1:?usage: scripts/bench.sh <builddir>}
shift
shopt -s nullglob
ran=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || { echo "no benchmarks in $build/bench" >&2; exit 1; }
