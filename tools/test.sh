#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test. The window tests start
# their own virtual displays, so no screen is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" test
exec ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
