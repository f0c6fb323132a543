"""The installed game: each file where a Linux desktop, man and the game look
for it, and the game started from / with no launcher.

The installed game looks for its data in the data folder of the prefix it was
built for, so this installs from a build of its own, configured for a
temporary prefix inside the build folder (installcheck/), and rebuilt
incrementally on later runs.
"""

import gzip
import os
import shutil
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

from harness import ESC_LINE, PALETTE, Game, VirtualDisplay, build_dir, main

APP_ID = "io.github.wizboard"
ICON_SIZES = (32, 64, 128, 256)
# The icon shows the first wizard, in its colour on the board.
FIGURE_RGB = PALETTE[3]

INSTALLED_FILES = {
    "games/wizboard",
    "share/games/wizboard/font.dat",
    "share/games/wizboard/wizard.dat",
    "share/applications/%s.desktop" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/man/man6/wizboard.6.gz",
    "share/doc/wizboard/copyright",
    "share/doc/wizboard/changelog.gz",
} | {"share/icons/hicolor/%dx%d/apps/wizboard.png" % (n, n) for n in ICON_SIZES}

_own = {}


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    raise KeyError(name)


def setUpModule():
    """Configure, build and install the own build into a fresh prefix."""
    build = build_dir()
    root = os.path.join(build, "installcheck")
    own_build, prefix = os.path.join(root, "build"), os.path.join(root, "prefix")
    run = dict(check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    subprocess.run(
        ["cmake", "-S", cache_value(build, "CMAKE_HOME_DIRECTORY"), "-B", own_build,
         "-DCMAKE_INSTALL_PREFIX=" + prefix,
         "-DCMAKE_BUILD_TYPE=" + cache_value(build, "CMAKE_BUILD_TYPE"),
         "-DCMAKE_CXX_COMPILER=" + cache_value(build, "CMAKE_CXX_COMPILER")], **run)
    subprocess.run(["cmake", "--build", own_build, "-j4", "--target",
                    "wizboard", "wizdata", "wizicons", "wizdocs"], **run)
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cmake", "--install", own_build], **run)
    _own.update(build=own_build, prefix=prefix)


def installed(path):
    return os.path.join(_own["prefix"], path)


def tool(name):
    """The path of an outside tool, or a skip naming its Debian package."""
    packages = {"desktop-file-validate": "desktop-file-utils", "appstreamcli": "appstream",
                "man": "man-db", "groff": "groff-base"}
    found = shutil.which(name)
    if not found:
        raise unittest.SkipTest("%s not found: install %s (tools/setup.sh does)"
                                % (name, packages[name]))
    return found


def read_png(path):
    """(width, height, RGBA bytes) of an 8-bit RGBA PNG without filtering."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    at, packed, header = 8, b"", None
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != struct.unpack(">I", data[at + 8 + size:at + 12 + size])[0]:
            raise ValueError("%s: bad CRC in %s" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        at += 12 + size
    width, height, depth, colour_type = header[:4]
    if (depth, colour_type) != (8, 6):
        raise ValueError("%s is not 8-bit RGBA" % path)
    rows = zlib.decompress(packed)
    stride = 1 + 4 * width
    if any(rows[y * stride] != 0 for y in range(height)):
        raise ValueError("%s uses row filters this reader leaves out" % path)
    return width, height, b"".join(rows[y * stride + 1:(y + 1) * stride] for y in range(height))


class Installed(unittest.TestCase):

    def test_every_file_in_its_place_and_no_other(self):
        prefix = _own["prefix"]
        found = {os.path.relpath(os.path.join(folder, name), prefix)
                 for folder, _, names in os.walk(prefix) for name in names}
        self.assertEqual(found, INSTALLED_FILES)
        self.assertTrue(os.access(installed("games/wizboard"), os.X_OK))
        for name in ("font.dat", "wizard.dat"):
            with open(os.path.join(_own["build"], name), "rb") as made, \
                    open(installed("share/games/wizboard/" + name), "rb") as copy:
                self.assertEqual(copy.read(), made.read(), name)

    def test_icons_show_the_figure_on_a_clear_background(self):
        pictures = [(n, read_png(installed("share/icons/hicolor/%dx%d/apps/wizboard.png" % (n, n))))
                    for n in ICON_SIZES]
        for size, (width, height, rgba) in pictures:
            with self.subTest(size=size):
                self.assertEqual((width, height, len(rgba)), (size, size, 4 * size * size))
                pixels = [rgba[i:i + 4] for i in range(0, len(rgba), 4)]
                for corner in (0, size - 1, size * (size - 1), size * size - 1):
                    self.assertEqual(pixels[corner][3], 0, "a corner is not transparent")
                figure = [i for i, p in enumerate(pixels) if tuple(p) == FIGURE_RGB + (255,)]
                self.assertTrue(figure, "no pixel in the wizard's colour")
                # The figure stands upright and fills the icon's height.
                rows = [i // size for i in figure]
                columns = [i % size for i in figure]
                self.assertGreater(max(rows) - min(rows), 0.75 * size)
                self.assertLess(max(columns) - min(columns), max(rows) - min(rows))

    def test_menu_entry_and_metainfo_validate_and_agree(self):
        desktop = installed("share/applications/%s.desktop" % APP_ID)
        metainfo = installed("share/metainfo/%s.metainfo.xml" % APP_ID)
        for command in ([tool("desktop-file-validate"), desktop],
                        [tool("appstreamcli"), "validate", "--no-net", "--pedantic", metainfo]):
            checked = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
            self.assertEqual(checked.returncode, 0, checked)
            self.assertNotIn("W:", checked.stdout + checked.stderr)

        groups = {}
        with open(desktop) as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("["):
                    group = groups.setdefault(line.strip("[]"), {})
                elif "=" in line:
                    group.update([line.split("=", 1)])
        entry = groups["Desktop Entry"]
        # The menu entry is the plain game; hints are its one action.
        self.assertEqual(entry["Exec"], "wizboard")
        self.assertEqual(entry["Actions"], "hints;")
        self.assertEqual(groups["Desktop Action hints"],
                         {"Name": "Play with hints", "Exec": "wizboard --hints"})
        self.assertTrue(os.path.exists(installed(os.path.join("games", entry["Exec"]))))
        self.assertTrue(os.path.exists(installed("share/icons/hicolor/32x32/apps/%s.png" % entry["Icon"])))
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), os.path.basename(desktop))
        self.assertEqual(component.findtext("provides/binary"), entry["Exec"])

    def test_man_page_renders_cleanly(self):
        page = installed("share/man/man6/wizboard.6.gz")
        with gzip.open(page, "rb") as f:
            source = f.read()
        lint = subprocess.run([tool("groff"), "-ww", "-z", "-man"], input=source, capture_output=True)
        self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        shown = subprocess.run([tool("man"), "-l", page], capture_output=True, text=True,
                               stdin=subprocess.DEVNULL, env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        text = " ".join(shown.stdout.split())
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "RULES", "FILES", "EXIT STATUS"):
            self.assertIn("\n" + heading + "\n", shown.stdout)
        for option in ("--players N", "--computer LIST", "--seed N", "--scale K", "--help", "--version"):
            self.assertIn(option, text)
        # It names the data folder of the prefix the game was built for.
        self.assertIn(installed("share/games/wizboard"), text)

    def test_game_starts_from_root_without_a_launcher(self):
        before = sorted(os.listdir("/"))
        with VirtualDisplay() as display:
            with Game(build_dir(), display, command=[installed("games/wizboard")], cwd="/") as game:
                game.window()
                game.keys("Escape")
                result = game.finish(timeout=30)
        self.assertEqual(result.status, 0, result)
        self.assertIn(ESC_LINE, result.out)
        self.assertEqual(sorted(os.listdir("/")), before, "the game wrote into its starting folder")


if __name__ == "__main__":
    main()
