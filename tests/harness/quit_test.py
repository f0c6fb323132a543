"""Escape and the window's close button both end the game normally."""

import unittest

from harness import COLOUR, ESC_LINE, Game, VirtualDisplay, build_dir, main


def playing(shot):
    """The play screen is up: the title panel stands in the top left corner."""
    return shot.at(190, 25) == COLOUR["LIGHTRED"]


def status_screen(shot):
    """The status screen covers the play screen in blue."""
    return all(shot.at(x, y) == COLOUR["BLUE"]
               for x, y in ((20, 20), (600, 60), (320, 200), (600, 330)))


class Quit(unittest.TestCase):

    def setUp(self):
        self.display = VirtualDisplay().start()
        self.addCleanup(self.display.stop)
        self.game = Game(build_dir(), self.display).start()
        self.addCleanup(self.game.stop)
        self.game.window()

    def assertEndedNormally(self):
        result = self.game.finish()
        self.assertEqual(result.status, 0, result)
        self.assertEqual(result.out, ESC_LINE)

    def test_escape_in_the_first_frame(self):
        # Sent as soon as the window exists, so it waits through the opening
        # animation and is the first key the main loop reads.
        self.game.keys("Escape")
        self.assertEndedNormally()

    def test_close_button_in_play(self):
        # Once the picture has settled no frame is sent, so only the look for
        # events can find the request.
        self.game.shot_until(playing)
        self.game.settled()
        self.game.close_button()
        self.assertEndedNormally()

    def test_close_button_on_the_status_screen(self):
        self.game.shot_until(playing)
        self.game.keys("i")
        self.game.shot_until(status_screen)
        self.game.close_button()
        self.assertEndedNormally()


if __name__ == "__main__":
    main()
