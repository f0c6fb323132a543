#!/usr/bin/env python3
"""What the game costs while it runs in a real window, measured from outside.

    tools/perf/perf.py [--build DIR] [--reference DIR] [--idle SECONDS] [--play SECONDS]
                       [--keys N] [--starts N] [--no-strace]

Runs the built game on a private Xvfb (tests/harness/harness.py) and, beside
it over the same seconds, two yardsticks of tools/perf/bareloop.cpp (the
build's `bareloop` target): the bare loop on a second Xvfb (Allegro copying a
whole page to its window every 20 ms under its own timer) and the pacing floor
(a process that wakes on a 20 ms deadline and does nothing else). With
--reference, an earlier build of the game runs beside them on a third Xvfb,
idle and in play, so that "before" and "after" come from the same seconds.
Prints:

- start-up: when the window is mapped, when the first frame is on screen and
  when play is ready (the opening animation over), each measured from the
  moment the process is started;
- idle play, the game and the bare loop over the same seconds: per thread and
  in all, the CPU (the run time in /proc/PID/task/*/schedstat, in ns) and the
  wake-ups (voluntary + nonvoluntary context switches in
  /proc/PID/task/*/status), the X server's CPU and the bytes the game writes
  to it (wchar in /proc/PID/io). Allegro's background thread reads the X
  events, sends the window what was drawn and feeds the sound; the bare
  loop's timer thread runs its rest();
- the status screen held (I on the wizard under the cursor), the game and,
  with --reference, the earlier build over the same seconds: CPU and wake-ups
  as for idle play, and the bytes written to the X server;
- play: the board turned by a key every other frame, then the action
  camera's blinking caption, at --scale 1 and 2: the game thread's time per
  frame above the pacing floor, against the bare loop's page copy, and the
  image requests per changed frame (DAMAGE events on the root window, one a
  request, those within a few ms one frame);
- the first frame of --starts fresh starts, each on a display of its own:
  the X server's time of its whole-window image (DAMAGE), which the
  screenshots only tell apart from the window's mapping and the clears before
  it; the screenshot that shows it when DAMAGE cannot be read;
- key latency: from a key event put into the X server (XTEST) to the first
  change of the screen that answers it (DAMAGE on the root window), for keys
  that toggle the grid, sent at random moments after the idle measurement;
- peak memory: VmHWM (and VmRSS) from /proc/PID/status just before Escape;
- the frame rate: idle, the game thread sleeps once a frame, in its pacing
  rest, so its voluntary context switches count the frames; and a second run
  under strace logs those rests, how long each asked for, and the frames the
  game thread sends to the X server;
- the goals of the game's cost, each with its figure.

Python 3 standard library; the outside tools are those of the harness, strace
for the rests and libXtst/libXdamage for the key latency (each left out, with
a note, when it is missing). The exit status says whether both runs went and
ended well; the goals are figures to read, not a test.
"""

import argparse
import ctypes
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
from harness import (BINARY, COLOUR, WINDOW_H, WINDOW_W, Game, Shot, VirtualDisplay, row,  # noqa: E402
                     starts, no_sound_server, use_build, wait_until)

CLK_TCK = os.sysconf("SC_CLK_TCK")

# The opening view (angle 269, zoom 100, centre 319,174): board corners for
# board positions (0,0), (150,0), (150,150), as the first-frame scenario has them.
CORNERS = ((638, 174), (324, 120), (0, 173))
BOARD_CENTRE = (319, 174)

BARE_LOOP = "bareloop"

# Sleeps of setvisualpage's pacing, in ms: (4 - ticks) * 5 for 0..3 ticks.
PACING_RESTS = (5, 10, 15, 20)
OPENING_FRAMES = 10
FRAME_MS = 20

# The threads in the order they are started.
GAME_THREADS = ("the game thread", "Allegro's background thread")
BARE_THREADS = ("the loop's thread", "Allegro's background thread", "Allegro's timer thread")

# What the game's cost should come to, beside the bare loop, the pacing floor
# and, for what the X server does, the earlier build of --reference.
GOAL_CPU_SHARE = 0.15            # idle, whole process, of the bare loop's
GOAL_WAKEUPS = 140               # idle, a second, all threads
GOAL_SERVER_SHARE = 0.05         # X server CPU and bytes, idle, of the reference's
GOAL_FPS, GOAL_FPS_SPREAD = 49.5, 0.02  # the pacing rule's pace here; the reference's when given
GOAL_PLAY_COPIES = 1.0           # game thread a changed frame, above the floor, in bare-loop page copies
GOAL_BLINK_SHARE = 1.2           # whole process with the blinking caption, of idle
GOAL_SCREEN_SHARE = 1.1          # whole process with the status screen held, of idle play, noise allowed
GOAL_FIRST_MS = 50               # median of the starts
GOAL_LATENCY_FRAMES = 2
SCALE = 2                        # the bigger window measured in play
KEY_EVERY = 0.04                 # a turning key every other frame
BURST_GAP = 0.005                # image requests closer than this belong to one frame


def board_point(u, v):
    (x0, y0), (x1, y1), (x2, y2) = CORNERS
    return (x0 - u * (x0 - x1) / 150 - v * (x1 - x2) / 150,
            y0 - u * (y0 - y1) / 150 - v * (y1 - y2) / 150)


def first_frame(shot):
    """The play screen's border and board: the first frame has been shown."""
    return shot.at(0, 0) == COLOUR["WHITE"] and shot.at(*BOARD_CENTRE) == COLOUR["GREEN"]


def play_ready(shot):
    """The white cursor square beside wizard 0's figure on its starting
    square: the opening animation hides it, the main loop's first frame draws it."""
    u, v = starts()[0]
    x, y = board_point(u + 2.5, v)
    return first_frame(shot) and shot.colour(int(x), row(int(y))) == COLOUR["WHITE"]


def stat_fields(stat_path):
    """The fields of a /proc stat file from field 3 on, past the command name."""
    with open(stat_path) as f:
        return f.read().rsplit(")", 1)[1].split()


def cpu_seconds(stat_path):
    """Run time of a task or process: schedstat's nanoseconds when the kernel
    keeps them (a clock tick is 10 ms, too coarse for a thread that runs
    a few µs a frame), else utime + stime."""
    try:
        with open(stat_path[:-len("stat")] + "schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        fields = stat_fields(stat_path)
        return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def process_cpu(pid):
    """Run time of all of a process's threads."""
    total = 0.0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            total += cpu_seconds("/proc/%d/task/%s/stat" % (pid, tid))
        except OSError:
            pass
    return total


def written(pid):
    """Bytes the process has written through write and its kin: to a game,
    its X connection."""
    try:
        return int(status_fields("/proc/%d/io" % pid)["wchar"])
    except (OSError, KeyError, ValueError):
        return 0


def status_fields(path):
    with open(path) as f:
        return dict(line.split(":", 1) for line in f if ":" in line)


def thread_sample(pid):
    """{tid: (cpu seconds, context switches, start time, voluntary ones)} of
    every thread; each switch, voluntary (a sleep) or not (preempted), is one
    wake-up."""
    sample = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            status = status_fields(base + "status")
            voluntary = int(status["voluntary_ctxt_switches"])
            switches = voluntary + int(status["nonvoluntary_ctxt_switches"])
            started = int(stat_fields(base + "stat")[19])
            sample[int(tid)] = (cpu_seconds(base + "stat"), switches, started, voluntary)
        except (OSError, KeyError):
            pass
    return sample


def thread_rates(before, after, span):
    """[(tid, CPU share, wake-ups a second, sleeps a second)] of the threads
    alive at both samples, in the order they were started."""
    return [(tid, (after[tid][0] - before[tid][0]) / span, (after[tid][1] - before[tid][1]) / span,
             (after[tid][3] - before[tid][3]) / span)
            for tid in sorted(after, key=lambda t: (after[t][2], t)) if tid in before]


def build_type(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "none"
    except OSError:
        pass
    return "unknown"


class Clock:
    """Milliseconds since the game process was started."""

    def __init__(self):
        self.t0 = time.monotonic()

    def ms(self):
        return (time.monotonic() - self.t0) * 1000


def find_window(display):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % BINARY],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                         timeout=10).stdout.split()
    return ids[0] if ids else None


def watch_startup(game, clock):
    """When the window was mapped, the first frame shown and play ready, each as
    (earliest, latest) ms: window searches from the moment the process starts,
    then screenshots, so that each event lies between the look before the one
    that saw it and that one."""
    def alive():
        if not game.running():
            raise RuntimeError("the game ended during start-up: %r" % (game.finish(),))
        if clock.ms() > 30000:
            raise TimeoutError("the game did not get through its start-up in 30 s")

    before = 0.0
    while True:
        alive()
        started = clock.ms()
        game.wid = find_window(game.display.name)
        if game.wid:
            break
        before = started
    seen = {"mapped": (before, clock.ms())}
    origin = game.origin()
    while "ready" not in seen:
        alive()
        taken = clock.ms()
        shot = Shot.grab(game.display.name, origin)
        for event, check in (("first", first_frame), ("ready", play_ready)):
            if event not in seen and check(shot):
                seen[event] = (before, taken)
        before = taken
    game.window()
    return seen


class KeyProbe:
    """Keys put into an X server with XTEST, and the moments the screen first
    changes after each, from DAMAGE events on the root window (every window's
    drawing lands there), through ctypes on libX11, libXtst and libXdamage."""

    DAMAGE_NOTIFY = 0                # event number within the extension
    REPORT_RAW_RECTANGLES = 0        # one event for every drawing
    XEVENT_SIZE = 192                # sizeof(XEvent) on 64-bit Xlib
    DAMAGE_TIME = 56                 # offset of XDamageNotifyEvent's timestamp (ms), 64-bit
    DAMAGE_AREA = 64                 # offset of its area: x, y, width, height as shorts

    @staticmethod
    def missing():
        """Why the probe cannot run here, or None."""
        for name in ("libX11.so.6", "libXtst.so.6", "libXdamage.so.1"):
            try:
                ctypes.CDLL(name)
            except OSError:
                return "%s is missing (apt-get install libx11-6 libxtst6 libxdamage1)" % name
        return None

    def __init__(self, display):
        x11, self.xtst, damage = (ctypes.CDLL(n) for n in ("libX11.so.6", "libXtst.so.6", "libXdamage.so.1"))
        self.x11 = x11
        ptr, ulong, integer = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ptr, [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype, x11.XDefaultRootWindow.argtypes = ulong, [ptr]
        x11.XStringToKeysym.restype, x11.XStringToKeysym.argtypes = ulong, [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype, x11.XKeysymToKeycode.argtypes = ctypes.c_ubyte, [ptr, ulong]
        for name in ("XFlush", "XPending", "XConnectionNumber", "XCloseDisplay"):
            getattr(x11, name).argtypes = [ptr]
        x11.XSync.argtypes = [ptr, integer]
        x11.XNextEvent.argtypes = [ptr, ptr]
        self.xtst.XTestFakeKeyEvent.argtypes = [ptr, ctypes.c_uint, integer, ulong]
        damage.XDamageQueryExtension.argtypes = [ptr, ctypes.POINTER(integer), ctypes.POINTER(integer)]
        damage.XDamageCreate.restype, damage.XDamageCreate.argtypes = ulong, [ptr, ulong, integer]

        self.name = display
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open the display %s" % display)
        event_base, error_base = integer(), integer()
        if not damage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            x11.XCloseDisplay(self.dpy)
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_event = event_base.value + self.DAMAGE_NOTIFY
        damage.XDamageCreate(self.dpy, x11.XDefaultRootWindow(self.dpy), self.REPORT_RAW_RECTANGLES)
        x11.XSync(self.dpy, 0)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(self.XEVENT_SIZE)

    def _damages(self):
        """The damage events already come, one at a time in the event buffer."""
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, self.event)
            if ctypes.c_int.from_buffer(self.event).value == self.damage_event:
                yield self.event

    def _damage_until(self, deadline):
        """Whether a damage event arrives before the monotonic deadline."""
        while True:
            for _ in self._damages():
                return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.fd], [], [], left)

    def first_frame(self, game, started, timeout=30):
        """Ms from `started` (monotonic) to the first frame's image: the server's
        time of the last whole-window image before the end of the first
        screenshot that shows the first frame. The server stamps its events
        with the monotonic clock's ms, as Python reads it, so the looks' own
        time does not count."""
        images, origin = [], None

        def read():
            nonlocal origin
            for event in self._damages():
                x, y, w, h = (ctypes.c_short * 4).from_buffer(event, self.DAMAGE_AREA)
                if (w, h) == (WINDOW_W, WINDOW_H):
                    images.append(ctypes.c_ulong.from_buffer(event, self.DAMAGE_TIME).value)
                    origin = (x, y)

        while True:
            if not game.running():
                raise RuntimeError("the game ended during start-up: %r" % (game.finish(),))
            if time.monotonic() - started > timeout:
                raise TimeoutError("no first frame in %d s" % timeout)
            read()
            if not images:
                select.select([self.fd], [], [], 0.5)
                continue
            shot = Shot.grab(self.name, origin)
            looked = int(time.monotonic() * 1000) % 2 ** 32
            if first_frame(shot):
                read()
                shown = [t for t in images if (looked - t) % 2 ** 32 < 2 ** 31]
                return (shown[-1] - int(started * 1000)) % 2 ** 32

    def tap(self, key):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(key.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)

    def requests(self, seconds, key=None, every=KEY_EVERY):
        """(image requests, frames that sent any) over `seconds`, with `key`
        typed every `every` seconds if given: one damage event a request,
        and those whose server times lie within BURST_GAP of each other one
        frame."""
        now = time.monotonic()
        end, next_key = now + seconds, now
        events, frames, last = 0, 0, None
        while now < end:
            if key and now >= next_key:
                self.tap(key)
                next_key += every
            for event in self._damages():
                stamp = ctypes.c_ulong.from_buffer(event, self.DAMAGE_TIME).value / 1000
                events += 1
                if last is None or stamp - last > BURST_GAP:
                    frames += 1
                last = stamp
            now = time.monotonic()
            wait = min(end, next_key if key else end) - now
            if wait > 0:
                select.select([self.fd], [], [], wait)
            now = time.monotonic()
        return events, frames

    def quiet(self, seconds):
        """Read events until the screen has not changed for `seconds`."""
        while self._damage_until(time.monotonic() + seconds):
            pass

    def latency(self, key, timeout=1.0, watch=None):
        """Ms from pressing `key` to the next change of the screen, or None:
        of this probe's screen, or of `watch`'s (another probe's display)."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(key.encode()))
        pressed = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        changed = (watch or self)._damage_until(pressed + timeout)
        answered = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)
        return (answered - pressed) * 1000 if changed else None

    def latencies(self, key, watches, timeout=1.0):
        """Ms from pressing `key` to the next change of each of the probes in
        `watches` (this one among them, for its own screen), None for a
        screen that did not change in time."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(key.encode()))
        pressed = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        found = [None] * len(watches)
        while None in found:
            for i, watch in enumerate(watches):
                if found[i] is None and list(watch._damages()):
                    found[i] = (time.monotonic() - pressed) * 1000
            left = pressed + timeout - time.monotonic()
            if left <= 0 or None not in found:
                break
            select.select([w.fd for i, w in enumerate(watches) if found[i] is None], [], [], left)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)
        return found

    def changes(self):
        """The changes come since the last look, oldest first: (the server's
        time in ms, as the monotonic clock's, x, y, width, height)."""
        return [(ctypes.c_ulong.from_buffer(event, self.DAMAGE_TIME).value,
                 *(ctypes.c_short * 4).from_buffer(event, self.DAMAGE_AREA)) for event in self._damages()]

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def key_latencies(display, count):
    """Latencies of `count` presses of L, which toggles the grid at once, each
    at a random moment against the frame pace; an even count leaves the
    picture as it was."""
    probe = KeyProbe(display)
    try:
        probe.quiet(0.2)
        found = []
        for _ in range(count):
            found.append(probe.latency("l"))
            probe.quiet(0.05)
            time.sleep(random.uniform(0, 0.1))
        return found
    finally:
        probe.close()


class Yardsticks:
    """The bare loop on its own Xvfb and the pacing floor, and with
    --reference the earlier build on a third Xvfb, running while the game's
    phases are measured."""

    def __init__(self, build, reference):
        self.build, self.reference = build, reference
        self.displays, self.runs = [], {}

    def __enter__(self):
        bare_xd = VirtualDisplay().start()
        self.displays.append(bare_xd)
        self.runs["bare"] = (Game(self.build, display=bare_xd, command=[os.path.join(self.build, BARE_LOOP)]).start(),
                             bare_xd)
        self.runs["pacing"] = (Game(self.build, command=[os.path.join(self.build, BARE_LOOP), "--pacing"]).start(),
                               None)
        if self.reference:
            ref_xd = VirtualDisplay().start()
            self.displays.append(ref_xd)
            ref = Game(self.reference, display=ref_xd).start()
            self.runs["reference"] = (ref, ref_xd)
        return self

    def __exit__(self, *exc):
        for game, _ in self.runs.values():
            game.stop()
        for xd in self.displays:
            xd.stop()

    def check(self):
        for name, (game, _) in self.runs.items():
            if not game.running():
                raise RuntimeError("the %s ended: %r" % (name, game.finish()))


def sample(runs):
    """{name: (threads, X server CPU, bytes written)} of each (game, display)
    run, and the time."""
    taken = {}
    for name, (game, xd) in runs.items():
        pid = game.proc.pid
        taken[name] = (thread_sample(pid), process_cpu(xd.proc.pid) if xd else 0.0, written(pid))
    return taken, time.monotonic()


def rates(before, after):
    """{name: {"threads": thread_rates, "cpu", "wakes", "server", "bytes"}} a second."""
    (b, t0), (a, t1) = before, after
    span = t1 - t0
    found = {"span": span}
    for name in a:
        threads = thread_rates(b[name][0], a[name][0], span)
        found[name] = {"threads": threads, "cpu": sum(t[1] for t in threads), "wakes": sum(t[2] for t in threads),
                       "server": (a[name][1] - b[name][1]) / span, "bytes": (a[name][2] - b[name][2]) / span}
    return found


def settle_game(game, clock=None):
    """The start-up's moments when a clock is given, then the settled picture."""
    seen = watch_startup(game, clock or Clock())
    game.settled()
    time.sleep(1)
    return seen


def play_phases(game, xd, others, play):
    """The game thread and the whole game while a key turns the board, then
    with the action camera's caption blinking: rates, requests and frames."""
    probe = KeyProbe(xd.name)
    runs = dict(others, game=(game, xd))
    try:
        probe.quiet(0.2)
        before = sample(runs)
        requests, frames = probe.requests(play, key="a")
        turning = rates(before, sample(runs))
        turning.update(requests=requests, frames=frames)
        probe.tap("F1")
        probe.requests(2.0)
        before = sample(runs)
        requests, frames = probe.requests(play)
        blinking = rates(before, sample(runs))
        blinking.update(requests=requests, frames=frames)
        return turning, blinking
    finally:
        probe.close()


def held_screen(runs, idle):
    """Rates while each game of `runs` holds its status screen: I is typed
    on the wizard under the cursor, and a key the game ignores ends it."""
    games = {name: run for name, run in runs.items() if name in ("game", "reference")}
    for game, _ in games.values():
        before = game.shot().data
        game.keys("i", pause=0)
        wait_until(lambda: game.shot().data != before, 10, "the status screen")
    time.sleep(0.5)
    before = sample(runs)
    time.sleep(idle)
    found = rates(before, sample(runs))
    for game, _ in games.values():
        game.keys("h", pause=0)
        game.settled()
    return found


def first_frames(build, count):
    """Ms from start to the first frame on screen of `count` starts, each on a
    fresh display: to its image, through DAMAGE, when the probe can run, or
    else to the screenshot that shows it (the later bound)."""
    found = []
    for _ in range(count):
        with VirtualDisplay() as xd:
            game = Game(build, display=xd)
            try:
                if KeyProbe.missing() is None:
                    probe = KeyProbe(xd.name)
                    try:
                        started = time.monotonic()
                        game.start()
                        found.append(probe.first_frame(game, started))
                    finally:
                        probe.close()
                    continue
                clock = Clock()
                game.start()
                game.wid = None
                while not game.wid:
                    if not game.running():
                        raise RuntimeError("the game ended during start-up: %r" % (game.finish(),))
                    game.wid = find_window(xd.name)
                origin = game.origin()
                while True:
                    taken = clock.ms()
                    if first_frame(Shot.grab(xd.name, origin)):
                        found.append(taken)
                        break
                    if taken > 30000:
                        raise TimeoutError("no first frame in 30 s")
            finally:
                game.stop()
    return found


def window_run(build, reference, idle, play, keys, starts):
    """Start-up, idle and play beside the yardsticks, key latency, memory,
    the bigger window and the first frames of fresh starts."""
    report = {}
    with Yardsticks(build, reference) as sticks, VirtualDisplay() as xd:
        game = Game(build, display=xd)
        try:
            clock = Clock()
            game.start()
            pid = game.proc.pid
            report.update(settle_game(game, clock))
            if reference:
                ref, _ = sticks.runs["reference"]
                settle_game(ref)
            sticks.check()
            runs = dict(sticks.runs, game=(game, xd))
            before = sample(runs)
            time.sleep(idle)
            report["idle"] = rates(before, sample(runs))
            report["screen"] = held_screen(runs, idle)

            if keys and not KeyProbe.missing():
                report["latencies"] = key_latencies(xd.name, keys)
                if reference:
                    report["ref_latencies"] = key_latencies(sticks.runs["reference"][1].name, keys)
            memory = status_fields("/proc/%d/status" % pid)
            if play and not KeyProbe.missing():
                others = {k: v for k, v in sticks.runs.items() if k != "reference"}
                report["turning"], report["blinking"] = play_phases(game, xd, others, play)
                if reference:
                    ref, ref_xd = sticks.runs["reference"]
                    report["ref_turning"], report["ref_blinking"] = play_phases(ref, ref_xd, others, play)
            game.keys("Escape")
            result = game.finish(timeout=15)
        finally:
            game.stop()

        if play and not KeyProbe.missing():
            with VirtualDisplay(width=640 * SCALE + 40, height=480 * SCALE + 40) as big:
                scaled = Game(build, display=big, command=[os.path.join(build, BINARY), "--scale", str(SCALE)])
                try:
                    scaled.start()
                    # The start-up's screenshots look for the picture at scale 1.
                    scaled.window()
                    time.sleep(1)
                    scaled.settled()
                    others = {k: v for k, v in sticks.runs.items() if k != "reference"}
                    report["scaled"], _ = play_phases(scaled, big, others, play)
                finally:
                    scaled.stop()
        if starts:
            report["starts"] = first_frames(build, starts)

    for key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
        report[key] = memory.get(key, "?").strip()
    report["exit"] = result
    return report


SLEEP_CALL = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(nanosleep|clock_nanosleep)\((.*)")
OPEN_CALL = re.compile(r'^(\d+)\s+(\d+\.\d+)\s+openat\(.*"font\.dat"')
WRITE_CALL = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+writev\(")
TIMEOUT = re.compile(r"\{tv_sec=(\d+), tv_(nsec|usec)=(\d+)\}")
# Writes closer than this belong to one flush of the X queue.
FLUSH_GAP = 0.002


def read_trace(log):
    """The game thread's pacing rests [(epoch time, ms)] and its flushes of
    frames to the X server [epoch time], from an strace -f -ttt log. The
    window is set up before font.dat is loaded; from then on, every write of
    the game thread to the X server sends a frame that changed the picture."""
    main, rests, flushes, playing = None, [], [], False
    with open(log) as f:
        for line in f:
            pid = int(line.split(None, 1)[0])
            if main is None:
                main = pid
            if pid != main:
                continue
            if OPEN_CALL.match(line):
                playing = True
                continue
            w = WRITE_CALL.match(line)
            if w:
                t = float(w.group(2))
                if playing and not (flushes and t - flushes[-1][1] < FLUSH_GAP):
                    flushes.append([t, t])
                elif playing:
                    flushes[-1][1] = t
                continue
            m = SLEEP_CALL.match(line)
            if not m:
                continue
            t = TIMEOUT.search(m.group(4))
            if not t:
                continue
            unit = 1e6 if t.group(2) == "nsec" else 1e3
            ms = int(t.group(1)) * 1000 + int(t.group(3)) / unit
            if ms in PACING_RESTS:
                rests.append((float(m.group(2)), int(ms)))
    return rests, [first for first, _ in flushes]


def traced_run(build, idle, strace):
    """Pacing rests and start-up of a run whose game-thread sleeps and writes
    strace logs."""
    work = tempfile.mkdtemp(prefix="wizperf-")
    log = os.path.join(work, "strace.log")
    try:
        with VirtualDisplay() as xd:
            env = dict(os.environ, DISPLAY=xd.name)
            env.pop("XAUTHORITY", None)
            no_sound_server(env, os.path.join(work, "runtime"))
            with open(os.path.join(work, "err"), "wb") as err:
                proc = subprocess.Popen(
                    [strace, "-f", "-qq", "-ttt", "-o", log,
                     "--seccomp-bpf", "-e", "trace=execve,openat,writev,nanosleep,clock_nanosleep",
                     os.path.join(build, BINARY)],
                    cwd=build, env=env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
                try:
                    def ready():
                        if proc.poll() is not None:
                            raise RuntimeError("the traced game ended early")
                        # strace creates its log only once it runs.
                        return os.path.exists(log) and len(read_trace(log)[0]) > OPENING_FRAMES + 1
                    wait_until(ready, 30, "the traced game's main loop", step=0.1)
                    time.sleep(1 + idle)
                    wid = wait_until(lambda: find_window(xd.name), 10, "the window")
                    escape = time.time()
                    subprocess.run(["xdotool", "key", "--window", wid, "Escape"], env=env,
                                   capture_output=True, timeout=10)
                    status = proc.wait(15)
                finally:
                    if proc.poll() is None:
                        os.killpg(proc.pid, 9)
                        proc.wait()
        rests, flushes = read_trace(log)
        with open(log) as f:
            exec_time = float(f.readline().split()[1])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # The opening's frames each change the picture, and so does the main
    # loop's first, which draws the cursor square; the window of idle play
    # starts a second after it and ends half a second before Escape.
    if len(flushes) <= OPENING_FRAMES:
        raise RuntimeError("the traced game thread sent %d frames to X, not the opening's %d and"
                           " the main loop's first" % (len(flushes), OPENING_FRAMES))
    first, ready = flushes[0], flushes[OPENING_FRAMES]
    lo, hi = ready + 1, escape - 0.5
    idle_rests = [ms for t, ms in rests if lo <= t < hi]
    return {
        "status": status,
        "first": (first - exec_time) * 1000,
        "ready": (ready - exec_time) * 1000,
        "span": hi - lo,
        "frames": len(idle_rests),
        "changed": len([t for t in flushes if lo <= t < hi]),
        "mix": {ms: idle_rests.count(ms) for ms in PACING_RESTS},
    }


def between(bounds):
    return "between %3.0f and %3.0f" % bounds


def print_threads(title, threads, names):
    cpu, wakes = sum(t[1] for t in threads), sum(t[2] for t in threads)
    print("  %-40s %6.2f %%  %6.0f" % (title, 100 * cpu, wakes))
    for n, (tid, cpu_share, wake_rate, _) in enumerate(threads):
        name = names[n] if n < len(names) else "a thread started later"
        print("    %-38s %6.2f %%  %6.0f   tid %d" % (name, 100 * cpu_share, wake_rate, tid))
    return cpu, wakes


def percentile(values, share):
    return values[min(len(values) - 1, int(share * len(values)))]


def latency_line(latencies):
    seen = sorted(ms for ms in latencies if ms is not None)
    if not seen:
        return "no press changed the screen", float("inf"), float("inf")
    worst = seen[-1] if len(seen) == len(latencies) else float("inf")
    line = "min %.1f, median %.1f, 90 %% %.1f, max %.1f: at most %.2f frames of %d ms" % (
        seen[0], percentile(seen, 0.5), percentile(seen, 0.9), seen[-1], seen[-1] / FRAME_MS, FRAME_MS)
    if len(seen) < len(latencies):
        line += "; %d presses changed nothing within a second" % (len(latencies) - len(seen))
    return line, percentile(seen, 0.5), worst


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder with the game, the bare loop, font.dat and wizard.dat (default: build/)")
    parser.add_argument("--reference", help="build folder of an earlier game, run idle beside it")
    parser.add_argument("--idle", type=float, default=10, help="seconds of idle play measured (default 10)")
    parser.add_argument("--play", type=float, default=5,
                        help="seconds of turning and of the blinking caption, each (default 5; 0 leaves them out)")
    parser.add_argument("--keys", type=int, default=40, help="key presses timed for the latency (default 40)")
    parser.add_argument("--starts", type=int, default=10, help="fresh starts timed to the first frame (default 10)")
    parser.add_argument("--no-strace", action="store_true", help="leave out the traced run")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    reference = os.path.abspath(args.reference) if args.reference else None
    for folder, program in ((build, BINARY), (build, BARE_LOOP), (reference, BINARY)):
        if folder and not os.path.exists(os.path.join(folder, program)):
            sys.exit("perf.py: no %s in %s; build it first (cmake --build %s --target %s)"
                     % (program, folder, folder, program))
    use_build(build)

    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("wizboard in a real window: Xvfb 800x600x24, %s (%s build)%s; load average %s on %d cores"
          % (build, build_type(build), ", beside %s" % reference if reference else "", load, os.cpu_count()))
    w = window_run(build, reference, args.idle, args.play, args.keys, args.starts)
    goals = []
    print("\nStart-up, ms after the process was started")
    print("  window mapped        %s   xdotool search finds the window" % between(w["mapped"]))
    print("  first frame shown    %s   a screenshot shows the border white at (0,0) and the board"
          " green at its centre" % between(w["first"]))
    print("  play ready           %s   a screenshot shows the cursor square, which the opening"
          " animation hides" % between(w["ready"]))

    idle = w["idle"]
    game, bare, floor = idle["game"], idle["bare"], idle["pacing"]
    print("\nIdle play, %.1f s of the main loop showing the settled picture, beside the yardsticks"
          " over the same seconds" % idle["span"])
    print("  %-40s %8s  %6s" % ("", "CPU", "wake-ups a second"))
    print_threads("the game", game["threads"], GAME_THREADS)
    print_threads("the bare loop", bare["threads"], BARE_THREADS)
    print_threads("the pacing floor", floor["threads"], ("its one thread",))
    if reference:
        print_threads("the earlier build (--reference)", idle["reference"]["threads"], GAME_THREADS)
    fps = game["threads"][0][3]
    floor_frame = floor["cpu"] / (1000 / FRAME_MS)
    game_frame = game["threads"][0][1] / fps if fps else float("inf")
    copy = bare["threads"][0][1] / (1000 / FRAME_MS) - floor_frame
    print("  the game beside the bare loop: %.3f of its CPU, %.2f of its wake-ups"
          % (game["cpu"] / bare["cpu"], game["wakes"] / bare["wakes"]))
    print("  the game thread: %.1f µs a frame above the pacing floor's %.1f; the bare loop's page copy"
          " %.1f µs above it" % (1e6 * (game_frame - floor_frame), 1e6 * floor_frame, 1e6 * copy))
    print("  X server for the game: %.3f %% CPU, %.0f bytes a second written to it" % (100 * game["server"], game["bytes"]))
    if reference:
        ref = idle["reference"]
        print("  X server for the earlier build: %.3f %% CPU, %.0f bytes a second; the earlier build"
              " %.3f of the bare loop's CPU" % (100 * ref["server"], ref["bytes"], ref["cpu"] / bare["cpu"]))
    print("  frames a second: %.1f, the game thread's sleeps, one pacing rest a frame" % fps)
    goals.append(("idle: whole-process CPU at most %.2f of the bare loop's" % GOAL_CPU_SHARE,
                  "%.3f" % (game["cpu"] / bare["cpu"]), game["cpu"] <= GOAL_CPU_SHARE * bare["cpu"]))
    goals.append(("idle: wake-ups at most %d a second, all threads" % GOAL_WAKEUPS,
                  "%.0f" % game["wakes"], game["wakes"] <= GOAL_WAKEUPS))
    if reference:
        ref = idle["reference"]
        for what, key in (("CPU", "server"), ("bytes", "bytes")):
            share = game[key] / ref[key] if ref[key] else 0.0
            goals.append(("idle: X server %s at most %.0f %% of the earlier build's" % (what, 100 * GOAL_SERVER_SHARE),
                          "%.1f %%" % (100 * share), share <= GOAL_SERVER_SHARE))
        pace = idle["reference"]["threads"][0][3]
    else:
        goals.append(("idle: X server CPU and bytes, of the earlier build's", "no --reference", False))
        pace = GOAL_FPS
    goals.append(("idle: frames a second within %.0f %% of %.1f%s" % (100 * GOAL_FPS_SPREAD, pace,
                                                                    ", the earlier build's" if reference else ""),
                  "%.1f" % fps, abs(fps - pace) <= GOAL_FPS_SPREAD * pace))

    screen = w["screen"]
    print("\nThe status screen held, %.1f s, beside the yardsticks over the same seconds" % screen["span"])
    print("  %-40s %8s  %6s" % ("", "CPU", "wake-ups a second"))
    print_threads("the game", screen["game"]["threads"], GAME_THREADS)
    if reference:
        print_threads("the earlier build (--reference)", screen["reference"]["threads"], GAME_THREADS)
    screen_share = screen["game"]["cpu"] / game["cpu"]
    print("  the game: %.2f of its idle play's CPU, %.0f bytes a second written to the X server"
          % (screen_share, screen["game"]["bytes"]))
    if reference:
        ref = screen["reference"]
        print("  the earlier build: %.2f of its idle play's CPU, %.0f bytes a second; the game %.2f of its CPU"
              % (ref["cpu"] / idle["reference"]["cpu"], ref["bytes"], screen["game"]["cpu"] / ref["cpu"]))
    goals.append(("status screen held: whole-process CPU at most %.1f of idle play" % GOAL_SCREEN_SHARE,
                  "%.2f" % screen_share, screen_share <= GOAL_SCREEN_SHARE))

    def changed_frame(phase, idle_game=game):
        """The game thread's µs for a frame that changed, above the floor:
        what the changed frames cost beyond idle ones, and an idle one's."""
        idle_thread = idle_game["threads"][0]
        extra = phase["game"]["threads"][0][1] - idle_thread[1]
        changed = phase["frames"] / phase["span"]
        idle_frame = idle_thread[1] / idle_thread[3] if idle_thread[3] else 0.0
        return (extra / changed if changed else float("inf")) + idle_frame - floor_frame, changed

    if "turning" in w:
        turning, blinking = w["turning"], w["blinking"]
        per_frame, changed = changed_frame(turning)
        print("\nPlay, %.1f s turning the board by a key every other frame" % turning["span"])
        print("  frames that changed: %.1f a second; %.2f image requests each" % (
            changed, turning["requests"] / max(turning["frames"], 1)))
        print("  the game thread: %.1f µs a changed frame above the floor, %.2f of the bare loop's page copy;"
              " whole game %.2f %% CPU" % (1e6 * per_frame, per_frame / copy, 100 * turning["game"]["cpu"]))
        print_threads("    the game, turning", turning["game"]["threads"], GAME_THREADS)
        goals.append(("play: a changed frame at most %.1f page copy of the bare loop" % GOAL_PLAY_COPIES,
                      "%.2f" % (per_frame / copy), per_frame <= GOAL_PLAY_COPIES * copy))
        share = blinking["game"]["cpu"] / game["cpu"]
        print("  the action camera's blinking caption, %.1f s: whole game %.2f %% CPU, %.2f of idle;"
              " %.1f frames a second sent, %.2f requests each" % (
                  blinking["span"], 100 * blinking["game"]["cpu"], share,
                  blinking["frames"] / blinking["span"], blinking["requests"] / max(blinking["frames"], 1)))
        print_threads("    the game, blinking", blinking["game"]["threads"], GAME_THREADS)
        if "ref_turning" in w:
            ref_frame, _ = changed_frame(w["ref_turning"], idle["reference"])
            ref_blink = w["ref_blinking"]["game"]["cpu"] / idle["reference"]["cpu"]
            print("  the earlier build: a changed frame %.1f µs above the floor, %.2f of the page copy;"
                  " the blinking caption %.2f of its idle, %.1f frames a second sent, %.2f requests each; the"
                  " blinking caption now %.2f of the earlier build's idle" % (
                      1e6 * ref_frame, ref_frame / copy, ref_blink,
                      w["ref_blinking"]["frames"] / w["ref_blinking"]["span"],
                      w["ref_blinking"]["requests"] / max(w["ref_blinking"]["frames"], 1),
                      blinking["game"]["cpu"] / idle["reference"]["cpu"]))
        goals.append(("blinking caption: whole-process CPU at most %.1f of idle" % GOAL_BLINK_SHARE,
                      "%.2f" % share, share <= GOAL_BLINK_SHARE))
    if "scaled" in w:
        scaled = w["scaled"]
        big_frame, big_changed = changed_frame(scaled)
        per_request = turning["requests"] / max(turning["frames"], 1)
        big_request = scaled["requests"] / max(scaled["frames"], 1)
        print("  --scale %d, turning: %.1f changed frames a second, %.2f image requests each; the game thread"
              " %.1f µs a changed frame above the floor, %.2f of scale 1's" % (
                  SCALE, big_changed, big_request, 1e6 * big_frame, big_frame / per_frame))
        goals.append(("--scale %d: requests a changed frame at most scale 1's" % SCALE,
                      "%.2f / %.2f" % (big_request, per_request), big_request <= per_request * 1.05))
        goals.append(("--scale %d: a changed frame at most %d x scale 1's" % (SCALE, SCALE * SCALE),
                      "%.2f x" % (big_frame / per_frame), big_frame <= SCALE * SCALE * per_frame))

    if "starts" in w:
        firsts = sorted(w["starts"])
        median = firsts[len(firsts) // 2] if len(firsts) % 2 else sum(firsts[len(firsts) // 2 - 1:][:2]) / 2
        to = "its image (DAMAGE)" if KeyProbe.missing() is None else "the screenshot that shows it"
        print("\nFirst frame of %d fresh starts, ms to %s: median %.0f, %s"
              % (len(firsts), to, median, ", ".join("%.0f" % ms for ms in firsts)))
        goals.append(("first frame at most %d ms, median of the starts" % GOAL_FIRST_MS, "%.0f ms" % median,
                      median <= GOAL_FIRST_MS))

    if args.keys and w.get("latencies") is None:
        print("\nKey latency left out: %s" % KeyProbe.missing())
    elif args.keys:
        print("\nKey latency, %d presses of L at random moments: from the X key event to the screen's"
              " first change" % len(w["latencies"]))
        line, median, worst = latency_line(w["latencies"])
        print("  ms                   %s" % line)
        if "ref_latencies" in w:
            print("  the earlier build    %s" % latency_line(w["ref_latencies"])[0])
        goals.append(("key latency, median and worst, at most %d frames (%d ms)"
                      % (GOAL_LATENCY_FRAMES, GOAL_LATENCY_FRAMES * FRAME_MS),
                      "%.1f, %.1f ms" % (median, worst), worst <= GOAL_LATENCY_FRAMES * FRAME_MS))

    print("\nMemory just before Escape")
    print("  VmHWM (peak RSS)     %12s" % w["VmHWM"])
    print("  VmRSS                %12s   %s private, %s files such as the libraries, %s shared"
          " memory such as an X image" % (w["VmRSS"], w["RssAnon"], w["RssFile"], w["RssShmem"]))
    exit_ok = w["exit"].status == 0 and "ESC pressed . . ." in w["exit"].out
    print("\nEscape: exit status %d%s" % (w["exit"].status, ", \"ESC pressed . . .\" printed" if exit_ok else ""))

    strace = shutil.which("strace")
    if args.no_strace:
        pass
    elif not strace:
        print("\nFrame rate left out: strace is not installed (apt-get install strace)")
    else:
        t = traced_run(build, args.idle, strace)
        print("\nFrame rate, from a second run under strace (it slows system calls a little)")
        print("  frames per second    %7.1f     %d pacing rests of the game thread in %.1f s of idle play"
              % (t["frames"] / t["span"], t["frames"], t["span"]))
        print("  rests asked for      %s" % ", ".join(
            "%d ms: %d" % (ms, n) for ms, n in sorted(t["mix"].items(), reverse=True)))
        print("  frames sent to X     %7d     in idle play, where the picture stays the same" % t["changed"])
        print("  first frame shown    %7.0f     ms after exec: the game thread sends its first frame to X"
              % t["first"])
        print("  play ready           %7.0f     ms after exec: it sends frame %d, the main loop's first"
              % (t["ready"], OPENING_FRAMES + 1))
        exit_ok = exit_ok and t["status"] == 0

    with open("/proc/loadavg") as f:
        print("\nLoad average at the end: %s" % " ".join(f.read().split()[:3]))
    print("\nGoals")
    for what, figure, met in goals:
        print("  %-62s %16s   %s" % (what, figure, "met" if met else "NOT MET"))
    return 0 if exit_ok else 1


if __name__ == "__main__":
    sys.exit(main())
