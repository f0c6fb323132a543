"""The game refuses to start, cleanly, when it has no display or no usable data."""

import os
import random
import struct
import subprocess
import tempfile
import unittest

from harness import FAILURE_LINES, Game, VirtualDisplay, build_dir, main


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

    def test_wizard_dat_missing(self):
        with VirtualDisplay() as display:
            with Game(build_dir(), display, files={"wizard.dat": None}) as game:
                result = game.finish()
        self.assertEqual(result.status, 1, result)
        self.assertEqual(result.out, "")
        self.assertIn("wizard.dat", result.err)


if __name__ == "__main__":
    main()
