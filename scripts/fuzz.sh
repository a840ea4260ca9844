#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time.
# FUZZ_SECONDS sets the time per target (default 60).
set -eu
secs=${FUZZ_SECONDS:-60}
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libclang-rt-14-dev
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIN_FUZZ=ON >/dev/null
# Only the fuzz targets (and what they link) are built here; the suite has its own builds.
fuzz_targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_fuzz\)$/\1/p')
[ -n "$fuzz_targets" ] || { echo "no fuzz targets"; exit 0; }
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$(nproc)" --target $fuzz_targets
shopt -s nullglob
targets=(build-fuzz/fuzz/*)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=tests/fuzz-seeds/$name
  echo "fuzzing $name for ${secs}s"
  if [ -d "$seeds" ]; then
    "$t" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$seeds"
  else
    "$t" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
  fi
done
echo "fuzzing: ${#targets[@]} targets, no crash"
