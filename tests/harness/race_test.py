"""Files renamed over font.dat while the game starts.

A process of its own renames, as fast as it can and round in turn, the good
font, fonts the check refuses (an RLE sprite that the loader decodes without
end, glyphs 0 pixels wide that the text code draws without end) and a FIFO
over font.dat, each by an ordinary rename. Whatever the game finds, every run
must end cleanly: refused with its reason, or played and then stopped by
SIGTERM; never by a crash, and never hung.

WIZ_RACE_RUNS sets the number of runs (20 in the suite; tools/race.sh runs
500).
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import ESC_LINE, FAILURE_LINES, Game, VirtualDisplay, build_dir, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus"))
from make_datafile import SEEDS, datafile, font, glyphs  # noqa: E402

RUNS = int(os.environ.get("WIZ_RACE_RUNS", "20"))
PLAYED_SECONDS = 0.4    # long enough to load the font and draw the first text

# Renames each source in turn over font.dat until killed: a hard link of a
# file, or a new FIFO, under a temporary name, then renamed into place.
RENAMER = """
import os, sys
folder, sources = sys.argv[1], sys.argv[2:]
os.chdir(folder)
while True:
    for source in sources:
        try:
            if source == "FIFO":
                os.mkfifo(".next")
            else:
                os.link(source, ".next")
            os.rename(".next", "font.dat")
        except FileExistsError:
            os.unlink(".next")
"""


class RenamedOverTheFont(unittest.TestCase):

    def test_every_run_ends_cleanly(self):
        with open(os.path.join(build_dir(), "font.dat"), "rb") as f:
            good = f.read()
        bad = {
            "rle.dat": SEEDS["rle16-endless"],
            "narrow.dat": datafile(font(glyphs(1, 32, 126, 0, 8))),
        }
        outcomes = {"refused": 0, "played": 0}
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as run:
            for name, content in dict(bad, **{"good.dat": good}).items():
                with open(os.path.join(run, name), "wb") as f:
                    f.write(content)
            with open(os.path.join(build_dir(), "wizard.dat"), "rb") as f, \
                    open(os.path.join(run, "wizard.dat"), "wb") as out:
                out.write(f.read())
            with open(os.path.join(run, "font.dat"), "wb") as f:
                f.write(good)
            renamer = subprocess.Popen(
                [sys.executable, "-c", RENAMER, run, "good.dat", "rle.dat", "FIFO", "narrow.dat"],
                stdin=subprocess.DEVNULL)
            try:
                for i in range(RUNS):
                    with Game(build_dir(), display, command=[os.path.join(build_dir(), "wizboard")],
                              cwd=run) as game:
                        time.sleep(PLAYED_SECONDS)
                        if game.running():
                            os.kill(game.proc.pid, signal.SIGTERM)
                        try:
                            result = game.finish(timeout=10)
                        except TimeoutError as hung:
                            self.fail("run %d hung: %s" % (i, hung))
                    if result.status == 1:
                        self.assertEqual(result.out, FAILURE_LINES, result)
                        self.assertRegex(result.err, r"wizboard: font\.dat: \w", result)
                        outcomes["refused"] += 1
                    else:
                        self.assertEqual(result.status, 128 + signal.SIGTERM,
                                         "run %d: %r" % (i, result))
                        self.assertEqual(result.out, ESC_LINE, result)
                        outcomes["played"] += 1
            finally:
                renamer.kill()
                renamer.wait()
        print("%d runs: %d refused, %d played and stopped, none crashed or hung"
              % (RUNS, outcomes["refused"], outcomes["played"]), file=sys.stderr)


if __name__ == "__main__":
    main()
