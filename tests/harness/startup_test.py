"""The game refuses to start, cleanly, when it has no display or no usable data."""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from harness import DATA_FILES, FAILURE_LINES, Game, VirtualDisplay, build_dir, main


def font_datafile(*dat_options):
    """The game's own font.dat, rewritten by `dat` with the given options."""
    with open(os.path.join(build_dir(), "font.dat"), "rb") as f:
        original = f.read()
    if not dat_options:
        return original
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "font.dat")
        with open(path, "wb") as f:
            f.write(original)
        subprocess.run(["dat", *dat_options, "font.dat"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        with open(path, "rb") as f:
            return f.read()


def bitmap_datafile():
    """A valid Allegro datafile whose only object is an 8x8 bitmap, made with `dat`."""
    palette = b"".join(struct.pack("<4B", i, i, i, 0) for i in range(256))
    pixels = bytes((x + y) % 4 for y in range(8) for x in range(8))
    offset = 14 + 40 + len(palette)
    bmp = (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
           + struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
           + palette + pixels)
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "tile.bmp"), "wb") as f:
            f.write(bmp)
        subprocess.run(["dat", "tiles.dat", "-a", "-t", "BMP", "tile.bmp"], cwd=tmp,
                       check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        with open(os.path.join(tmp, "tiles.dat"), "rb") as f:
            return f.read()


class StartupFailures(unittest.TestCase):

    def assertRefused(self, result):
        # Exit status 1 rather than a signal: the game stopped by itself.
        self.assertEqual(result.status, 1, result)
        self.assertEqual(result.out, FAILURE_LINES)

    def test_no_display(self):
        with Game(build_dir()) as game:
            self.assertRefused(game.finish())

    def test_unusable_font(self):
        noise = random.Random(20260101)
        junk = bytes(noise.randrange(256) for _ in range(4096))
        cases = {
            "missing": None,
            "empty": b"",
            "random bytes": junk,
            # Passes the datafile's magic numbers, so the loader reads on into junk.
            "datafile header then junk": b"slh.ALL." + junk,
            "first object a bitmap": bitmap_datafile(),
            # The loader fills a cut-short font with zeros and carries on.
            "font cut short": font_datafile()[:len(font_datafile()) // 2],
            "font compressed": font_datafile("-c2"),
        }
        with VirtualDisplay() as display:
            for case, content in cases.items():
                with self.subTest(case), Game(build_dir(), display, files={"font.dat": content}) as game:
                    result = game.finish()
                    self.assertRefused(result)
                    # The reason is said too, naming the file.
                    self.assertIn("font.dat", result.err)

    def refused_in(self, run, display):
        """The game run in folder `run`: its result, and the seconds it took."""
        began = time.monotonic()
        with Game(build_dir(), display, command=[os.path.join(build_dir(), "wizboard")], cwd=run) as game:
            result = game.finish()
        return result, time.monotonic() - began

    def test_fifo_as_a_data_file(self):
        # Opening a FIFO for reading waits for a writer, and reading it for
        # data, forever: it is refused, like anything but a regular file.
        with VirtualDisplay() as display:
            for name in DATA_FILES:
                with self.subTest(name), tempfile.TemporaryDirectory() as run:
                    for data in DATA_FILES:
                        if data != name:
                            shutil.copy(os.path.join(build_dir(), data), run)
                    os.mkfifo(os.path.join(run, name))
                    result, seconds = self.refused_in(run, display)
                    print("%s as a FIFO: refused after %.2f s" % (name, seconds), file=sys.stderr)
                    self.assertEqual(result.status, 1, result)
                    self.assertIn("wizboard: %s: is a FIFO, not a regular file\n" % name, result.err)
                    # The figure file is read before the window opens.
                    self.assertEqual(result.out, FAILURE_LINES if name == "font.dat" else "")

    def test_huge_bitmap_after_the_font(self):
        # 5.8 KB that asked Allegro's loader for 1.6 GB and 49 s of work.
        font = font_datafile()
        bitmap = b"BMP " + struct.pack(">II", 4102, 4102) + struct.pack(">HHH", 32, 20000, 20000) + bytes(4096)
        huge = font[:8] + struct.pack(">I", 2) + font[12:] + bitmap
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as run:
            shutil.copy(os.path.join(build_dir(), "wizard.dat"), run)
            with open(os.path.join(run, "font.dat"), "wb") as f:
                f.write(huge)
            result, seconds = self.refused_in(run, display)
        print("a 20000 x 20000 bitmap after the font: refused after %.2f s" % seconds, file=sys.stderr)
        self.assertRefused(result)
        self.assertIn("font.dat: object 2 is a bitmap", result.err)

    def test_wizard_dat_missing(self):
        with VirtualDisplay() as display:
            with Game(build_dir(), display, files={"wizard.dat": None}) as game:
                result = game.finish()
        self.assertEqual(result.status, 1, result)
        self.assertEqual(result.out, "")
        self.assertIn("wizard.dat", result.err)


if __name__ == "__main__":
    main()
