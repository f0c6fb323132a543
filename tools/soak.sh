#!/usr/bin/env bash
# Builds the sanitizer build (as tools/sanitize.sh does) and soaks its wizsoak:
# random keys in a real window for the given seconds, every frame checked by
# the probe from inside the process (tests/soak/soak.py).
#
# Usage: tools/soak.sh [SECONDS] [more soak.py options, such as --seed N]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-180}"
shift || true

"$root/tools/sanitize.sh" --build-only
# Leak checking stays off for the reason given in tools/sanitize.sh.
export ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec python3 "$root/tests/soak/soak.py" --build "$root/build-asan" --seconds "$seconds" "$@"
