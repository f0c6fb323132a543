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

from harness import (COLOUR, DATA_FILES, ESC_LINE, FAILURE_LINES, PALETTE, Game, VirtualDisplay,
                     build_dir, main, row, wait_until)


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


    def test_bad_display_is_named(self):
        # Xlib gives no reason of its own, and its errno was misleading.
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as tmp:
            for name in ("garbage", display.name + ".5", os.path.join(tmp, "X0")):
                with self.subTest(display=name), Game(build_dir(), env={"DISPLAY": name}) as game:
                    result = game.finish()
                    self.assertRefused(result)
                    self.assertIn('wizboard: Allegro cannot start: the X display "%s" cannot be opened\n'
                                  % name, result.err)


class Screens(unittest.TestCase):

    def test_pseudocolor_screen(self):
        # An 8-bit screen of colour maps, rare today. The window keeps the
        # palette in a map of its own, installed while it runs: its title
        # panel is light red, as on a TrueColor screen. A picture of the
        # whole screen, read through the server's default map instead, shows
        # other colours, as it would for any program with a map of its own.
        with VirtualDisplay(depth=8) as display, Game(build_dir(), display) as game:
            wid = game.window()
            env = dict(os.environ, DISPLAY=display.name)
            def panel():
                dump = subprocess.run(["xwd", "-id", wid, "-silent"], env=env, capture_output=True,
                                      check=True).stdout
                return window_rgb(dump, 100, row(20))
            wait_until(lambda: panel() == PALETTE[COLOUR["LIGHTRED"]], 10, "the light red title panel")
            info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True,
                                  check=True).stdout
            self.assertRegex(info, r"Visual Class: PseudoColor")
            self.assertRegex(info, r"Colormap: \S+ \(installed\)")
            game.close_button()
            self.assertEqual(game.finish().status, 0)


def window_rgb(dump, x, y):
    """The colour of pixel (x, y) in an xwd dump of an 8-bit window, through
    the colour map the dump holds."""
    header = struct.unpack(">25I", dump[:100])
    header_size, bits_per_pixel, bytes_per_line, ncolors = header[0], header[11], header[12], header[19]
    if bits_per_pixel != 8:
        raise ValueError("not an 8-bit dump: %d bits per pixel" % bits_per_pixel)
    colours = {}
    for i in range(ncolors):
        pixel, r, g, b = struct.unpack(">IHHH", dump[header_size + 12 * i:header_size + 12 * i + 10])
        colours[pixel] = (r >> 8, g >> 8, b >> 8)
    start = header_size + 12 * ncolors
    return colours.get(dump[start + y * bytes_per_line + x])


def installed_tree(root):
    """The game laid out as installed under `root`: its binary in games/, its
    data in share/games/wizboard/. Returns the two folders."""
    games = os.path.join(root, "games")
    data = os.path.join(root, "share", "games", "wizboard")
    os.makedirs(games)
    os.makedirs(data)
    shutil.copy2(os.path.join(build_dir(), "wizboard"), games)
    for name in DATA_FILES:
        shutil.copy(os.path.join(build_dir(), name), data)
    return games, data


class DataFolders(unittest.TestCase):
    """Each data file comes from the first place that holds it: the working
    directory, the game's own folder, then the installed folder beside it."""

    def plays(self, result):
        self.assertEqual(result.status, 0, result)
        self.assertEqual(result.out, ESC_LINE, result)

    def started(self, display, command, cwd):
        with Game(build_dir(), display, command=command, cwd=cwd) as game:
            game.window()
            game.close_button()
            return game.finish()

    def test_found_from_anywhere(self):
        # The README's `build/wizboard` from the repository's root, and an
        # installed tree run from elsewhere.
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as tmp:
            tmp = os.path.realpath(tmp)
            elsewhere = os.path.join(tmp, "elsewhere")
            os.mkdir(elsewhere)
            with self.subTest("the build's binary"):
                self.plays(self.started(display, [os.path.join(build_dir(), "wizboard")], elsewhere))
            games, _ = installed_tree(os.path.join(tmp, "usr"))
            with self.subTest("an installed tree"):
                self.plays(self.started(display, [os.path.join(games, "wizboard")], elsewhere))

    def test_binary_deeper_than_the_longest_path(self):
        # No path to it can be opened or read back whole; a launcher gets
        # there a folder at a time and starts it by a path relative to that.
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as tmp:
            steps = ["d%03d" % i + "x" * 200 for i in range(22)]
            fd = os.open(tmp, os.O_RDONLY)
            for step in steps:
                os.mkdir(step, dir_fd=fd)
                next_fd = os.open(step, os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = next_fd
            self.assertGreater(len(tmp) + sum(len(s) + 1 for s in steps), 4096)
            # The tree is laid out from inside, relative to the deepest folder.
            for folder in ("games", "share", "share/games", "share/games/wizboard"):
                os.mkdir(folder, dir_fd=fd)
            def put(source, target):
                with open(source, "rb") as f:
                    content = f.read()
                out = os.open(target, os.O_WRONLY | os.O_CREAT, 0o755, dir_fd=fd)
                os.write(out, content)
                os.close(out)
            put(os.path.join(build_dir(), "wizboard"), "games/wizboard")
            for name in DATA_FILES:
                put(os.path.join(build_dir(), name), "share/games/wizboard/" + name)
            os.close(fd)
            launch = ("import os, sys\nfor step in sys.argv[1:]:\n    os.chdir(step)\n"
                      "os.execv('games/wizboard', ['games/wizboard'])")
            self.plays(self.started(display, [sys.executable, "-c", launch] + steps, tmp))

    def test_refusal_names_the_folder_it_was_found_in(self):
        with VirtualDisplay() as display, tempfile.TemporaryDirectory() as tmp:
            tmp = os.path.realpath(tmp)
            games, data = installed_tree(os.path.join(tmp, "usr"))
            here = os.path.join(tmp, "here")
            os.mkdir(here)
            wizard = os.path.join(data, "wizard.dat")
            font = os.path.join(data, "font.dat")
            # (what, set up, the line on standard error)
            def bad(path):
                return lambda: open(path, "w").close()
            def link(path, target):
                def make():
                    os.remove(path)
                    os.symlink(target, path)
                return make
            cases = [
                ("empty beside the binary", bad(os.path.join(games, "wizard.dat")),
                 "%s/wizard.dat: holds no ball count" % games),
                ("empty in the installed folder", bad(wizard), "%s: holds no ball count" % wizard),
                ("empty here, good beside", bad(os.path.join(here, "wizard.dat")),
                 "wizard.dat: holds no ball count"),
                ("dangling link in the installed folder", link(font, "gone.dat"),
                 "%s: is a symbolic link to gone.dat, which does not exist" % font),
                ("looping link in the installed folder", link(wizard, "wizard.dat"),
                 "%s: is a symbolic link that loops" % wizard),
                ("missing everywhere", lambda: os.remove(wizard),
                 "wizard.dat: is in none of the places the game looks: the working directory (%s),"
                 " %s and %s" % (here, games, data)),
            ]
            for what, setup, line in cases:
                with self.subTest(what):
                    for name in os.listdir(here):
                        os.remove(os.path.join(here, name))
                    for folder in (games, data):
                        for name in DATA_FILES:
                            path = os.path.join(folder, name)
                            if os.path.lexists(path):
                                os.remove(path)
                            if folder == data:
                                shutil.copy(os.path.join(build_dir(), name), path)
                    setup()
                    with Game(build_dir(), display, command=[os.path.join(games, "wizboard")],
                              cwd=here) as game:
                        result = game.finish()
                    self.assertEqual(result.status, 1, result)
                    self.assertIn("wizboard: %s\n" % line, result.err)


if __name__ == "__main__":
    main()
