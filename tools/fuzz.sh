#!/usr/bin/env bash
# Builds the figure file fuzzer with clang (ASan and UBSan) in build-fuzz and
# runs it for a bounded time over a copy of the seed corpus. Exits non-zero
# when the fuzzer finds a crash; the crashing input is left in
# build-fuzz/fuzz/artifacts. Usage: tools/fuzz.sh [seconds, default 60]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_figures -j"$(nproc)"

# The working corpus grows across runs; the seeds in the tree stay as they are.
corpus="$build/fuzz/corpus"
artifacts="$build/fuzz/artifacts"
mkdir -p "$corpus" "$artifacts"
cp "$root"/tests/corpus/figures/* "$corpus"/

exec "$build/tests/fuzz_figures" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus"
