#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) in build-fuzz and
# runs each for a bounded time over a copy of its seed corpus: fuzz_figures
# (the figure file reader) and fuzz_datafile (the font.dat check and Allegro's
# loader behind it). Exits non-zero when a fuzzer finds a crash; the crashing
# input is left in build-fuzz/fuzz/TARGET/artifacts.
# Usage: tools/fuzz.sh [seconds each, default 60] [figures|datafile, default both]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
which="${2:-both}"
build="$root/build-fuzz"

case "$which" in
  figures|datafile) targets=("$which") ;;
  both) targets=(figures datafile) ;;
  *) echo "usage: tools/fuzz.sh [seconds] [figures|datafile]" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j"$(nproc)"

for target in "${targets[@]}"; do
  # The working corpus grows across runs; the seeds in the tree stay as they are.
  work="$build/fuzz/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root"/tests/corpus/"$target"/* "$work/corpus"/
  limits=()
  if [[ "$target" == datafile ]]; then
    cp "$build/font.dat" "$work/corpus/game-font"
    limits=(-timeout=2 -malloc_limit_mb=64)
  fi
  echo "fuzz: fuzz_$target for $seconds s"
  "$build/tests/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" \
    -artifact_prefix="$work/artifacts/" "$work/corpus"
done
