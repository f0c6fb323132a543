#!/usr/bin/env bash
# Builds the game in a build folder (the clang or the FMA build, say) and runs
# --check on every record under tests/records: each must reach every state it
# holds in that build as in the normal one.
# Usage: tools/recordcheck.sh BUILD-FOLDER
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: tools/recordcheck.sh BUILD-FOLDER}"

cmake --build "$build" -j"$(nproc)" --target wizboard wizdata
status=0
for record in "$root"/tests/records/*.wzr; do
  if ! (cd "$build" && ./wizboard --check "$record"); then
    status=1
  fi
done
exit "$status"
