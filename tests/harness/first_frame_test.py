"""The first frames of play: board, border, title panel, caption, cursor and figures."""

import os
import re
import unittest

from harness import (COLOUR, Game, VirtualDisplay, build_dir, keep, main, row, starts,
                     wizard_colours)

# The board's corners in the starting view (angle 269, zoom 100, centre 319,174),
# corner k showing board position (0,0), (150,0), (150,150), (0,150).
CORNERS = ((638, 174), (324, 120), (0, 173), (313, 227))


def head_ball():
    """Offsets, height and radius of the figure's ball 0, from the wizard.dat in use."""
    with open(os.path.join(build_dir(), "wizard.dat")) as f:
        numbers = [float(n) for n in re.findall(r"[-+0-9.eE]+", f.read())]
    return numbers[1:5]


def board_point(u, v):
    """Logical screen point of board position (u, v), from the corners."""
    (x0, y0), (x1, y1), (x2, y2) = CORNERS[:3]
    return (x0 - u * (x0 - x1) / 150 - v * (x1 - x2) / 150,
            y0 - u * (y0 - y1) / 150 - v * (y1 - y2) / 150)


def device(point):
    x, y = point
    return int(x), row(int(y))


def edge_y(a, b, x):
    (xa, ya), (xb, yb) = CORNERS[a], CORNERS[b]
    return ya + (yb - ya) * (x - xa) / (xb - xa)


class FirstFrames(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        display = VirtualDisplay().start()
        cls.addClassCleanup(display.stop)
        game = Game(build_dir(), display).start()
        cls.addClassCleanup(game.stop)
        game.window()
        game.shot_until(lambda s: s.at(190, 25) == COLOUR["LIGHTRED"])
        # Past the opening animation: the main loop redraws the same picture.
        cls.shot = game.settled()
        keep(cls.shot, "first-frame")

    def test_border_runs_round_the_drawing_space(self):
        s = self.shot
        white = COLOUR["WHITE"]
        for y in range(0, 479):
            self.assertEqual((s.colour(0, y), s.colour(639, y)), (white, white), "row %d" % y)
        for x in range(640):
            self.assertEqual((s.colour(x, 0), s.colour(x, 478)), (white, white), "column %d" % x)
        # Logical y 349 is device row 478; the device's last row stays dark.
        self.assertEqual({s.colour(x, 479) for x in range(640)}, {COLOUR["BLACK"]})

    def test_title_panel_with_the_first_wizards_name(self):
        s = self.shot
        bottom = row(30)
        cases = [
            ((150, 20), "LIGHTRED"), ((205, 5), "LIGHTRED"), ((100, bottom - 1), "LIGHTRED"),
            ((210, 20), "WHITE"), ((150, bottom), "WHITE"),
            ((212, 20), "BLACK"), ((150, bottom + 2), "BLACK"),
        ]
        for (x, y), colour in cases:
            self.assertEqual(s.colour(x, y), COLOUR[colour], (x, y))
        name = [s.colour(x, y) for x in range(5, 150) for y in range(1, bottom)]
        self.assertGreater(name.count(COLOUR["WHITE"]), 20, "no name in the panel")

    def test_mode_caption(self):
        s = self.shot
        text = [s.colour(x, y) for x in range(5, 320) for y in range(row(319), 478)]
        self.assertGreater(text.count(COLOUR["WHITE"]), 100, "no caption at (5, 319)")
        self.assertEqual(set(text), {COLOUR["WHITE"], COLOUR["BLACK"]})

    def test_board_fills_its_quadrilateral(self):
        s = self.shot
        # Columns clear of the wizards' figures: above the upper edges and
        # below the lower ones is dark, just inside them is board.
        for x in (100, 240, 400, 540):
            top = edge_y(1, 2, x) if x < 324 else edge_y(0, 1, x)
            bottom = edge_y(2, 3, x) if x < 313 else edge_y(3, 0, x)
            for y, colour in ((top - 6, "BLACK"), (top + 4, "GREEN"),
                              (bottom - 4, "GREEN"), (bottom + 6, "BLACK")):
                self.assertEqual(s.at(x, int(y)), COLOUR[colour], (x, int(y)))
            outline = [s.colour(x, r) for r in range(row(int(top)) - 2, row(int(top)) + 3)]
            self.assertIn(COLOUR["WHITE"], outline, "no outline above (%d, %d)" % (x, top))
        for x, y in ((560, 174), (330, 135), (80, 173), (315, 215)):
            self.assertEqual(s.at(x, y), COLOUR["GREEN"], (x, y))

    def test_cursor_on_the_first_wizard(self):
        # On wizard 0's starting square, whose middle is (u, v): a white
        # square 10 wide outlined in cyan, its figure standing in the middle.
        s = self.shot
        u, v = starts()[0]
        corners = [device(board_point(u + du, v + dv))
                   for du, dv in ((-5, 5), (5, 5), (5, -5), (-5, -5))]
        for x, y in corners:
            near = {s.colour(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            self.assertIn(COLOUR["CYAN"], near, "no outline at corner (%d, %d)" % (x, y))
        centre = board_point(u, v)
        for side in (5, -5):
            x, y = board_point(u + side, v)
            inside = device(((x + centre[0]) / 2, (y + centre[1]) / 2))
            self.assertEqual(s.colour(*inside), COLOUR["WHITE"], inside)
        # The square next to it is plain board.
        self.assertEqual(s.colour(*device(board_point(u, v - 10))), COLOUR["GREEN"])

    def test_figures_stand_on_their_squares(self):
        # Ball 0 of each figure is a filled disc in the wizard's colour, raised
        # by zoom 100 times its height above its ground point.
        dx, dy, height, radius = head_ball()
        reach = int(100 * radius)
        self.assertGreaterEqual(reach, 2, "the figure's first ball is too small to find")
        for wizard, ((u, v), colour) in enumerate(zip(starts(), wizard_colours())):
            x, y = board_point(u + dx, v + dy)
            # The game truncates the ground point before it lifts the ball.
            centre = device((x, int(y) - 100 * height))
            with self.subTest(wizard=wizard):
                # A pixel or two of slack for the float arithmetic of the projection.
                for px, py in ((0, 0), (-reach + 2, 0), (reach - 2, 0)):
                    near = {self.shot.colour(centre[0] + px + ex, centre[1] + py + ey)
                            for ex in (-1, 0, 1) for ey in (-1, 0, 1)}
                    self.assertIn(colour, near, "wizard %d's ball 0 is not at %s" % (wizard, centre))


if __name__ == "__main__":
    main()
