"""The sound never holds the game.

A sound server that is alive but stopped (SIGSTOP) holds Allegro's sound
start for 30 s: the window, the first frame, the stop signals and a lost
display's line must not wait for it. The bounds are generous beside the 30 s
stall, so that a loaded machine does not fail them.

The server is a private one (tests/tone/pulse.py); the tests exit 77, a skip
for CTest, where pulseaudio or ALSA's pulse plugin is missing. What the game
says about a sound device that is missing or fails is in play_test.py's
SoundLines."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tone"))
import pulse  # noqa: E402  (the private sound server, from tests/tone)
from harness import ESC_LINE, Game, VirtualDisplay, build_dir, main, wait_until  # noqa: E402
from stops_test import LOST, playing  # noqa: E402

NO_ANSWER = "wizboard: no sound (the sound server did not answer)\n"
# Far less than the server's 30 s, far more than the game needs.
BOUND_S = 5
LOSE_DISPLAY_BY_S = 2


class StalledServer(unittest.TestCase):

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="wizstall-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        server = pulse.Server(folder)
        server.__enter__()
        self.addCleanup(server.__exit__)
        server.signal(signal.SIGSTOP)
        self.display = VirtualDisplay().start()
        self.addCleanup(self.display.stop)
        native = os.path.join(server.env["XDG_RUNTIME_DIR"], "pulse", "native")
        self.env = {name: server.env[name] for name in ("HOME", "XDG_RUNTIME_DIR")}
        self.env["PULSE_SERVER"] = "unix:" + native

    def started(self):
        """The game, its window and first frame up, all within the bound."""
        game = Game(build_dir(), self.display, env=self.env).start()
        self.addCleanup(game.stop)
        began = time.monotonic()
        game.window(timeout=BOUND_S)
        game.shot_until(playing, timeout=BOUND_S - (time.monotonic() - began))
        return game

    def test_the_game_plays_on_without_the_sound(self):
        game = self.started()
        wait_until(lambda: NO_ANSWER in game.said(), BOUND_S, "the game's word on the sound")
        game.keys("Escape", pause=0)
        result = game.finish(timeout=BOUND_S)
        self.assertEqual((result.status, result.out, result.err), (0, ESC_LINE, NO_ANSWER), result)

    def test_a_stop_signal_during_the_sound_start(self):
        game = self.started()
        os.kill(game.proc.pid, signal.SIGTERM)
        result = game.finish(timeout=BOUND_S)
        self.assertEqual(result.status, 128 + signal.SIGTERM, result)
        self.assertIn("wizboard: ended by signal %d" % signal.SIGTERM, result.err)

    def test_a_display_lost_during_the_sound_start(self):
        # Lost once the window is up, or at the latest after the game has
        # long been connected to the display: a game that waited for the
        # sound before its window loses it there.
        game = Game(build_dir(), self.display, env=self.env).start()
        self.addCleanup(game.stop)
        try:
            game.window(timeout=LOSE_DISPLAY_BY_S)
        except TimeoutError:
            pass
        self.display.stop()
        result = game.finish(timeout=BOUND_S)
        self.assertEqual(result.status, 1, result)
        self.assertEqual(result.err.count(LOST), 1, result)


if __name__ == "__main__":
    if pulse.missing_tools():
        print("SKIP: no " + ", no ".join(pulse.missing_tools()))
        sys.exit(pulse.SKIP)
    main()
