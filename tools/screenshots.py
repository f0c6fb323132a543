#!/usr/bin/env python3
"""Takes the README's pictures of the game, each the 640x480 window alone.

Usage: tools/screenshots.py [BUILD_DIR [OUT_DIR]]
(defaults: build/ and tools/screenshots/ of the repository)

Runs the built game on a private Xvfb under the harness of tests/harness and
saves:
  board-tilted.png      the board at the start of a game
  status-screen.png     the status screen of the first wizard (I)
  board-flat-grid.png   the flat view with the grid (F2, then L)
  victory-screen.png    the victory screen after a whole game, played as the
                        play scenarios play it under a frozen clock
"""

import os
import sys
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))

import harness  # noqa: E402
import play_test  # noqa: E402
import rolls  # noqa: E402

# Long enough for the winner's name to pile up over the board.
VICTORY_SHOW_S = 1.5


def board_pictures(out):
    # A bare TestCase keeps the clean-ups of the display and the game.
    run = unittest.TestCase()
    try:
        game, board = play_test.start_game(run, rolls.frozen_env())
        board.save_png(os.path.join(out, "board-tilted.png"))

        play_test.press(game, "i")
        status = play_test.await_picture(game, play_test.status_shown, "the status screen")
        status.save_png(os.path.join(out, "status-screen.png"))
        play_test.press(game, "Return")

        play_test.press(game, "F2")
        game.settled(timeout=30)
        play_test.press(game, "l")
        game.settled(timeout=30).save_png(os.path.join(out, "board-flat-grid.png"))
        game.keys("Escape", pause=0)
        game.finish(timeout=30)
    finally:
        run.doCleanups()


def victory_picture(out):
    run = unittest.TestCase()
    try:
        game, _ = play_test.start_game(run, rolls.frozen_env())
        play_test.play_to_victory(game)
        time.sleep(VICTORY_SHOW_S)
        game.shot().save_png(os.path.join(out, "victory-screen.png"))
        game.keys("Return", pause=0)
        game.finish(timeout=30)
    finally:
        run.doCleanups()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "tools", "screenshots"))
    if not os.path.exists(os.path.join(build, "wizboard")):
        sys.exit("no game in %s: build it first (tools/setup.sh)" % build)
    os.makedirs(out, exist_ok=True)
    harness.use_build(build)
    board_pictures(out)
    victory_picture(out)
    for name in sorted(os.listdir(out)):
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
