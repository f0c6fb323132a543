"""Faults a player met in play, seen in a real window with real keys.

The action camera switched off at the zoom floor must leave the board as the
zoom keys leave it there, upright; a key pressed while the last wizard dies
must leave the victory screen standing; and without a sound card the terminal
gets one line of the game's own, nothing from the sound libraries.
"""

import os
import shutil
import tempfile
import time
import unittest

import harness  # noqa: E402
from harness import ESC_LINE, Game, VirtualDisplay, build_dir, keep, main, wait_until
import play_test
from play_test import await_picture, press, start_game, turn_shown, victory_shown

# Presses of X from the opening zoom of 100 to the floor of 30 take 35, and
# from the 230 of the camera switched on there take 100; the floor stops the
# rest. Spaced by three frames, so that no press is lost behind another.
TO_FLOOR_FROM_OPENING = 50
TO_FLOOR_UNDER_CAMERA = 130
ZOOM_KEY_PAUSE = 0.06

# Between the step onto the last wizard and the key pressed while it dies:
# long enough for the game to have acted on the step, well inside the death's
# thirteen frames and the two board frames after it (300 ms and more).
INTO_THE_DEATH_S = 0.12
STANDING_S = 1.0

BOARD_GREEN = 2


def zoom_to_floor(game, presses):
    game.keys(*["x"] * presses, pause=ZOOM_KEY_PAUSE)
    return game.settled(timeout=30)


class ZoomFloor(unittest.TestCase):

    def test_camera_off_at_the_zoom_floor_leaves_the_floors_view(self):
        game, _ = start_game(self)
        # The camera off, at the floor: the home view, the board small and
        # upright. One more X changes nothing there.
        floor = zoom_to_floor(game, TO_FLOOR_FROM_OPENING)
        keep(floor, "mends-zoom-floor")
        self.assertEqual(zoom_to_floor(game, 3).data, floor.data, "X did not stop at the floor")

        # The camera on zooms in by 200 and glides to wizard 0; X takes it
        # back down to the floor, and F1 switches the camera off there.
        press(game, "F1")
        zoom_to_floor(game, TO_FLOOR_UNDER_CAMERA)
        press(game, "F1")
        after = game.settled(timeout=30)
        keep(after, "mends-camera-off-at-the-floor")
        self.assertTrue(after.data == floor.data,
                        "F1 off at the zoom floor left another view than the floor's: "
                        "board pixels %d, at the floor %d" % (board_pixels(after), board_pixels(floor)))

        game.keys("Escape", pause=0)
        result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)


def board_pixels(shot):
    return sum(shot.colour(x, y) == BOARD_GREEN
               for y in range(0, 480, 4) for x in range(0, 640, 4))


class VictoryWait(unittest.TestCase):

    def test_key_in_the_last_death_leaves_the_victory_screen_standing(self):
        env, _ = play_test.check_frozen_dice(self)
        game, _ = start_game(self, env)
        last = play_to_the_last_step(game)

        # The step onto the last wizard, then a key while it dies.
        game.keys(last, "w", pause=INTO_THE_DEATH_S)
        await_picture(game, victory_shown, "the victory screen")
        end = time.monotonic() + STANDING_S
        while time.monotonic() < end:
            if not game.running():
                self.fail("the game ended under the victory screen: %r" % (game.finish(),))
            shot = game.shot()
            if not victory_shown(shot):
                self.fail("the victory screen went: %s" % play_test.describe(shot))

        # A key pressed now ends it, and the game.
        game.keys("Return", pause=0)
        result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)
        self.assertEqual(result.out, ESC_LINE)


def play_to_the_last_step(game):
    """Wizard 0 kills wizards 1 to 6 and walks up to wizard 7, as the whole
    game scenario plays it; returns the key of the last step, not yet typed."""
    squares = list(harness.starts())
    players = len(squares)
    for victim in range(1, players):
        keys = play_test.walk(squares[0], squares[victim])
        await_picture(game, lambda s: turn_shown(s) == 0 and play_test.caption_shown(s) != "walk",
                      "wizard 0's turn before the fight with wizard %d" % victim)
        press(game, "s")
        await_picture(game, lambda s: play_test.caption_shown(s) == "walk", "the movement phase")
        if victim == players - 1:
            for key in keys[:-1]:
                press(game, key)
            return keys[-1]
        for key in keys:
            press(game, key)
        squares[0], squares[victim] = squares[victim], None
        alive = {0} | set(range(victim + 1, players))
        await_picture(game, lambda s: play_test.living(s) == alive and turn_shown(s) == victim + 1,
                      "the board after the fight with wizard %d" % victim)
        for w in range(victim + 1, players):
            await_picture(game, lambda s: turn_shown(s) == w, "wizard %d's turn" % w)
            press(game, "Tab")
    raise AssertionError("no wizard left to walk to")


class SoundLines(unittest.TestCase):
    """What the game writes on standard error about sound, from start to Escape."""

    def run_game(self, asoundrc=None):
        home = tempfile.mkdtemp(prefix="wizsound-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        if asoundrc:
            with open(os.path.join(home, ".asoundrc"), "w") as rc:
                rc.write(asoundrc % {"home": home})
        # Nothing but this HOME may decide which sound device ALSA finds.
        env = {"HOME": home, "XDG_CONFIG_HOME": home}
        display = VirtualDisplay().start()
        self.addCleanup(display.stop)
        with Game(build_dir(), display, env=env) as game:
            game.window(timeout=30)
            await_picture(game, lambda s: turn_shown(s) == 0, "the first turn")
            game.keys("Escape", pause=0)
            result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)
        return result.err.splitlines(), home

    def test_without_a_sound_card_one_line_of_the_games_own(self):
        # A default device that does not exist stands for a machine without a
        # card; ALSA says so on standard error, as it does there.
        lines, _ = self.run_game('pcm.!default "wiznosuchdevice"\nctl.!default "wiznosuchdevice"\n')
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^wizboard: no sound \(.+\)$")

    def test_with_a_sound_device_nothing(self):
        lines, home = self.run_game('pcm.!default { type file; slave.pcm "null"; '
                                    'file "%(home)s/out.wav"; format "wav" }\n')
        self.assertTrue(os.path.exists(os.path.join(home, "out.wav")), "the game found no sound device")
        self.assertEqual(lines, [])


if __name__ == "__main__":
    main()
