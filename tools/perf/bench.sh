#!/usr/bin/env bash
# Measures the game: wizbench on the headless page, databench for the data
# files at start-up, recordbench for --check of the kept records, wizsim,
# the simulation of games between strategies, wizplanning for what the
# computer's levels cost to plan, then tools/perf/perf.py in a real window on
# its own Xvfb, and tools/perf/netperf.py for two machines on loopback and
# through a delaying proxy (its long game recorded by wizplayrecord).
#
#   tools/perf/bench.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/. A folder that is not configured yet is set up
# as a Release build; one that is, is built as it stands, so that the shared
# build/ keeps its settings. The build type is printed with the figures.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
# perf.py reads the palette's colours for its screenshots from facts.json.
cmake --build "$build" -j"$(nproc)" --target wizboard bareloop wizbench databench recordbench wizsim wizplanning wizplayrecord wizdata wizfactsjson

type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
echo "bench: $build, ${type:-no} build type"
echo

# wizbench reads font.dat from its working directory, as the game does.
(cd "$build" && ./tests/wizbench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
echo
(cd "$build" && ./tests/databench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
echo
(cd "$build" && ./tests/recordbench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
# Seeded whole games between the computer, itself and random walkers.
(cd "$build" && ./tests/wizsim --games 1500)
echo
(cd "$build" && ./tests/wizplanning --games 500)
echo
python3 "$root/tools/perf/perf.py" --build "$build"
echo
python3 "$root/tools/perf/netperf.py" --build "$build"
