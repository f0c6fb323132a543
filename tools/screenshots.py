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
  compass.png           where each direction key takes the cursor from the
                        board's centre square, in the opening view zoomed in
  help-screen.png       the help screen of --hints (H)
  fight-line.png        the lines of --hints after the first wizard's first
                        kill, under the frozen clock
"""

import os
import sys
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))

import harness  # noqa: E402
import hints_test  # noqa: E402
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


def hints_pictures(out):
    run = unittest.TestCase()
    try:
        display = harness.VirtualDisplay().start()
        run.addCleanup(display.stop)
        game = hints_test.run("--hints", display=display, env=rolls.frozen_env()).start()
        run.addCleanup(game.stop)
        game.window(timeout=30)
        play_test.await_picture(game, lambda s: play_test.turn_shown(s) == 0, "the first turn")
        game.keys("h")
        shot = play_test.await_picture(
            game, lambda s: hints_test.help_shown(s, "Now: Rotate /  Scale", "W X zoom, A D turn the board"),
            "the help screen")
        shot.save_png(os.path.join(out, "help-screen.png"))
        play_test.press(game, "Return")
        play_test.press(game, "s")
        keys = play_test.walk(harness.starts()[0], harness.starts()[1])
        for key in keys[:-1]:
            play_test.press(game, key)
        game.keys(keys[-1])
        # Past the death, while both lines show.
        time.sleep(0.6)
        game.shot().save_png(os.path.join(out, "fight-line.png"))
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


# The compass: the opening view zoomed in from 100 to 300 by W, two a press,
# so that a square has room for its key's letter.
ZOOM_PRESSES = 100
COMPASS_KEYS = {"q": "c", "w": "x", "e": "z", "a": "d", "d": "a", "z": "e", "x": "w", "c": "q"}
LABEL_FONT = "/usr/share/consolefonts/Lat15-TerminusBold18x10.psf.gz"
# Colour names: the build folder whose facts give their numbers is known only
# once main() has run.
SQUARE_TINT = "LIGHTCYAN"
LABEL_INK = "BLACK"
MARGIN = 12


def cursor_pixels(shot):
    """The window's pixels of the cursor square's white fill."""
    white = bytes(harness.PALETTE[harness.COLOUR["WHITE"]])
    (ox, oy), found = shot.origin, set()
    # The panels and the border are white too; the board lies between them.
    for y in range(harness.row(40), harness.row(300)):
        start = 3 * ((oy + y) * shot.width + ox)
        line = shot.data[start:start + 3 * harness.WINDOW_W]
        for x in range(4, harness.WINDOW_W - 4):
            if line[3 * x:3 * x + 3] == white:
                found.add((x, y))
    return found


def centroid(pixels):
    return (sum(x for x, _ in pixels) / len(pixels), sum(y for _, y in pixels) / len(pixels))


def compass_picture(out):
    run = unittest.TestCase()
    try:
        game, _ = play_test.start_game(run, rolls.frozen_env())
        # The cursor from wizard 0's square to the board's centre square,
        # which the zoom keeps at the middle of the screen.
        play_test.press(game, "f")
        for key in play_test.walk(harness.starts()[0], (75, 75)):
            play_test.press(game, key)
        play_test.press(game, "f")
        game.keys(*["w"] * ZOOM_PRESSES, pause=0.06)
        play_test.press(game, "l")
        play_test.press(game, "f")
        base = game.settled(timeout=30)
        centre = cursor_pixels(base)
        squares = {}
        for key, back in COMPASS_KEYS.items():
            play_test.press(game, key)
            squares[key] = cursor_pixels(game.settled(timeout=30)) - centre
            play_test.press(game, back)
            if game.settled(timeout=30).data != base.data:
                raise RuntimeError("%s did not bring the cursor back" % back)
        game.keys("Escape", pause=0)
        game.finish(timeout=30)
    finally:
        run.doCleanups()

    # The directions follow the board: check the one the README names.
    (cx, cy), (wx, wy) = centroid(centre), centroid(squares["w"])
    if not (wx < cx and wy > cy):
        raise RuntimeError("W no longer takes the cursor toward the lower left")

    font = play_test.Font(LABEL_FONT)
    picture = bytearray(base.data)

    def paint(x, y, rgb):
        i = 3 * ((base.origin[1] + y) * base.width + base.origin[0] + x)
        picture[i:i + 3] = bytes(rgb)
    for key, pixels in squares.items():
        for x, y in pixels:
            paint(x, y, harness.PALETTE[harness.COLOUR[SQUARE_TINT]])
        lx, ly = centroid(pixels)
        for x, y in font.ink(key.upper(), round(lx - font.width / 2), round(ly - font.height / 2)):
            paint(x, y, harness.PALETTE[harness.COLOUR[LABEL_INK]])

    every = set().union(centre, *squares.values())
    x0, y0 = min(x for x, _ in every) - MARGIN, min(y for _, y in every) - MARGIN
    x1, y1 = max(x for x, _ in every) + MARGIN, max(y for _, y in every) + MARGIN
    rows = b"".join(
        b"\0" + bytes(picture[3 * ((base.origin[1] + y) * base.width + base.origin[0] + x0):
                             3 * ((base.origin[1] + y) * base.width + base.origin[0] + x1 + 1)])
        for y in range(y0, y1 + 1))
    harness.write_png(os.path.join(out, "compass.png"), x1 - x0 + 1, y1 - y0 + 1, rows)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "tools", "screenshots"))
    if not os.path.exists(os.path.join(build, "wizboard")):
        sys.exit("no game in %s: build it first (tools/setup.sh)" % build)
    os.makedirs(out, exist_ok=True)
    harness.use_build(build)
    board_pictures(out)
    victory_picture(out)
    compass_picture(out)
    hints_pictures(out)
    for name in sorted(os.listdir(out)):
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
