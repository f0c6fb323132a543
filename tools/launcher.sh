#!/bin/sh
# Starts the installed game from its data folder, where it reads its files,
# whatever folder it was started from.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../libexec/wizboard" || exit 1
exec ./wizboard "$@"
