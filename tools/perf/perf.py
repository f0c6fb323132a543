#!/usr/bin/env python3
"""What the game costs while it runs in a real window, measured from outside.

    tools/perf/perf.py [--build DIR] [--idle SECONDS] [--keys N] [--no-strace]

Runs the built game on a private Xvfb (tests/harness/harness.py) and, beside
it on a second one, the bare loop (tools/perf/bareloop.cpp, the build's
`bareloop` target: Allegro copying a whole page to its window every 20 ms
under its own timer). Prints:

- start-up: when the window is mapped, when the first frame is on screen and
  when play is ready (the opening animation over), each measured from the
  moment the process is started;
- idle play, the game and the bare loop over the same seconds: per thread and
  in all, the CPU (utime + stime in /proc/PID/task/*/stat) and the wake-ups
  (voluntary + nonvoluntary context switches in /proc/PID/task/*/status), and
  the X server's CPU. Allegro's background thread reads the X events, sends
  the window what was drawn and feeds the sound; the bare loop's timer thread
  runs its rest();
- key latency: from a key event put into the X server (XTEST) to the first
  change of the screen that answers it (DAMAGE on the root window), for keys
  that toggle the grid, sent at random moments after the idle measurement;
- peak memory: VmHWM (and VmRSS) from /proc/PID/status just before Escape;
- the frame rate: idle, the game thread sleeps once a frame, in its pacing
  rest, so its voluntary context switches count the frames; and a second run
  under strace logs those rests, how long each asked for, and the frames the
  game thread sends to the X server;
- the goals of the game's idle cost, each with its figure.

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
from harness import (BINARY, COLOUR, Game, Shot, VirtualDisplay, row, starts,  # noqa: E402
                     no_sound_server, use_build, wait_until)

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

# What the game's idle cost should come to, beside the bare loop.
GOAL_CPU_SHARE = 0.5
GOAL_WAKEUPS = 300
GOAL_FPS, GOAL_FPS_SPREAD = 50, 0.02
GOAL_LATENCY_FRAMES = 2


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
    fields = stat_fields(stat_path)
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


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

    def _damage_until(self, deadline):
        """Whether a damage event arrives before the monotonic deadline."""
        while True:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, self.event)
                if ctypes.c_int.from_buffer(self.event).value == self.damage_event:
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.fd], [], [], left)

    def quiet(self, seconds):
        """Read events until the screen has not changed for `seconds`."""
        while self._damage_until(time.monotonic() + seconds):
            pass

    def latency(self, key, timeout=1.0):
        """Ms from pressing `key` to the next change of the screen, or None."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(key.encode()))
        pressed = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        changed = self._damage_until(pressed + timeout)
        answered = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)
        return (answered - pressed) * 1000 if changed else None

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


def window_run(build, idle, keys):
    """Start-up, idle CPU and wake-ups beside the bare loop, key latency and
    memory of one untraced run."""
    report = {}
    with VirtualDisplay() as xd, VirtualDisplay() as bare_xd:
        bare = Game(build, display=bare_xd, command=[os.path.join(build, BARE_LOOP)])
        game = Game(build, display=xd)
        try:
            bare.start()
            clock = Clock()
            game.start()
            pid = game.proc.pid
            report.update(watch_startup(game, clock))
            game.settled()
            time.sleep(1)
            if not bare.running():
                raise RuntimeError("the bare loop ended: %r" % (bare.finish(),))

            def sample():
                return (thread_sample(pid), thread_sample(bare.proc.pid),
                        cpu_seconds("/proc/%d/stat" % xd.proc.pid), time.monotonic())
            game0, bare0, server0, wall0 = sample()
            time.sleep(idle)
            game1, bare1, server1, wall1 = sample()

            if keys and not KeyProbe.missing():
                report["latencies"] = key_latencies(xd.name, keys)
            memory = status_fields("/proc/%d/status" % pid)
            game.keys("Escape")
            result = game.finish(timeout=15)
        finally:
            game.stop()
            bare.stop()

    span = wall1 - wall0
    report["span"] = span
    report["server"] = (server1 - server0) / span
    report["threads"] = thread_rates(game0, game1, span)
    report["bare"] = thread_rates(bare0, bare1, span)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder with the game, the bare loop, font.dat and wizard.dat (default: build/)")
    parser.add_argument("--idle", type=float, default=10, help="seconds of idle play measured (default 10)")
    parser.add_argument("--keys", type=int, default=40, help="key presses timed for the latency (default 40)")
    parser.add_argument("--no-strace", action="store_true", help="leave out the traced run")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for program in (BINARY, BARE_LOOP):
        if not os.path.exists(os.path.join(build, program)):
            sys.exit("perf.py: no %s in %s; build it first (cmake --build %s --target %s)"
                     % (program, build, build, program))
    use_build(build)

    print("wizboard in a real window: Xvfb 800x600x24, %s (%s build)" % (build, build_type(build)))
    w = window_run(build, args.idle, args.keys)
    goals = []
    print("\nStart-up, ms after the process was started")
    print("  window mapped        %s   xdotool search finds the window" % between(w["mapped"]))
    print("  first frame shown    %s   a screenshot shows the border white at (0,0) and the board"
          " green at its centre" % between(w["first"]))
    print("  play ready           %s   a screenshot shows the cursor square, which the opening"
          " animation hides" % between(w["ready"]))

    print("\nIdle play, %.1f s of the main loop redrawing the settled picture, and the bare loop"
          " over the same seconds" % w["span"])
    print("  %-40s %8s  %6s" % ("", "CPU", "wake-ups a second"))
    game_cpu, game_wakes = print_threads("the game", w["threads"], GAME_THREADS)
    bare_cpu, bare_wakes = print_threads("the bare loop", w["bare"], BARE_THREADS)
    print("  the game beside the bare loop: %.2f of its CPU, %.2f of its wake-ups"
          % (game_cpu / bare_cpu, game_wakes / bare_wakes))
    print("  X server CPU for the game: %.2f %%" % (100 * w["server"]))
    # Idle, the game thread sleeps once a frame, in its pacing rest, and
    # nowhere else: the picture stays the same, so nothing is sent to X.
    fps = w["threads"][0][3]
    print("  frames a second: %.1f, the game thread's sleeps, one pacing rest a frame" % fps)
    goals.append(("whole-process CPU at most %.2f of the bare loop's" % GOAL_CPU_SHARE,
                  "%.2f" % (game_cpu / bare_cpu), game_cpu <= GOAL_CPU_SHARE * bare_cpu))
    goals.append(("wake-ups at most %d a second, all threads" % GOAL_WAKEUPS,
                  "%.0f" % game_wakes, game_wakes <= GOAL_WAKEUPS))
    goals.append(("%d frames a second within %.0f %%" % (GOAL_FPS, 100 * GOAL_FPS_SPREAD),
                  "%.1f" % fps, abs(fps - GOAL_FPS) <= GOAL_FPS_SPREAD * GOAL_FPS))

    latencies = w.get("latencies")
    missing = KeyProbe.missing()
    if not args.keys:
        pass
    elif latencies is None:
        print("\nKey latency left out: %s" % missing)
    else:
        seen = sorted(ms for ms in latencies if ms is not None)
        print("\nKey latency, %d presses of L at random moments: from the X key event to the screen's"
              " first change" % len(latencies))
        if seen:
            print("  ms                   min %.1f, median %.1f, 90 %% %.1f, max %.1f: at most %.2f frames of %d ms"
                  % (seen[0], percentile(seen, 0.5), percentile(seen, 0.9), seen[-1], seen[-1] / FRAME_MS, FRAME_MS))
        if len(seen) < len(latencies):
            print("  %d presses changed nothing on the screen within a second" % (len(latencies) - len(seen)))
        worst = seen[-1] if seen and len(seen) == len(latencies) else float("inf")
        goals.append(("key latency at most %d frames (%d ms)" % (GOAL_LATENCY_FRAMES, GOAL_LATENCY_FRAMES * FRAME_MS),
                      "%.1f ms" % worst, worst <= GOAL_LATENCY_FRAMES * FRAME_MS))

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

    print("\nGoals of the idle cost")
    for what, figure, met in goals:
        print("  %-52s %10s   %s" % (what, figure, "met" if met else "NOT MET"))
    return 0 if exit_ok else 1


if __name__ == "__main__":
    sys.exit(main())
