"""The installed game starts from any folder: its launcher finds the data."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import ESC_LINE, Game, VirtualDisplay, build_dir, main


class Installed(unittest.TestCase):

    def test_launcher_starts_the_game_from_anywhere(self):
        prefix = tempfile.mkdtemp(prefix="wizinstall-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", build_dir(), "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        elsewhere = tempfile.mkdtemp(prefix="wizelsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        # Through a link, as a user's own bin folder might hold it.
        link = os.path.join(elsewhere, "wizboard")
        os.symlink(os.path.join(prefix, "bin", "wizboard"), link)
        with VirtualDisplay() as display:
            with Game(build_dir(), display, command=[link], cwd=elsewhere) as game:
                game.window()
                game.keys("Escape")
                result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)
        self.assertIn(ESC_LINE, result.out)
        self.assertEqual(os.listdir(elsewhere), ["wizboard"], "the game wrote into its starting folder")


if __name__ == "__main__":
    main()
