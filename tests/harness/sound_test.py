"""The sound never holds the game, and what it says about the sound is one line.

A sound server that is alive but stopped (SIGSTOP) holds Allegro's sound
start for 30 s: the window, the first frame, the stop signals and a lost
display's line must not wait for it. A device whose every write fails (an
ALSA file sink on /dev/full, as a full disc does it) makes Allegro's driver
complain at every mix: the game says so once and plays on.

The bounds are generous beside the 30 s stall, so that a loaded machine does
not fail them. The stalled server is a private one (tests/tone/pulse.py);
its tests exit 77, a skip for CTest, where pulseaudio or ALSA's pulse plugin
is missing."""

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


class FailingDevice(unittest.TestCase):

    def test_the_loss_is_said_once(self):
        home = tempfile.mkdtemp(prefix="wizfull-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        with open(os.path.join(home, ".asoundrc"), "w") as rc:
            rc.write('pcm.!default { type file; slave.pcm "null"; file "/dev/full"; format "raw" }\n')
        display = VirtualDisplay().start()
        self.addCleanup(display.stop)
        with Game(build_dir(), display, env={"HOME": home, "XDG_CONFIG_HOME": home}) as game:
            game.window(timeout=30)
            game.shot_until(playing, timeout=30)
            wait_until(lambda: "sound lost" in game.said(), 30, "the game's word on the lost sound")
            # Long enough for the driver to have complained dozens of times.
            time.sleep(1)
            game.keys("Escape", pause=0)
            result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)
        self.assertRegex(result.err, r"^wizboard: sound lost \(.+\); playing on silently\n\Z")


if __name__ == "__main__":
    if any(a.startswith("StalledServer") for a in sys.argv[2:]) and pulse.missing_tools():
        print("SKIP: no " + ", no ".join(pulse.missing_tools()))
        sys.exit(pulse.SKIP)
    main()
