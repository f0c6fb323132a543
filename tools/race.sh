#!/usr/bin/env bash
# Renames bad fonts and a FIFO over font.dat while the game starts, RUNS times
# (500 by default), in a real window: every run must end refused or stopped by
# SIGTERM, never by a crash or a hang (tests/harness/race_test.py, which the
# suite runs 20 times as window.data.renamed_font).
#
# Usage: tools/race.sh [RUNS] [BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-500}"
build="${2:-$root/build}"
[[ -x "$build/wizboard" ]] || { echo "race: no game built in $build (tools/setup.sh test builds it)" >&2; exit 2; }
WIZ_RACE_RUNS="$runs" exec python3 -B "$root/tests/harness/race_test.py" "$build"
