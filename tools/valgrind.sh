#!/usr/bin/env bash
# Runs the game under valgrind's memcheck: the in-process scripted whole game
# of wiztests, then the real binary for a short session in a window on a
# private Xvfb. Fails on invalid reads, writes and frees and on uses of
# uninitialised values that touch the game's own code (tests/soak/vgcheck.py);
# noise wholly inside Allegro, X or ALSA is listed but does not fail, and is
# silenced in tests/soak/allegro.supp.
#
# Usage: tools/valgrind.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-valgrind"
soak="$root/tests/soak"

# A build of its own, as the game ships (no sanitizer, which valgrind cannot run).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A distinct exit code for memcheck's findings, so that a test that fails on
# its own (exit 1) is not taken for one.
memcheck_error=97
memcheck=(valgrind --tool=memcheck --error-exitcode=$memcheck_error --errors-for-leak-kinds=none
          --track-origins=yes --num-callers=40 --suppressions="$soak/allegro.supp")
status=0

# The scripted whole game's suites, or all of wiztests while there is none.
filter="*"
if [[ -f "$root/tests/game_test.cpp" ]]; then
  suites="$(grep -oE '^TEST(_F|_P)?\( *[A-Za-z0-9_]+' "$root/tests/game_test.cpp" |
            sed -E 's/.*\( *//' | sort -u | sed 's/$/.*/' | paste -sd: -)"
  [[ -n "$suites" ]] && filter="$suites"
fi
echo "valgrind: wiztests --gtest_filter='$filter'"
rc=0
(cd "$build" && "${memcheck[@]}" --xml=yes --xml-file="$work/wiztests.xml" \
  --log-file="$work/wiztests.log" tests/wiztests --gtest_filter="$filter" --gtest_brief=1) || rc=$?
if ((rc != 0 && rc != memcheck_error)); then
  echo "valgrind: wiztests failed with status $rc"
  status=1
fi

# The real window: start, a walk, the view keys, the status screen, Escape.
# Its arguments are the memcheck command. It runs on a display of its own
# (tests/harness/xvfb.py), fails when the game does not end as it should, and
# leaves memcheck's findings to vgcheck.py below.
window_session() {
  local game="" window="" rc=0 failed=0
  trap '[[ -n "$game" ]] && kill "$game" 2>/dev/null' EXIT
  echo "valgrind: the game in a window on display $DISPLAY"
  (cd "$build" && exec "$@" --xml=yes --xml-file="$work/window.xml" \
    --log-file="$work/window.log" ./wizboard >"$work/window.out" 2>"$work/window.err") &
  game=$!

  for _ in $(seq 1200); do
    window="$(xdotool search --onlyvisible --name '^wizboard$' 2>/dev/null | head -n1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$window" ]]; then
    echo "valgrind: the game showed no window"
    failed=1
  else
    xdotool windowfocus --sync "$window" || true
    # Under memcheck a frame takes far longer than 20 ms: keys go a second
    # apart so that each one gets a frame of its own.
    for key in s w w d Tab f d f l BackSpace F2 F2 i x F1 F1; do
      xdotool key --window "$window" "$key" 2>/dev/null || true
      sleep 1
    done
    for _ in $(seq 60); do
      kill -0 "$game" 2>/dev/null || break
      xdotool key --window "$window" Escape 2>/dev/null || true
      sleep 2
    done
  fi
  if kill -0 "$game" 2>/dev/null; then
    echo "valgrind: the game did not end after Escape"
    kill "$game"
    failed=1
  fi
  wait "$game" || rc=$?
  game=""
  if ((rc != 0 && rc != memcheck_error)); then
    echo "valgrind: the game exited with status $rc"
    cat "$work/window.err"
    failed=1
  fi
  if ! grep -qx 'ESC pressed . . .' "$work/window.out"; then
    echo "valgrind: the game did not write 'ESC pressed . . .'"
    failed=1
  fi
  return "$failed"
}
export -f window_session
export build work memcheck_error
python3 "$root/tests/harness/xvfb.py" bash -c 'window_session "$@"' window "${memcheck[@]}" ||
  status=1

python3 "$soak/vgcheck.py" "$root" "$work/wiztests.xml" "$work/window.xml" || status=1
grep -h 'ERROR SUMMARY' "$work/wiztests.log" "$work/window.log" || true

if ((status == 0)); then
  echo "valgrind: no memory error in the game's code"
else
  echo "valgrind: FAILED"
fi
exit "$status"
