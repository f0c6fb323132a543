"""Play across machines: several games on 127.0.0.1, each a machine in a
window on a private display of its own, and the build's wiznetpeer as a
machine that breaks the protocol.

Seed 5 with two wizards, the first the computer's, ends in about ten
hand-overs when the second only passes; it is the game of most scenarios here.
"""

import contextlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from harness import COLOUR, ESC_LINE, Game, VirtualDisplay, build_dir, facts, main, wait_until
from play_test import (CAPTIONS, FONT, await_picture, press, shows, status_shown, turn_shown, victory_shown,
                       wizard_names)
from udpproxy import Proxy, free_udp_port

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tone"))
import pulse  # noqa: E402  (a private sound server, from tests/tone)

DIFFERS = re.compile(r"wizboard: this game differs from the host's at turn (\d+)\n")


# WIZ_LINK=slow runs every scenario's joiners through a proxy that holds each
# datagram LINK_DELAY seconds either way, as a host across a country would:
# the window.slow.net.* twins.
SLOW_LINK = os.environ.get("WIZ_LINK") == "slow"
LINK_DELAY = 0.05


_links = {}


def _slow_link(options, display, env):
    """The joiner of options, joined through the delaying proxy: one proxy for
    each host, kept for the scenario, so that a joiner started again joins
    the same address, as a player's would."""
    at = options.index("--join") + 1
    host, port = options[at].rsplit(":", 1)
    if port not in _links:
        _links[port] = Proxy(int(port), delay=LINK_DELAY, drop=0, duplicate=0, jitter=0).__enter__()
    options = options[:at] + ("%s:%d" % (host, _links[port].port),) + options[at + 1:]
    return Game(build_dir(), display=display, env=env, command=[os.path.join(build_dir(), "wizboard"), *options])


def joined_port(port):
    """The port a joiner of the host on port joined: the proxy's, over the slow link."""
    return _links[str(port)].port if str(port) in _links else port


def wizboard(*options, display, env=None):
    """A machine of the game; a host asks no router (router_test.py does)."""
    if "--host" in options:
        options += ("--no-router",)
    if SLOW_LINK and "--join" in options and options[options.index("--join") + 1].startswith("127.0.0.1:"):
        return _slow_link(options, display, env)
    return Game(build_dir(), display=display, env=env,
                command=[os.path.join(build_dir(), "wizboard"), *options])


def notice_shown(shot, text):
    """Whether the line about the other machines shows text."""
    x, y = facts()["notice_at"]
    return shows(shot, [(text, x, y)], COLOUR["YELLOW"])


def version():
    return facts()["net_version"]


OWN_AT = (5, 32)                 # where "You play Kib" shows, under the name panel
OWN_ROWS = range(OWN_AT[1] * 480 // 350, (OWN_AT[1] + 22) * 480 // 350 + 1)


def shared_row(y):
    """Whether a window row shows the same on every machine: not the rows
    that say which wizard is played here (under the name panel, and the
    notice's at the start), which differ."""
    # The notice's rows, which may say which wizards are played here, in as
    # many rows as the window breaks it into.
    notice_y = facts()["notice_at"][1]
    step = facts()["notice_step"]
    notice_rows = range((notice_y - 2 * step) * 480 // 350, (notice_y + step) * 480 // 350)
    return y not in OWN_ROWS and y not in notice_rows


def window_pixels(shot):
    """The window's picture alone, for comparing two machines' windows: its
    shared rows."""
    (x0, y0), width = shot.origin, shot.width
    return b"".join(bytes(shot.data[3 * ((y0 + y) * width + x0):3 * ((y0 + y) * width + x0 + 640)])
                    for y in range(480) if shared_row(y))


def own_shown(shot, name):
    """Whether the line under the name panel says this machine plays name."""
    return shows(shot, [("You play " + name, *OWN_AT)], COLOUR["YELLOW"], ground=COLOUR["BLACK"])


def no_own_line(shot):
    return all(shot.colour(x, y) != COLOUR["YELLOW"] for y in OWN_ROWS for x in range(0, 300))


def notice_rows(text):
    """A notice broken as the window breaks it: as many words on each row as
    fit the page, the last row the notice's own."""
    room = 640 - 2 * facts()["notice_at"][0]
    rows, row = [], ""
    for word in text.split(" "):
        longer = (row + " " + word) if row else word
        x0, _, x1, _ = FONT.box(longer, 0, 0)
        if row and x1 - x0 > room:
            rows.append(row)
            row = word
        else:
            row = longer
    return rows + [row]


def notice_rows_shown(shot, text):
    """Whether the notice shows text in its rows, on their black strips."""
    rows = notice_rows(text)
    if len(rows) == 1:
        return notice_shown(shot, text)
    x, y = facts()["notice_at"]
    step = facts()["notice_step"]
    pieces = [(row, x, y - (len(rows) - 1 - k) * step) for k, row in enumerate(rows)]
    return shows(shot, pieces, COLOUR["YELLOW"], ground=COLOUR["BLACK"])


def rows_over_notice_shown(shot, rows):
    """Whether the rows just over the notice show these lines, on black."""
    x, y = facts()["notice_at"]
    step = facts()["notice_step"]
    pieces = [(text, x, y - (len(rows) - k) * step) for k, text in enumerate(rows)]
    return shows(shot, pieces, COLOUR["YELLOW"], ground=COLOUR["BLACK"])


def local_addresses():
    """This machine's IPv4 addresses of interfaces that are up, the loopback last."""
    import fcntl
    import struct
    found, loop = [], []
    for _, name in socket.if_nameindex():
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
            packed = struct.pack("256s", name.encode()[:15])
            try:
                flags = struct.unpack("H", fcntl.ioctl(sock.fileno(), 0x8913, packed)[16:18])[0]  # SIOCGIFFLAGS
                address = socket.inet_ntoa(fcntl.ioctl(sock.fileno(), 0x8915, packed)[20:24])  # SIOCGIFADDR
            except OSError:
                continue
        if flags & 1:           # IFF_UP
            (loop if flags & 8 else found).append(address)  # IFF_LOOPBACK
    return found + loop


def split_row(text):
    """The host's line broken as its rows are: after a colon where the row
    fits, else at the last space that fits."""
    room = 640 - 2 * facts()["notice_at"][0]
    width = lambda t: FONT.box(t, 0, 0)[2] - FONT.box(t, 0, 0)[0]
    rows = []
    while text:
        text = text.lstrip(" ")
        take = len(text)
        if width(text) > room:
            colon = space = 0
            for i in range(1, take):
                if width(text[:i]) > room:
                    break
                if text[i] == " ":
                    space = i
                    colon = i if text[i - 1] == ":" else colon
            take = colon or space
        rows.append(text[:take])
        text = text[take:]
    return rows


def counted(shot, seconds):
    """Whether the footer counts the turn's last seconds down at this one."""
    text = "Turn ends in %d" % seconds
    x0, _, x1, _ = FONT.box(text, 0, 0)
    return shows(shot, [(text, 639 - 5 - (x1 - x0), 319)], COLOUR["LIGHTCYAN"])


LOST_NOTICE = "The host has ended the game or was lost. A key closes the window."
UNREACHED = ("the host cannot be reached: check the address, the port and that the host is running")
UNREACHED_NOTICE = ("The host cannot be reached: check the address, the port and that the host is running. "
                    "A key closes the window.")


def ended_by_its_host(test, joiner, line, shown):
    """The joiner said line at once and keeps the notice until a key, then ends with status 1."""
    await_picture(joiner, lambda s: notice_rows_shown(s, shown), "the notice of the host's end", timeout=30)
    test.assertTrue(joiner.said().endswith("wizboard: %s\n" % line), joiner.said())
    time.sleep(1)
    test.assertTrue(joiner.running())
    joiner.keys("space", pause=0)
    result = joiner.finish(timeout=10)
    test.assertEqual(result.status, 1)
    test.assertTrue(result.err.endswith("wizboard: %s\n" % line), result.err)


def beside(game, first):
    """game's window, on the display where first has its own, moved to the
    right of it."""
    def find():
        if not game.running():
            raise RuntimeError("the game ended before showing its window: %r" % (game.finish(),))
        ids = [w for w in game._windows() if w != first.wid]
        return ids[0] if ids else None
    game.wid = wait_until(find, 10, "the second window")
    game._xdotool("windowmove", "--sync", game.wid, 650, 0)
    return game.wid


def focus(game):
    game._xdotool("windowfocus", "--sync", game.wid)


def handed_over(record, turns):
    """Whether the record holds the hand-over after `turns` turns."""
    try:
        with open(record) as f:
            return any(l.startswith("turn %d " % turns) for l in f.read().split("\n"))
    except FileNotFoundError:
        return False


def same_records(paths):
    """Whether the records hold the same text, each written."""
    texts = []
    for path in paths:
        try:
            with open(path) as f:
                texts.append(f.read())
        except FileNotFoundError:
            return False
    return all(t == texts[0] and t for t in texts)


def walk_shown(shot):
    return shows(shot, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"])


def netpeer(*steps, timeout=30):
    """wiznetpeer run to its end: (status, what it printed)."""
    run = subprocess.run([os.path.join(build_dir(), "wiznetpeer"), *map(str, steps)],
                         capture_output=True, text=True, timeout=timeout)
    return run.returncode, run.stdout


def own_turn(game, wizard):
    """Whether the game's picture shows the turn of the wizard it plays."""
    try:
        shot = game.shot()
    except RuntimeError:        # its window has just gone
        return False
    return turn_shown(shot) == wizard and not victory_shown(shot)


def pass_until(over, plays, timeout=180):
    """Tab typed into each game of `plays` (a game and the wizard it plays)
    while its picture shows that wizard's turn, which passes the turn, until
    over() holds. Only then: a Tab at another moment could land on a victory
    screen come since the last look, and a key ends that."""
    end = time.monotonic() + timeout
    while not over():
        if time.monotonic() > end:
            raise AssertionError("the game did not end within %ds" % timeout)
        for g, wizard in plays.items():
            if g.running() and own_turn(g, wizard):
                g.keys("Tab", pause=0)
        time.sleep(0.5)


class TwoMachines(unittest.TestCase):

    def test_a_key_on_one_moves_the_wizard_on_both(self):
        # Both windows side by side on one display; a key goes to the one
        # that has the focus.
        port = free_udp_port()
        with VirtualDisplay(width=1300, height=500) as xd, \
                wizboard("--players", "2", "--remote", "2", "--seed", "3",
                         "--host", "127.0.0.1:%d" % port, display=xd) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"),
                          "the host's waiting board")
            with wizboard("--join", "127.0.0.1:%d" % port, display=xd) as joiner:
                beside(joiner, host)
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0 and not notice_shown(
                        s, "Waiting for Kib's player"), "the game's start")
                # Orrin is the host's: its Tab passes the turn on both, and
                # the joiner's own Tab in Orrin's turn goes nowhere.
                focus(joiner)
                joiner.keys("Tab", pause=0.3)
                self.assertEqual(turn_shown(host.settled()), 0)
                focus(host)
                press(host, "Tab")
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 1, "Kib's turn")
                # Kib is the joiner's: the host's keys cannot move it.
                before = host.settled()
                host.keys("s", "Tab", pause=0.3)
                self.assertEqual(window_pixels(host.settled()), window_pixels(before))

                focus(joiner)
                press(joiner, "s")
                for g in (host, joiner):
                    await_picture(g, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                                  "Kib's walk")
                walked = window_pixels(joiner.settled())
                press(joiner, "w")
                moved = joiner.settled()
                self.assertNotEqual(window_pixels(moved), walked)
                await_picture(host, lambda s: window_pixels(s) == window_pixels(moved),
                              "the joiner's picture on the host", timeout=10)

                joiner.keys("Escape")
                self.assertEqual(joiner.finish(), (0, ESC_LINE, joiner.finish().err))
            await_picture(host, lambda s: notice_shown(s, "Kib's player left: the computer plays Kib"),
                          "the line about the joiner's going", timeout=15)
            focus(host)
            host.keys("Escape")
            result = host.finish()
            self.assertEqual(result.status, 0)
            self.assertNotIn("dropped", result.err)

    def test_each_machine_says_who_it_plays_and_a_host_says_where_it_is(self):
        # Orrin is the host's player's, Kib the joiner's.
        names = wizard_names()
        port = free_udp_port()
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "2", "--remote", "2", "--seed", "3",
                         "--host", "127.0.0.1:%d" % port, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player") and rows_over_notice_shown(
                s, ["On this network: --join 127.0.0.1:%d" % port]), "the host's address on its waiting board")
            with wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
                joiner.window()
                await_picture(joiner, lambda s: notice_shown(s, "You play Kib"), "the joiner's wizard at the start")
                shot = await_picture(host, lambda s: notice_shown(s, "You play " + names[0]),
                                     "the host's wizard at the start")
                self.assertTrue(own_shown(shot, names[0]), "the host's own turn says so")
                self.assertTrue(no_own_line(joiner.settled()), "not the joiner's turn")
                press(host, "Tab")
                shot = await_picture(joiner, lambda s: turn_shown(s) == 1 and own_shown(s, "Kib"),
                                     "Kib's turn on the joiner")
                await_picture(host, lambda s: turn_shown(s) == 1, "Kib's turn on the host")
                self.assertTrue(no_own_line(host.settled()), "Kib is not the host's")
                os.killpg(host.proc.pid, signal.SIGKILL)
                ended_by_its_host(self, joiner, "the host was lost", LOST_NOTICE)

    def test_a_host_on_every_address_shows_each_of_them(self):
        port = free_udp_port()
        mine = local_addresses()
        line = "On this network: --join " + " or ".join("%s:%d" % (a, port) for a in mine)
        rows = split_row(line)
        with VirtualDisplay() as xh, wizboard("--players", "2", "--remote", "2", "--seed", "3",
                                               "--host", str(port), display=xh) as host:
            host.window()
            await_picture(host, lambda s: rows_over_notice_shown(s, rows), "every address on the waiting board: %r"
                          % rows)
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_quick_keys_over_a_slow_link_are_each_played(self):
        # 200 ms each way: the walk's S is on its way while the steps are
        # typed, and each is sent once the move before it has come back.
        # Kib's first walk is the same in both records: S, three steps, Tab.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name) for name in ("host.wzr", "joiner.wzr")]
        try:
            port = free_udp_port()
            with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                    wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                             "--host", "127.0.0.1:%d" % port, "--record", records[0], display=xh) as host, \
                    Proxy(port, delay=0.2, drop=0, duplicate=0, jitter=0) as proxy, \
                    wizboard("--join", "127.0.0.1:%d" % proxy.port, "--record", records[1], display=xj) as joiner:
                host.window()
                joiner.window()
                await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn", timeout=60)
                joiner.keys("s", "x", "x", "x", pause=0.08)
                for g in (host, joiner):
                    await_picture(g, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                                  "Kib's walk")
                time.sleep(2)
                walked = window_pixels(joiner.settled())
                await_picture(host, lambda s: window_pixels(s) == walked, "the joiner's walk on the host")
                press(joiner, "Tab")
                for g in (joiner, host):
                    await_picture(g, lambda s: turn_shown(s) == 0, "Orrin's turn")
                # The joiner showed its Tab at once; its record keeps it once
                # the host has played it.
                for path in records:
                    wait_until(lambda: handed_over(path, 2), 15, "the walk's hand-over in " + path)
                for g in (joiner, host):
                    g.keys("Escape")
                    self.assertEqual(g.finish().status, 0)
            walks = []
            for path in records:
                with open(path) as f:
                    lines = f.read().split("\n")
                # Orrin's turn, then its hand-over to Kib: one turn finished.
                begins = [i for i, l in enumerate(lines) if l.startswith("turn 1 ")]
                self.assertTrue(begins, lines)
                at = begins[0] + 1
                end = next(i for i in range(at, len(lines)) if lines[i].startswith("turn "))
                walks.append(lines[at:end])
            self.assertEqual(walks[0], walks[1])
            self.assertEqual([l.split()[0] for l in walks[0]], ["begin", "step", "step", "step", "end"], walks[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_joiners_own_walk_shows_before_the_host_could_answer(self):
        # 200 ms each way, and while Kib's player types S, four steps and Tab
        # the link holds everything: the joiner's window shows the walk, as
        # far as the four moves the host queues; the rest wait for the host's
        # word. Let go, every machine walks all of it and shows the same
        # picture at the hand-over. The time from the S to the joiner's
        # picture is printed beside the round trip of 400 ms it no longer
        # waits for.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name) for name in ("host.wzr", "joiner.wzr")]
        try:
            port = free_udp_port()
            with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                    wizboard("--players", "2", "--remote", "2", "--seed", "5",
                             "--host", "127.0.0.1:%d" % port, "--record", records[0], display=xh) as host, \
                    Proxy(port, delay=0.2, drop=0, duplicate=0, jitter=0) as proxy, \
                    wizboard("--join", "127.0.0.1:%d" % proxy.port, "--record", records[1], display=xj) as joiner:
                host.window()
                joiner.window()
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0, "Orrin's turn", timeout=60)
                press(host, "Tab")
                await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn")
                before = window_pixels(joiner.settled())
                with proxy.held():
                    typed = time.monotonic()
                    press(joiner, "s")
                    await_picture(joiner, walk_shown, "Kib's walk on its own screen")
                    shown = time.monotonic() - typed
                    joiner.keys("a", "a", "x", "x", "Tab", pause=0.08)
                    walked = joiner.settled()
                    self.assertNotEqual(window_pixels(walked), before)
                    self.assertTrue(walk_shown(walked), "the Tab behind the fourth move waits")
                    self.assertTrue(turn_shown(host.shot()) == 1 and not walk_shown(host.shot()),
                                    "the host heard nothing yet")
                print("the joiner's S showed on its own screen %.0f ms after the key; the host's answer "
                      "takes 400 ms and more" % (1000 * shown), file=sys.stderr)
                for g in (joiner, host):
                    await_picture(g, lambda s: turn_shown(s) == 0, "the walk over, Orrin's turn", timeout=15)
                hostpicture = window_pixels(host.settled())
                await_picture(joiner, lambda s: window_pixels(s) == hostpicture, "the host's picture on the joiner")
                wait_until(lambda: same_records(records) and handed_over(records[1], 2), 15, "both records alike")
                for g in (joiner, host):
                    g.keys("Escape")
                    self.assertEqual(g.finish().status, 0)
            kept = [checked(self, record) for record in records]
            self.assertEqual(kept[1], kept[0])
            lines = kept[0].split("\n")
            at = next(i for i, l in enumerate(lines) if l.startswith("turn 1 ")) + 1
            self.assertEqual(lines[at:at + 7], ["begin", "step w", "step w", "step s", "step s", "end",
                                                "turn 2" + lines[at + 6][6:]], kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_walk_shown_while_the_turn_runs_out_is_taken_back(self):
        # Kib's player types S, two steps and Tab in the last seconds of the
        # turn while the link holds everything, so the host passes the turn
        # for want of them. Let go, the joiner takes its walk and its
        # hand-over back and shows the host's picture at the hand-over; the
        # host drops the moves made on the walk that never was, and hears no
        # hash of that hand-over, and both records hold the same game.
        seconds = 12
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name) for name in ("host.wzr", "joiner.wzr")]
        try:
            port = free_udp_port()
            with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                    wizboard("--players", "2", "--remote", "2", "--seed", "3", "--turn-seconds", str(seconds),
                             "--host", "127.0.0.1:%d" % port, "--record", records[0], display=xh) as host, \
                    Proxy(port, delay=0.2, drop=0, duplicate=0, jitter=0) as proxy, \
                    wizboard("--join", "127.0.0.1:%d" % proxy.port, "--record", records[1], display=xj) as joiner:
                host.window()
                joiner.window()
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0, "Orrin's turn", timeout=60)
                press(host, "Tab")
                await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn")
                await_picture(joiner, lambda s: any(counted(s, n) for n in range(1, 4)), "the last seconds",
                              timeout=15)
                with proxy.held():
                    press(joiner, "s")
                    await_picture(joiner, walk_shown, "Kib's walk on its own screen")
                    joiner.keys("x", "x", "Tab", pause=0.08)
                    await_picture(joiner, lambda s: turn_shown(s) == 0, "the walk's hand-over on the joiner")
                    await_picture(host, lambda s: turn_shown(s) == 0, "Kib's turn run out on the host", timeout=15)
                hostpicture = window_pixels(host.settled())
                await_picture(joiner, lambda s: window_pixels(s) == hostpicture,
                              "the host's picture at the hand-over on the joiner", timeout=15)
                wait_until(lambda: same_records(records) and handed_over(records[1], 2), 15, "both records alike")
                for g in (joiner, host):
                    g.keys("Escape")
                    self.assertEqual(g.finish().status, 0)
                self.assertNotIn("dropped", host.finish().err)
            kept = [checked(self, record) for record in records]
            self.assertEqual(kept[1], kept[0])
            moves = [l for l in kept[0].split("\n") if l in ("begin", "pass", "end") or l.startswith("step")]
            self.assertEqual(moves, ["pass", "pass"], kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_turn_not_ended_in_time_passes_on_every_machine(self):
        # Orrin is the host's player's, Kib the joiner's; neither ends a turn.
        # Orrin's passes as Tab would, then Kib's walk ends as Tab would, each
        # counted down in its last seconds on both machines; both records
        # hold the same game and pass --check.
        seconds = 10
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name) for name in ("host.wzr", "joiner.wzr")]
        try:
            port = free_udp_port()
            with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                    wizboard("--players", "2", "--remote", "2", "--seed", "3", "--turn-seconds", str(seconds),
                             "--host", "127.0.0.1:%d" % port, "--record", records[0], display=xh) as host, \
                    wizboard("--join", "127.0.0.1:%d" % port, "--record", records[1], display=xj) as joiner:
                host.window()
                joiner.window()
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0, "Orrin's turn")
                began = time.monotonic()
                for g in (host, joiner):
                    await_picture(g, lambda s: any(counted(s, n) for n in range(1, 8)), "the count-down", timeout=15)
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 1, "Kib's turn", timeout=15)
                self.assertGreater(time.monotonic() - began, seconds - 2)
                press(joiner, "s")
                for g in (host, joiner):
                    await_picture(g, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                                  "Kib's walk")
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0, "the walk ended, Orrin's turn", timeout=15)
                for g in (joiner, host):
                    g.keys("Escape")
                    self.assertEqual(g.finish().status, 0)
            kept = []
            for record in records:
                with open(record) as f:
                    kept.append(f.read())
                check = subprocess.run([os.path.join(build_dir(), "wizboard"), "--check", record],
                                       cwd=build_dir(), capture_output=True, text=True, timeout=60)
                self.assertEqual(check.returncode, 0, check)
            self.assertEqual(kept[1], kept[0])
            moves = [l for l in kept[0].split("\n") if l in ("begin", "pass", "end")]
            self.assertEqual(moves[:3], ["pass", "begin", "end"], kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_the_host_relays_moves_while_its_player_reads_the_status_screen(self):
        port = free_udp_port()
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "2", "--remote", "2", "--seed", "3",
                         "--host", "127.0.0.1:%d" % port, display=xh) as host, \
                wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
            host.window()
            joiner.window()
            for g in (host, joiner):
                await_picture(g, lambda s: turn_shown(s) == 0 and not notice_shown(
                    s, "Waiting for Kib's player"), "the game's start")
            press(host, "Tab")
            await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn")
            # The host's player reads Kib's ratings while Kib's player walks:
            # each move still goes through the host and back.
            press(host, "i")
            await_picture(host, status_shown, "the host's status screen")
            press(joiner, "s")
            await_picture(joiner, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                          "Kib's walk on the joiner")
            press(joiner, "w")
            press(joiner, "Tab")
            await_picture(joiner, lambda s: turn_shown(s) == 0, "Orrin's turn after Kib's walk")
            self.assertTrue(status_shown(host.settled()), "the host's status screen went")
            # Its closing key does nothing else: the host shows the board as
            # the joiner does, the walk and all.
            done = window_pixels(joiner.settled())
            press(host, "l")
            await_picture(host, lambda s: window_pixels(s) == done, "the joiner's picture on the host", timeout=10)
            for g in (joiner, host):
                g.keys("Escape")
                self.assertEqual(g.finish().status, 0)

    def test_a_joiner_killed_in_its_walk_is_played_to_the_end(self):
        port = free_udp_port()
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                         "--host", "127.0.0.1:%d" % port, display=xh) as host, \
                wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
            host.window()
            joiner.window()
            await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn", timeout=60)
            press(joiner, "s")
            await_picture(host, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                          "Kib's walk on the host")
            os.killpg(joiner.proc.pid, signal.SIGKILL)
            # ENet gives up on a silent machine after 10 s.
            await_picture(host, lambda s: notice_shown(s, "Kib's player left: the computer plays Kib"),
                          "the line about the joiner's going", timeout=20)
            await_picture(host, victory_shown, "the victory screen", timeout=120)
            host.keys("Escape")
            result = host.finish()
            self.assertEqual(result.status, 0)
            self.assertIn(ESC_LINE, result.out)

    def test_a_late_joiner_is_refused_and_a_lost_host_ends_the_joiner(self):
        port = free_udp_port()
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "3", "--remote", "2", "--seed", "5",
                         "--host", "127.0.0.1:%d" % port, display=xh) as host, \
                wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
            host.window()
            joiner.window()
            await_picture(joiner, lambda s: turn_shown(s) == 0, "the game's start")
            # Kib has its player: another joiner finds no room.
            with VirtualDisplay() as xl, wizboard("--join", "127.0.0.1:%d" % port, display=xl) as late:
                result = late.finish(timeout=20)
                self.assertEqual(result.status, 1)
                self.assertTrue(result.err.endswith("wizboard: the game has a player for every wizard already\n"),
                                result.err)
            self.assertIn("refused: every wizard has its player", host._read(host._err))
            os.killpg(host.proc.pid, signal.SIGKILL)
            ended_by_its_host(self, joiner, "the host was lost", LOST_NOTICE)

    def test_a_host_that_never_answers_is_given_up_after_the_time_out(self):
        with VirtualDisplay() as xj, wizboard("--join", "127.0.0.1:%d" % free_udp_port(), display=xj) as joiner:
            joiner.window()
            started = time.monotonic()
            await_picture(joiner, lambda s: shows(s, [("Joining the game . . .", 5, 5)], COLOUR["WHITE"]),
                          "the joining page")
            ended_by_its_host(self, joiner, UNREACHED, UNREACHED_NOTICE)
            self.assertGreater(time.monotonic() - started, 5)

    def test_a_state_changed_on_one_machine_is_reported_at_its_turn(self):
        # Three wizards, so that the first fight, after which the joiner's
        # dice part unseen, cannot end the game, which would leave the dice
        # out of the hash. Only the hash can tell: the game plays on alike.
        # The host decides: the joiner out of step ends, naming the turn, and
        # the host plays on with the computer in its place.
        port = free_udp_port()
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "3", "--computer", "1,3", "--remote", "2", "--seed", "5",
                         "--host", "127.0.0.1:%d" % port, display=xh) as host, \
                Game(build_dir(), display=xj,
                     command=[os.path.join(build_dir(), "skewed", "wizboard"), "--join", "127.0.0.1:%d" % port]) as joiner:
            host.window()
            joiner.window()
            pass_until(lambda: not joiner.running(), {joiner: 1})
            result = joiner.finish()
            self.assertEqual(result.status, 1, result)
            found = DIFFERS.search(result.err)
            self.assertIsNotNone(found, result.err)
            turn = int(found.group(1))
            # The set-up's turn matched: the dice part at the first fight.
            self.assertGreaterEqual(turn, 1)
            await_picture(host, lambda s: notice_shown(s, "Kib's player left: the computer plays Kib"),
                          "the line about the joiner's going")
            self.assertIn("dropped: its game differs from the host's at turn %d\n" % turn, host._read(host._err))
            self.assertTrue(host.running())
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_fresh_accounts_with_a_sound_server_play_alike_to_the_end(self):
        # Both machines as fresh accounts whose sound reaches a running
        # PulseAudio server, whose client draws from the C library's
        # generator beside the set-up: the hashes agree at every hand-over.
        if pulse.missing_tools():
            self.skipTest("no " + ", no ".join(pulse.missing_tools()))
        port = free_udp_port()
        with tempfile.TemporaryDirectory(prefix="wizaccount-") as folder, pulse.Server(folder, fresh=True):
            with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                    Game(build_dir(), display=xh, account=folder,
                         command=[os.path.join(build_dir(), "wizboard"), "--players", "3", "--computer", "1,3",
                                  "--remote", "2", "--seed", "5", "--host", "127.0.0.1:%d" % port]) as host, \
                    Game(build_dir(), display=xj, account=folder,
                         command=[os.path.join(build_dir(), "wizboard"), "--join", "127.0.0.1:%d" % port]) as joiner:
                host.window()
                joiner.window()
                pass_until(lambda: not (joiner.running() and host.running())
                           or (victory_shown(host.shot()) and victory_shown(joiner.shot())), {joiner: 1})
                for name, g in (("host", host), ("joiner", joiner)):
                    g.keys("Escape")
                    result = g.finish()
                    self.assertEqual(result.status, 0, (name, result))
                    self.assertNotIn("differs", result.err, name)


class Resumed(unittest.TestCase):

    def test_a_lost_host_resumes_its_record_and_the_player_joins_again(self):
        # Orrin is the host's computer's, Kib the joiner's, who passes. The
        # host is killed a few turns in; it goes on with its record, keeping
        # Kib's seat for its player: a machine of another account is
        # refused, the joiner joins again, and the game ends. The joiner's
        # second record holds the whole game, the moves before the loss
        # included, and is the host's.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        kept, again = os.path.join(folder, "host.wzr"), os.path.join(folder, "joiner.wzr")
        host_account = {"XDG_STATE_HOME": os.path.join(folder, "host-state")}
        joiner_account = {"XDG_STATE_HOME": os.path.join(folder, "joiner-state")}
        try:
            port = free_udp_port()
            at = "127.0.0.1:%d" % port
            with VirtualDisplay() as xh, VirtualDisplay() as xj:
                with wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                              "--host", at, "--record", kept, display=xh, env=host_account) as host, \
                        wizboard("--join", at, display=xj, env=joiner_account) as joiner:
                    host.window()
                    joiner.window()
                    # Kib passes twice; Orrin's third turn is under way.
                    for _ in range(2):
                        await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn")
                        press(joiner, "Tab")
                    os.killpg(host.proc.pid, signal.SIGKILL)
                    ended_by_its_host(self, joiner, "the host was lost", LOST_NOTICE)
                with wizboard("--resume", kept, "--host", at, "--remote", "2", display=xh, env=host_account) as host:
                    host.window()
                    await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"),
                                  "the resumed host's waiting board")
                    with wizboard("--join", at, display=xj) as stranger:
                        stranger.window()
                        refused_seat(self, stranger, KEPT_LINE, KEPT_NOTICE)
                    with wizboard("--join", at, "--record", again, display=xj, env=joiner_account) as joiner:
                        joiner.window()
                        pass_until(lambda: victory_shown(host.shot()), {joiner: 1})
                        await_picture(joiner, victory_shown, "the victory screen on the joiner", timeout=30)
                        for g in (joiner, host):
                            g.keys("Escape")
                            self.assertEqual(g.finish().status, 0)
            one_record(self, [kept, again])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class ThreeMachines(unittest.TestCase):

    def test_computers_and_persons_play_to_the_victory_screen(self):
        # The host plays Orrin and Quill by the computer, the joiners Kib and
        # Odo Fustwick, in the order they join, and pass their turns. Each
        # machine keeps its own record of the game, and they are one record.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name + ".wzr") for name in ("host", "kib", "odo")]
        try:
            with VirtualDisplay() as xh, VirtualDisplay() as x1, VirtualDisplay() as x2, \
                    wizboard("--players", "4", "--computer", "1,3", "--remote", "2,4", "--seed", "5",
                             "--host", at, "--record", records[0], display=xh) as host:
                host.window()
                with wizboard("--join", at, "--record", records[1], display=x1) as kib:
                    kib.window()
                    await_picture(kib, lambda s: notice_shown(s, "Waiting for Odo Fustwick's player"),
                                  "the wait for the second joiner")
                    with wizboard("--join", at, "--record", records[2], display=x2) as odo:
                        odo.window()
                        self.play_to_victory(host, kib, odo)
            kept = []
            for record in records:
                with open(record) as f:
                    kept.append(f.read())
                check = subprocess.run([os.path.join(build_dir(), "wizboard"), "--check", record],
                                       cwd=build_dir(), capture_output=True, text=True, timeout=60)
                self.assertEqual(check.returncode, 0, check)
                self.assertIn("every state matches", check.stdout)
            self.assertEqual(kept[1], kept[0])
            self.assertEqual(kept[2], kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def play_to_victory(self, host, *joiners):
        # Kib and Odo pass their turns until the host's victory screen shows;
        # the joiners, never ahead of the host, follow without another move.
        pass_until(lambda: victory_shown(host.shot()), dict(zip(joiners, (1, 3))), timeout=240)
        machines = (host, *joiners)
        for g in joiners:
            await_picture(g, victory_shown, "the victory screen on every machine", timeout=30)
        for g in machines:
            g.keys("Escape")
            result = g.finish()
            self.assertEqual(result.status, 0, result)
            self.assertIn(ESC_LINE, result.out)


def one_record(test, records):
    """Every machine's record is one record, and each passes --check."""
    kept = []
    for record in records:
        with open(record) as f:
            kept.append(f.read())
        check = subprocess.run([os.path.join(build_dir(), "wizboard"), "--check", record],
                               cwd=build_dir(), capture_output=True, text=True, timeout=60)
        test.assertEqual(check.returncode, 0, (record, check))
        test.assertIn("every state matches", check.stdout)
    for record, text in zip(records[1:], kept[1:]):
        test.assertEqual(text, kept[0], record)


def refused_seat(test, game, line, shown):
    """The joiner found no seat: the notice until a key, the line, status 1."""
    await_picture(game, lambda s: notice_rows_shown(s, shown), "the refusal's notice", timeout=30)
    game.keys("space", pause=0)
    result = game.finish(timeout=10)
    test.assertEqual(result.status, 1, result)
    test.assertTrue(result.err.endswith("wizboard: %s\n" % line), result.err)


KEPT_LINE = "no seat is free: kept for their players: Kib"
KEPT_NOTICE = "No seat is free: kept for their players: Kib. A key closes the window."


class BackAfterADrop(unittest.TestCase):

    def test_a_joiner_killed_in_its_walk_comes_back_and_plays_its_wizard_again(self):
        # Orrin is the host's computer's, Kib and Quill the joiners'. Kib's
        # machine is killed in its walk and started again at once with the
        # same command from the same account: the computer ends the walk,
        # and from the next hand-over Kib is its player's again, every other
        # machine saying so. The game ends with one record on every machine.
        self.come_back(None)

    def test_a_joiner_comes_back_through_a_slow_link(self):
        # The same, the joiners through a link of 100 ms that reorders and
        # duplicates.
        self.come_back(dict(delay=0.1, drop=0.0, duplicate=0.05, jitter=0.05))

    def come_back(self, link):
        port = free_udp_port()
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name + ".wzr") for name in ("host", "kib", "quill")]
        kib_account = {"XDG_STATE_HOME": os.path.join(folder, "kib-state")}
        try:
            with VirtualDisplay() as xh, VirtualDisplay() as xk, VirtualDisplay() as xq, \
                    contextlib.ExitStack() as games:
                host = games.enter_context(
                    wizboard("--players", "3", "--computer", "1", "--remote", "2,3", "--seed", "5",
                             "--host", "127.0.0.1:%d" % port, "--record", records[0], display=xh))
                at = "127.0.0.1:%d" % (games.enter_context(Proxy(port, **link)).port if link else port)
                host.window()
                kib = games.enter_context(wizboard("--join", at, "--record", records[1], display=xk,
                                                   env=kib_account))
                kib.window()
                await_picture(kib, lambda s: notice_shown(s, "Waiting for Quill's player"), "the wait for Quill's")
                quill = games.enter_context(wizboard("--join", at, "--record", records[2], display=xq))
                quill.window()
                await_picture(kib, lambda s: turn_shown(s) == 1, "Kib's turn", timeout=60)
                press(kib, "s")
                await_picture(host, lambda s: shows(s, [(CAPTIONS["walk"], 5, 319)], COLOUR["WHITE"]),
                              "Kib's walk on the host")
                os.killpg(kib.proc.pid, signal.SIGKILL)
                kib.finish()
                kib = games.enter_context(wizboard("--join", at, "--record", records[1], display=xk,
                                                   env=kib_account))
                kib.window()
                for g in (host, quill):
                    await_picture(g, lambda s: notice_shown(s, "Kib's player is back"),
                                  "the line about Kib's player on every other machine", timeout=30)
                await_picture(kib, lambda s: notice_shown(s, "You play Kib again"), "the returner's line")
                self.assertIn("dropped: its player is back on another connection", host.said())
                # Kib's next turn, after Quill's and Orrin's, is its player's:
                # its own line shows, and its Tab passes it.
                await_picture(quill, lambda s: turn_shown(s) == 2, "Quill's turn")
                press(quill, "Tab")
                await_picture(kib, lambda s: turn_shown(s) == 1 and own_shown(s, "Kib"), "Kib's next turn",
                              timeout=60)
                press(kib, "Tab")
                await_picture(host, lambda s: turn_shown(s) == 2, "Quill's turn after Kib's pass")
                pass_until(lambda: victory_shown(host.shot()), {kib: 1, quill: 2}, timeout=240)
                for g in (kib, quill):
                    await_picture(g, victory_shown, "the victory screen on every machine", timeout=30)
                for g in (host, kib, quill):
                    g.keys("Escape")
                    result = g.finish()
                    self.assertEqual(result.status, 0, result)
                    self.assertNotIn("differs", result.err)
            one_record(self, records)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_seat_kept_for_its_player_refuses_a_stranger_unless_the_host_lets_strangers_in(self):
        # Kib's player leaves. A machine of another account, a peer with a
        # forged secret and one with none find no seat; a peer with Kib's
        # secret is let in. A host started with --let-strangers-in gives
        # the seat to the stranger, whose state folder cannot be made (a
        # file stands there): it says so and plays on. The player who left
        # then finds the game full.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        account = {"XDG_STATE_HOME": os.path.join(folder, "state")}
        try:
            for strangers in (False, True):
                with self.subTest(strangers=strangers):
                    port = free_udp_port()
                    at = "127.0.0.1:%d" % port
                    with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                            wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                                     "--host", at, *(["--let-strangers-in"] if strangers else []),
                                     display=xh) as host:
                        host.window()
                        with wizboard("--join", at, display=xj, env=account) as joiner:
                            joiner.window()
                            await_picture(joiner, lambda s: notice_shown(s, "You play Kib"),
                                          "the game's start")
                            joiner.keys("Escape")
                            self.assertEqual(joiner.finish().status, 0)
                        await_picture(host, lambda s: notice_shown(s, "Kib's player left: the computer plays Kib"),
                                      "the line about Kib's player's going")
                        with open(os.path.join(folder, "state", "wizboard", "join-127.0.0.1-%d" % joined_port(port))) as f:
                            secret = f.read().split()[-1]
                        if not strangers:
                            with wizboard("--join", at, display=xj) as stranger:
                                stranger.window()
                                refused_seat(self, stranger, KEPT_LINE, KEPT_NOTICE)
                            forged = ("%032x" % (int(secret, 16) ^ 1), "0" * 32)
                            for hello in forged:
                                status, said = netpeer("join", at, "sealed", version(), hello, "untillost", 10000)
                                self.assertEqual(status, 0, said)
                                self.assertEqual(re.findall(r"^message (\d+)", said, re.M), [str(facts()["taken_kind"])], said)
                                self.assertIn("standins=2 ", said, "Kib named as kept")
                            self.assertIn("refused: the free wizards are kept for their players", host.said())
                            status, said = netpeer("join", at, "sealed", version(), secret, "wait", 1500)
                            self.assertEqual(status, 0, said)
                            self.assertRegex(said, r"message 3 .* wizard=1 .*standins=2 secret=%s" % secret,
                                             "Kib's seat, its secret as it was, the computer playing it for now")
                        else:
                            blocked = os.path.join(folder, "a-file")
                            with open(blocked, "w") as f:
                                f.write("not a folder")
                            with wizboard("--join", at, display=xj, env={"XDG_STATE_HOME": blocked}) as stranger:
                                stranger.window()
                                await_picture(host, lambda s: notice_shown(s, "Kib's player is back"),
                                              "the stranger in Kib's seat")
                                await_picture(stranger, lambda s: turn_shown(s) == 1 and own_shown(s, "Kib"),
                                              "Kib's turn, the stranger's")
                                self.assertIn("wizboard: the seat's secret is not kept: %s/wizboard/join-127.0.0.1-%d "
                                              "cannot be written (Not a directory)\n" % (blocked, joined_port(port)),
                                              stranger.said())
                                with VirtualDisplay() as xl, \
                                        wizboard("--join", at, display=xl, env=account) as former:
                                    result = former.finish(timeout=30)
                                    self.assertEqual(result.status, 1)
                                    self.assertTrue(result.err.endswith(
                                        "wizboard: the game has a player for every wizard already\n"), result.err)
                                stranger.keys("Escape")
                                self.assertEqual(stranger.finish().status, 0)
                        self.assertTrue(host.running())
                        host.keys("Escape")
                        self.assertEqual(host.finish().status, 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class BadNetwork(unittest.TestCase):

    def test_the_same_game_through_delay_loss_duplicates_and_reordering(self):
        # The same game twice, the joiner passing every turn: straight, and
        # through a proxy that delays by 200 ms, drops 10 %, duplicates and
        # reorders. Every machine's record of both is the same.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        try:
            kept = [self.game(folder, "straight", None)]
            kept.append(self.game(folder, "bad", dict(delay=0.2, drop=0.1, duplicate=0.05, jitter=0.1)))
            for record in kept[1:]:
                self.assertEqual(record, kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def game(self, folder, name, bad):
        port = free_udp_port()
        records = [os.path.join(folder, "%s-%s.wzr" % (name, who)) for who in ("host", "joiner")]
        with contextlib.ExitStack() as stack:
            xh, xj = stack.enter_context(VirtualDisplay()), stack.enter_context(VirtualDisplay())
            host = stack.enter_context(wizboard("--players", "2", "--computer", "1", "--remote", "2",
                                                "--seed", "5", "--host", "127.0.0.1:%d" % port,
                                                "--record", records[0], display=xh))
            joined = port
            if bad:
                proxy = stack.enter_context(Proxy(port, **bad))
                joined = proxy.port
            joiner = stack.enter_context(wizboard("--join", "127.0.0.1:%d" % joined,
                                                  "--record", records[1], display=xj))
            host.window()
            joiner.window()
            # The joiner is never ahead of the host: once the host's victory
            # screen shows, the joiner's follows without another Tab.
            pass_until(lambda: victory_shown(host.shot()), {joiner: 1})
            await_picture(joiner, victory_shown, "the victory screen on the joiner", timeout=30)
            for g in (joiner, host):
                g.keys("Escape")
                result = g.finish()
                self.assertEqual(result.status, 0, result)
                self.assertNotIn("differs", result.err)
            if bad:
                self.assertGreater(proxy.counts["dropped"], 0)
                self.assertGreater(proxy.counts["duplicated"], 0)
        kept = []
        for record in records:
            with open(record) as f:
                kept.append(f.read())
        self.assertEqual(kept[1], kept[0])
        self.assertIn("won", kept[0])
        return kept[0]


class HarshNetwork(unittest.TestCase):

    def test_five_games_through_a_harsh_link_reach_the_victory_screen_alike(self):
        # 30 % of the datagrams lost each way, 20 % sent twice, up to 0.2 s
        # of jitter: no machine is lost, and every game ends alike.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        try:
            kept = [BadNetwork.game(self, folder, "harsh%d" % g,
                                    dict(delay=0.0, drop=0.3, duplicate=0.2, jitter=0.2, seed=g))
                    for g in range(5)]
            for record in kept[1:]:
                self.assertEqual(record, kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class LateJoiners(unittest.TestCase):

    def test_a_late_joiner_through_a_lossy_link_hears_only_that_the_game_is_full(self):
        # A machine that has not said hello hears nothing of the game that
        # has started meanwhile; its hello then finds every wizard played.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, VirtualDisplay() as xl, \
                wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                         "--host", at, display=xh) as host, \
                Proxy(port, delay=0.05, drop=0.3, duplicate=0.2, jitter=0.2) as proxy:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            late = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", "127.0.0.1:%d" % proxy.port,
                                     "wait", "4000", "hello", str(version()), "untillost", "20000"],
                                    stdout=subprocess.PIPE, text=True)
            kib = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", at, "wait", "500",
                                    "hello", str(version()), "wait", "30000"], stdout=subprocess.DEVNULL)
            try:
                said = late.communicate(timeout=60)[0]
                self.assertEqual(late.returncode, 0, said)
                heard = re.findall(r"^message (\d+)", said, re.M)
                self.assertEqual(heard, ["11"], said)
                with wizboard("--join", "127.0.0.1:%d" % proxy.port, display=xl) as joiner:
                    result = joiner.finish(timeout=60)
                    self.assertEqual(result.status, 1)
                    self.assertTrue(result.err.endswith(
                        "wizboard: the game has a player for every wizard already\n"), result.err)
            finally:
                kib.kill()
                kib.wait()
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_resumed_game_longer_than_the_log_is_joined_and_caught_up(self):
        # A thousand turns of eight wizards: more entries than the log's ring
        # holds. The joiner gets every move, shows the host's board and keeps
        # the host's record; so does a watcher, whose catch-up, far more
        # messages than the bound on a watcher's backlog, does not count
        # against it.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        kept, again = os.path.join(folder, "long.wzr"), os.path.join(folder, "joiner.wzr")
        seen = os.path.join(folder, "watcher.wzr")
        try:
            made = subprocess.run([os.path.join(build_dir(), "tests", "wizplayrecord"), "1000", "--record", kept,
                                   "--players", "8", "--seed", "7"], cwd=build_dir(), capture_output=True,
                                  text=True, timeout=120)
            self.assertEqual(made.returncode, 0, made)
            with open(kept) as f:
                record = f.read()
            self.assertGreater(record.count("\n"), facts()["played_ring"])
            port = free_udp_port()
            at = "127.0.0.1:%d" % port
            with VirtualDisplay() as xh, VirtualDisplay() as xj, VirtualDisplay() as xw, \
                    wizboard("--resume", kept, "--host", at, "--remote", "2", display=xh) as host:
                host.window()
                await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"),
                              "the resumed host's waiting board")
                with wizboard("--join", at, "--record", again, display=xj) as joiner, \
                        wizboard("--join", at, "--watch", "--record", seen, display=xw) as watcher:
                    joiner.window()
                    watcher.window()
                    await_picture(host, lambda s: not notice_shown(s, "Waiting for Kib's player"), "the game on")
                    board = window_pixels(host.settled())
                    for g in (joiner, watcher):
                        await_picture(g, lambda s: window_pixels(s) == board, "the host's board", timeout=30)
                    self.assertNotIn("dropped", host._read(host._err))
                    for g in (watcher, joiner, host):
                        g.keys("Escape")
                        self.assertEqual(g.finish().status, 0)
            for path in (again, seen):
                with open(path) as f:
                    self.assertEqual(f.read(), record, path)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


WATCH_FULL_NOTICE = "The game has %d watchers already. A key closes the window."
WATCHER_DROPPED_NOTICE = "The host has ended the game, was lost or dropped this watcher. A key closes the window."


def watch_line_shown(shot):
    """Whether the line under the name panel says this machine watches."""
    return shows(shot, [(facts()["watch_line"], *OWN_AT)], COLOUR["YELLOW"], ground=COLOUR["BLACK"])


def checked(test, record):
    """The record's text, once --check has found every state in it."""
    check = subprocess.run([os.path.join(build_dir(), "wizboard"), "--check", record],
                           cwd=build_dir(), capture_output=True, text=True, timeout=60)
    test.assertEqual(check.returncode, 0, check)
    with open(record) as f:
        return f.read()


def until_said(peer, text, timeout=20):
    """wiznetpeer's lines until one holds text; all of them."""
    said = ""
    end = time.monotonic() + timeout
    while text not in said:
        line = peer.stdout.readline()
        if not line or time.monotonic() > end:
            raise AssertionError("the peer never said %r: %s" % (text, said))
        said += line
    return said


class Watching(unittest.TestCase):

    def test_a_watcher_come_mid_game_shows_the_hosts_picture_at_every_hand_over(self):
        # Orrin is the host's computer's, Kib the joiner's, who passes. The
        # watcher comes after Kib's second pass and catches up unseen; at each
        # of Kib's turns after that, where the game stands still until Kib's
        # key, it shows the host's picture, and then the victory screen. Its move keys
        # move nothing, its view keys turn its own board alone. Every record
        # is the host's and passes --check.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        records = [os.path.join(folder, name + ".wzr") for name in ("host", "joiner", "watcher")]
        try:
            port = free_udp_port()
            at = "127.0.0.1:%d" % port
            with VirtualDisplay() as xh, VirtualDisplay() as xj, VirtualDisplay() as xw, \
                    wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                             "--host", at, "--record", records[0], display=xh) as host, \
                    wizboard("--join", at, "--record", records[1], display=xj) as joiner:
                host.window()
                joiner.window()
                for _ in range(2):
                    await_picture(joiner, lambda s: turn_shown(s) == 1, "Kib's turn")
                    press(joiner, "Tab")
                with wizboard("--join", at, "--watch", "--record", records[2], display=xw) as watcher:
                    watcher.window()
                    await_picture(watcher, lambda s: notice_shown(s, facts()["watch_line"]),
                                  "the watcher's line at the start", timeout=30)
                    compared = 0
                    while True:
                        shot = await_picture(host, lambda s: turn_shown(s) == 1 or victory_shown(s),
                                             "Kib's turn or the victory", timeout=120)
                        if victory_shown(shot):
                            await_picture(watcher, victory_shown, "the victory screen on the watcher", timeout=30)
                            break
                        board = window_pixels(host.settled())
                        seen = await_picture(watcher, lambda s: window_pixels(s) == board,
                                             "the host's picture on the watcher", timeout=20)
                        compared += 1
                        self.assertTrue(watch_line_shown(seen), "the watcher says it watches")
                        if compared == 1:
                            # S and Tab are no move of the watcher's: neither
                            # board changes.
                            watcher.keys("s", "Tab", pause=0.3)
                            self.assertEqual(window_pixels(watcher.settled()), board)
                            self.assertEqual(window_pixels(host.settled()), board)
                            self.assertEqual(turn_shown(joiner.settled()), 1)
                            press(watcher, "a")
                            self.assertEqual(window_pixels(host.settled()), board, "the host's view is its own")
                            press(watcher, "d")
                            self.assertEqual(window_pixels(watcher.settled()), board, "turned back")
                        press(joiner, "Tab")
                        await_picture(joiner, lambda s: turn_shown(s) != 1 or victory_shown(s), "the turn passed")
                        # The joiner shows its pass before the host has it:
                        # the host's Kib's turn is over only once it has.
                        await_picture(host, lambda s: turn_shown(s) != 1 or victory_shown(s),
                                      "the pass on the host")
                    self.assertGreater(compared, 1)
                    for g in (watcher, joiner, host):
                        g.keys("Escape")
                        self.assertEqual(g.finish().status, 0)
            kept = [checked(self, record) for record in records]
            self.assertIn("won", kept[0])
            self.assertEqual(kept[1], kept[0])
            self.assertEqual(kept[2], kept[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_watcher_stopped_for_30_s_slows_no_player(self):
        # The same game twice, Kib's player passing each turn after a few
        # seconds: unwatched, and with a watcher stopped by SIGSTOP from the
        # start for 30 s. Both end at the victory with the same records; each
        # pass's time, from the joiner's Tab to its own window showing it
        # passed (a round trip through the host), is reported, not asserted.
        # The game outlasts the watcher's 10 s of silence: dropped then, it
        # says so once it runs again, and its record of the game as far as it
        # saw it passes --check.
        folder = tempfile.mkdtemp(prefix="wizboard-net-")
        try:
            plain, plain_times = self.timed_game(folder, "plain", False)
            watched, watched_times = self.timed_game(folder, "watched", True)
            self.assertEqual(watched, plain)
            for name, times in (("unwatched", plain_times), ("a watcher stopped", watched_times)):
                times = sorted(times)
                sys.stderr.write("figures: a joiner's pass to its own window, %s: %d passes, median %.0f ms, "
                                 "longest %.0f ms\n" % (name, len(times), 1000 * times[len(times) // 2],
                                                        1000 * times[-1]))
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def timed_game(self, folder, name, watched):
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        records = [os.path.join(folder, "%s-%s.wzr" % (name, who)) for who in ("host", "joiner", "watcher")]
        times = []
        with contextlib.ExitStack() as stack:
            xh, xj, xw = (stack.enter_context(VirtualDisplay()) for _ in range(3))
            host = stack.enter_context(wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                                                "--host", at, "--record", records[0], display=xh))
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            if watched:
                watcher = stack.enter_context(wizboard("--join", at, "--watch", "--record", records[2],
                                                       display=xw))
                watcher.window()
                await_picture(watcher, lambda s: notice_shown(s, "Waiting for Kib's player"),
                              "the watcher's waiting board")
            joiner = stack.enter_context(wizboard("--join", at, "--record", records[1], display=xj))
            joiner.window()
            if watched:
                await_picture(watcher, lambda s: notice_shown(s, facts()["watch_line"]), "the watcher's start")
                os.killpg(watcher.proc.pid, signal.SIGSTOP)
                stopped = time.monotonic()
            end = time.monotonic() + 240
            while not victory_shown(host.shot()):
                self.assertLess(time.monotonic(), end, "the game did not end")
                if own_turn(joiner, 1):
                    time.sleep(3)
                    began = time.monotonic()
                    joiner.keys("Tab", pause=0)
                    await_picture(joiner, lambda s: turn_shown(s) != 1 or victory_shown(s), "the pass")
                    times.append(time.monotonic() - began)
                time.sleep(0.05)
            await_picture(joiner, victory_shown, "the victory screen on the joiner", timeout=30)
            for g in (joiner, host):
                g.keys("Escape")
                result = g.finish()
                self.assertEqual(result.status, 0, result)
            if watched:
                self.assertGreater(time.monotonic() - stopped, facts()["net_timeout_ms"] / 1000 + 2,
                                   "the game outlasts the watcher's time-out")
                time.sleep(max(0.0, stopped + 30 - time.monotonic()))
                os.killpg(watcher.proc.pid, signal.SIGCONT)
                ended_by_its_host(self, watcher, "the host was lost or dropped this watcher",
                                  WATCHER_DROPPED_NOTICE)
        kept = [checked(self, record) for record in records[:2]]
        self.assertIn("won", kept[0])
        self.assertEqual(kept[1], kept[0])
        if watched:
            self.assertTrue(kept[0].startswith(checked(self, records[2])), "the watcher's record is the game's start")
        return kept[0], times

    def test_the_ninth_watcher_is_refused_and_a_freed_place_is_taken(self):
        # Eight watchers, each of an address of its own through the proxy, as
        # one address holds only a few machines; the ninth, a window, is told
        # there is no room. One of the eight goes, and a new one is let in.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        full = facts()["watchers"]
        watching = "message %d " % facts()["watching_kind"]
        peer = [os.path.join(build_dir(), "wiznetpeer"), "join"]
        with VirtualDisplay() as xh, VirtualDisplay() as xw, \
                wizboard("--players", "2", "--computer", "1", "--remote", "2", "--seed", "5",
                         "--host", at, display=xh) as host, \
                Proxy(port, delay=0, drop=0, duplicate=0, jitter=0, spread=True) as proxy:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            via = "127.0.0.1:%d" % proxy.port
            peers = [subprocess.Popen(peer + [via, "watch", str(version()), "wait", "3000" if k == 0 else "60000"],
                                      stdout=subprocess.PIPE, text=True) for k in range(full)]
            try:
                for p in peers:
                    until_said(p, watching)
                with wizboard("--join", at, "--watch", display=xw) as ninth:
                    ninth.window()
                    line = "the game has %d watchers already" % full
                    ended_by_its_host(self, ninth, line, WATCH_FULL_NOTICE % full)
                self.assertIn("refused: " + line, host._read(host._err))
                # The first ends after its 3 s, saying goodbye: its place is free.
                self.assertEqual(peers[0].wait(timeout=30), 0)
                status, said = netpeer("join", at, "watch", version(), "wait", 1500)
                self.assertEqual(status, 0, said)
                self.assertIn(watching, said, "a watcher let in where one went")
                self.assertTrue(host.running())
                self.assertTrue(notice_shown(host.shot(), "Waiting for Kib's player"), "no player noticed")
            finally:
                for p in peers:
                    p.kill()
                    p.wait()
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_watcher_whose_link_carries_nothing_back_is_dropped_by_its_backlog(self):
        # Eight computers at their fastest pace, seven of them random walkers,
        # whose games are long, the last wizard's player gone at the start. The watcher's link, once it is in, drops every
        # datagram towards it while it still talks to the host: unheard, the
        # host's messages to it pile up, and the host drops it at its bound
        # and plays on.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, \
                wizboard("--players", "8", "--computer", ",".join("%d:random" % w for w in range(1, 8)),
                         "--remote", "8", "--pace", "1",
                         "--seed", "5", "--host", at, display=xh) as host, \
                Proxy(port, delay=0, drop=0, duplicate=0, jitter=0) as proxy:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Galvric's player"), "the waiting board")
            watcher = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", "127.0.0.1:%d" % proxy.port,
                                        "watch", str(version()), "wait", "60000"], stdout=subprocess.PIPE, text=True)
            try:
                until_said(watcher, "message %d " % facts()["watching_kind"])
                proxy.deaf = True
                status, said = netpeer("join", at, "hello", version(), "wait", 500)
                self.assertEqual(status, 0, said)
                line = "dropped: a watcher more than %d messages behind" % facts()["watch_backlog"]
                began = time.monotonic()
                wait_until(lambda: line in host._read(host._err), 60, "the watcher dropped at its bound")
                sys.stderr.write("figures: the watcher dropped %.1f s after its link went deaf\n"
                                 % (time.monotonic() - began))
                self.assertTrue(host.running())
            finally:
                watcher.kill()
                watcher.wait()
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_watcher_that_sends_moves_or_differs_is_dropped_and_changes_nothing(self):
        # Orrin is the host's player's, Kib the joiner's. One watcher, once
        # Orrin has passed, proposes Kib's pass and a walk as the next moves;
        # another says its hash after the set-up is not the host's. Each is
        # cut off, the second told the turn; Kib's turn still waits for Kib's
        # player, whose pass then plays on both machines, and no window says
        # anyone left.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        peer = [os.path.join(build_dir(), "wiznetpeer"), "join", at, "watch", str(version())]
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "2", "--remote", "2", "--seed", "5", "--host", at, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            mover = subprocess.Popen(peer + ["moves", "1", "30000", "propose", "2", "4", "0", "propose", "2", "1",
                                             "0", "untillost", "10000"], stdout=subprocess.PIPE, text=True)
            differ = subprocess.Popen(peer + ["moves", "1", "30000", "hashed", "0", "12345", "untillost", "10000"],
                                      stdout=subprocess.PIPE, text=True)
            with wizboard("--join", at, display=xj) as joiner:
                joiner.window()
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0 and not notice_shown(
                        s, "Waiting for Kib's player"), "the game's start")
                press(host, "Tab")
                said = mover.communicate(timeout=30)[0]
                self.assertEqual(mover.returncode, 0, said)
                self.assertNotIn("number=2 ", said, "no move of the watcher's was played")
                said = differ.communicate(timeout=30)[0]
                self.assertEqual(differ.returncode, 0, said)
                self.assertRegex(said, r"message %d .* number=0 " % 10, "the turn it was told")
                err = host._read(host._err)
                self.assertIn("dropped: a move from a watcher\n", err)
                self.assertIn("dropped: its game differs from the host's at turn 0\n", err)
                self.assertEqual(err.count("dropped"), 2, err)
                for g in (host, joiner):
                    shot = g.settled()
                    self.assertEqual(turn_shown(shot), 1, "Kib's turn waits for Kib's player")
                    self.assertFalse(notice_shown(shot, "Kib's player left: the computer plays Kib"))
                press(joiner, "Tab")
                for g in (host, joiner):
                    await_picture(g, lambda s: turn_shown(s) == 0, "Kib's pass on every machine")
                for g in (joiner, host):
                    g.keys("Escape")
                    self.assertEqual(g.finish().status, 0)


class Hostile(unittest.TestCase):

    def test_each_bad_machine_is_dropped_and_the_game_goes_on(self):
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        cases = [
            (["raw", "0102"], "something that is not the protocol"),
            (["junk", 600], "a message over the size bound"),
            (["hello", version(), "propose", 0, 4, 0], "a move out of turn"),
            (["hello", version(), "flood", 300], "a flood of messages"),
            ([], "it sent no hello"),
        ]
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "3", "--computer", "1", "--remote", "2,3", "--seed", "5",
                         "--host", at, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            for steps, why in cases:
                with self.subTest(steps=steps):
                    status, said = netpeer("join", at, *steps, "untillost", 10000)
                    self.assertEqual(status, 0, said)
                    wait_until(lambda: "dropped: " + why in host._read(host._err), 5, why)
            status, said = netpeer("join", at, "hello", version() + 1, "untillost", 5000)
            self.assertIn("message 2 version=%d" % version(), said, "the refusal names the host's version")
            wait_until(lambda: "it speaks protocol version %d, this game %d" % (version() + 1, version())
                       in host._read(host._err), 5, "the host's line on the refused version")
            self.assertTrue(host.running())

            # Kib is still free: a real joiner takes it, and every machine
            # waits for Quill's.
            with wizboard("--join", at, display=xj) as joiner:
                joiner.window()
                for g in (host, joiner):
                    await_picture(g, lambda s: notice_shown(s, "Waiting for Quill's player"),
                                  "the wait for the last player")
                joiner.keys("Escape")
                self.assertEqual(joiner.finish().status, 0)
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_move_out_of_turn_or_not_legal_is_dropped_in_play(self):
        # Orrin is the host's, Kib the peer's. A move for Orrin's turn is out
        # of turn; in Kib's turn a move for the hand-over just past is the
        # honest race and goes unanswered, but a step outside a walk is no
        # legal move. Either way the computer goes on with Kib.
        cases = [
            ([], ["hello", version(), "wait", 1000, "propose", 1, 4, 0], "a move out of turn"),
            (["Tab"], ["hello", version(), "moves", 1, 20000, "propose", 1, 4, 0, "wait", 500, "propose", 2, 2, 0],
             "a move that is not legal now"),
        ]
        for keys, steps, why in cases:
            with self.subTest(why=why):
                port = free_udp_port()
                at = "127.0.0.1:%d" % port
                with VirtualDisplay() as xh, wizboard("--players", "2", "--remote", "2", "--seed", "5",
                                                      "--host", at, display=xh) as host:
                    host.window()
                    peer = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", at,
                                             *map(str, steps), "untillost", "10000"],
                                            stdout=subprocess.PIPE, text=True)
                    await_picture(host, lambda s: turn_shown(s) == 0 and not notice_shown(
                        s, "Waiting for Kib's player"), "the game's start")
                    if keys:
                        host.keys(*keys)
                    said = peer.communicate(timeout=30)[0]
                    self.assertEqual(peer.returncode, 0, said)
                    err = host._read(host._err)
                    self.assertEqual(err.count("dropped"), 1, err)
                    self.assertIn("dropped: " + why, err)
                    await_picture(host, lambda s: notice_shown(s, "Kib's player left: the computer plays Kib"),
                                  "the line about the peer's going")
                    host.keys("Escape")
                    self.assertEqual(host.finish().status, 0)

    def test_a_joiner_that_claims_or_shows_a_difference_is_the_one_dropped(self):
        # Kib's player is a game, Quill's the peer. Whatever turn the peer
        # claims a difference at, it alone goes, and the number goes nowhere;
        # a peer back in Quill's place, with the seat's secret, whose hash is
        # not the host's is told the turn and goes too. The host and the
        # honest joiner play on.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, VirtualDisplay() as xj, \
                wizboard("--players", "3", "--computer", "1", "--remote", "2,3", "--seed", "5",
                         "--host", at, display=xh) as host, \
                wizboard("--join", at, display=xj) as joiner:
            host.window()
            joiner.window()
            await_picture(joiner, lambda s: notice_shown(s, "Waiting for Quill's player"), "the wait for Quill's")
            status, said = netpeer("join", at, "hello", version(), "wait", 1500, "differs", 4000000000,
                                   "untillost", 10000)
            self.assertEqual(status, 0, said)
            for g in (host, joiner):
                await_picture(g, lambda s: notice_shown(s, "Quill's player left: the computer plays Quill"),
                              "the line about the peer's going")
            self.assertIn("dropped: it says its game differs from the host's\n", host._read(host._err))
            secret = re.search(r"message 3 .* secret=([0-9a-f]+)", said).group(1)

            status, said = netpeer("join", at, "sealed", version(), secret, "moves", 1, 20000, "hashed", 0, 12345,
                                   "untillost", 10000)
            self.assertEqual(status, 0, said)
            self.assertRegex(said, r"message 3 .* wizard=2 ", "the peer back in Quill's place")
            self.assertRegex(said, r"message 10 .* number=0 ", "the turn it was told")
            self.assertIn("dropped: its game differs from the host's at turn 0\n", host._read(host._err))
            for g in (joiner, host):
                self.assertTrue(g.running())
                self.assertNotIn("differs", g._read(g._err) if g is joiner else "")
                g.keys("Escape")
                self.assertEqual(g.finish().status, 0)

    def test_silent_machines_cannot_keep_a_joiner_out(self):
        # Ten machines connect and vanish without a hello, more than the
        # host's places, half before their connection is even acknowledged;
        # an honest one still gets in, each silent one that made room named
        # on the host's standard error.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, wizboard("--players", "2", "--computer", "1", "--remote", "2",
                                              "--seed", "5", "--host", at, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            for k in range(10):
                status, said = netpeer("join", at, *(["wait", 100] if k % 2 else []), "vanish")
                self.assertEqual(status, 0, said)
            status, said = netpeer("join", at, "hello", version(), "wait", 1000)
            self.assertEqual(status, 0, said)
            self.assertRegex(said, r"message 3 .* wizard=1 ", "the honest machine's settings")
            self.assertIn("dropped: it sent no hello, and its place was wanted", host._read(host._err))
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_an_address_at_its_bound_is_turned_away_with_a_line(self):
        # Every machine here comes from 127.0.0.1: four let in hold its bound,
        # and a fifth is turned away, the host saying why.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, wizboard("--players", "6", "--computer", "1", "--remote", "2,3,4,5,6",
                                              "--seed", "5", "--host", at, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            held = [subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", at, "hello", str(version()),
                                      "wait", "20000"], stdout=subprocess.DEVNULL) for _ in range(4)]
            try:
                wait_until(lambda: notice_shown(host.shot(), "Waiting for Wimble's player"), 15,
                           "four machines let in")
                status, said = netpeer("join", at, "hello", version(), "untillost", 10000)
                self.assertIn(status, (0, 4), said)
                wait_until(lambda: "wizboard: a machine turned away: 127.0.0.1 holds %d machines here already"
                           % facts()["net_per_address"] in host._read(host._err), 5, "the line on the one turned away")
            finally:
                for peer in held:
                    peer.kill()
                    peer.wait()
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_message_over_the_bound_enet_gathers_cuts_the_machine_off(self):
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, wizboard("--players", "2", "--computer", "1", "--remote", "2",
                                              "--seed", "5", "--host", at, display=xh) as host:
            host.window()
            await_picture(host, lambda s: notice_shown(s, "Waiting for Kib's player"), "the waiting board")
            status, said = netpeer("huge", at, 70000, 4000)
            self.assertEqual(status, 0, said)
            self.assertIn("dropped: a message over the size bound", host._read(host._err))
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_duplicated_proposal_counts_for_its_own_move_only(self):
        # Orrin is the host's, Kib the peer's. The peer proposes Kib's pass,
        # move 2, twice; once Orrin has passed again, Kib's next turn waits
        # for a move of its own, which the copy never becomes.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, wizboard("--players", "2", "--remote", "2", "--seed", "5",
                                              "--host", at, display=xh) as host:
            host.window()
            peer = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", at, "hello", str(version()),
                                     "moves", "1", "20000", "propose", "2", "4", "0", "propose", "2", "4", "0",
                                     "moves", "3", "30000", "wait", "3000"], stdout=subprocess.PIPE, text=True)
            await_picture(host, lambda s: turn_shown(s) == 0 and not notice_shown(
                s, "Waiting for Kib's player"), "the game's start")
            press(host, "Tab")
            said = ""
            while "number=2 " not in said:
                line = peer.stdout.readline()
                self.assertTrue(line, "the peer ended before Kib's pass came back: " + said)
                said += line
            await_picture(host, lambda s: turn_shown(s) == 0, "Orrin's turn again")
            press(host, "Tab")
            said += peer.communicate(timeout=30)[0]
            self.assertEqual(peer.returncode, 0, said)
            self.assertIn("number=3 ", said)
            self.assertNotIn("number=4 ", said)
            self.assertNotIn("dropped", host._read(host._err))
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_move_for_a_wizard_not_yet_handed_back_is_out_of_turn(self):
        # Orrin is the host's person's, Kib the peer's. The peer goes in
        # Kib's turn, and the computer, a key every 1.2 s, plays Kib; a peer
        # back with Kib's secret at once is let in, but Kib is the
        # computer's until the next hand-over, so a move for it is out of turn.
        port = free_udp_port()
        at = "127.0.0.1:%d" % port
        with VirtualDisplay() as xh, wizboard("--players", "2", "--remote", "2", "--seed", "5", "--pace", "60",
                                              "--host", at, display=xh) as host:
            host.window()
            first = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "join", at, "hello", str(version()),
                                      "moves", "1", "20000"], stdout=subprocess.PIPE, text=True)
            await_picture(host, lambda s: turn_shown(s) == 0 and not notice_shown(
                s, "Waiting for Kib's player"), "the game's start")
            press(host, "Tab")
            said = first.communicate(timeout=30)[0]
            self.assertEqual(first.returncode, 0, said)
            secret = re.search(r"message 3 .* secret=([0-9a-f]+)", said).group(1)
            status, said = netpeer("join", at, "sealed", version(), secret, "propose", 2, 4, 0, "untillost", 10000)
            self.assertEqual(status, 0, said)
            self.assertRegex(said, r"message 3 .* wizard=1 .*standins=2 ")
            self.assertIn("dropped: a move out of turn", host.said())
            host.keys("Escape")
            self.assertEqual(host.finish().status, 0)

    def test_a_host_that_sends_the_game_before_its_settings_broke_the_protocol(self):
        for name, message in (("a move", "07010000000400"), ("the start", "05")):
            with self.subTest(name):
                port = free_udp_port()
                peer = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "host", str(port),
                                         "raw", message, "wait", "3000"], stdout=subprocess.DEVNULL)
                try:
                    with VirtualDisplay() as xj, wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
                        result = joiner.finish(timeout=20)
                        self.assertEqual(result.status, 1)
                        self.assertTrue(result.err.endswith(
                            "wizboard: the host broke the protocol: a message before the game's settings\n"),
                            result.err)
                finally:
                    peer.kill()
                    peer.wait()

    def test_a_host_of_another_version_is_refused_with_both_named(self):
        port = free_udp_port()
        peer = subprocess.Popen([os.path.join(build_dir(), "wiznetpeer"), "host", str(port),
                                 "refuse", str(version() + 1), "wait", "3000"], stdout=subprocess.DEVNULL)
        try:
            with VirtualDisplay() as xj, wizboard("--join", "127.0.0.1:%d" % port, display=xj) as joiner:
                result = joiner.finish(timeout=20)
                self.assertEqual(result.status, 1)
                self.assertIn("wizboard: the host speaks protocol version %d, this game %d\n"
                              % (version() + 1, version()), result.err)
        finally:
            peer.kill()
            peer.wait()


if __name__ == "__main__":
    main()
