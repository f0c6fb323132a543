#!/usr/bin/env bash
# Sets the machine up, builds, and starts the game in its build folder, where
# it finds font.dat and wizard.dat. Its arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" play
cd "$root/build"
exec ./wizboard "$@"
