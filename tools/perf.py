#!/usr/bin/env python3
"""What the game costs while it runs in a real window, measured from outside.

    tools/perf.py [--build DIR] [--idle SECONDS] [--no-strace]

Runs the built game on a private Xvfb (tests/harness/harness.py) and prints:

- start-up: when the window is mapped, when the first frame is on screen and
  when play is ready (the opening animation over), each measured from the
  moment the process is started;
- idle play: the CPU the game uses per second of play while it only redraws
  the same picture at the frame pace, from utime + stime in /proc/PID/stat,
  per thread as well, and the X server's CPU over the same time;
- peak memory: VmHWM (and VmRSS) from /proc/PID/status just before Escape;
- the frame rate, from a second run under strace that logs the sleeps of the
  game thread: each frame it shows ends in one pacing rest of 5 to 20 ms, which
  only a frame coming 20 ms or more after the last one would go without.

Python 3 standard library; the outside tools are those of the harness, and
strace for the frame rate (left out, with a note, when it is missing).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
from harness import (BINARY, COLOUR, Game, Shot, VirtualDisplay, row, starts,  # noqa: E402
                     use_build, wait_until)

CLK_TCK = os.sysconf("SC_CLK_TCK")

# The opening view (angle 269, zoom 100, centre 319,174): board corners for
# board positions (0,0), (150,0), (150,150), as the first-frame scenario has them.
CORNERS = ((638, 174), (324, 120), (0, 173))
BOARD_CENTRE = (319, 174)

# Sleeps of setvisualpage's pacing, in ms: (4 - ticks) * 5 for 0..3 ticks.
PACING_RESTS = (5, 10, 15, 20)
OPENING_FRAMES = 10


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
    """{tid: (cpu seconds, voluntary context switches, start time)} of every thread."""
    sample = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            switches = int(status_fields(base + "status")["voluntary_ctxt_switches"])
            started = int(stat_fields(base + "stat")[19])
            sample[int(tid)] = (cpu_seconds(base + "stat"), switches, started)
        except (OSError, KeyError):
            pass
    return sample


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


def window_run(build, idle):
    """Start-up, idle CPU and memory of one untraced run."""
    report = {}
    with VirtualDisplay() as xd:
        game = Game(build, display=xd)
        try:
            clock = Clock()
            game.start()
            pid = game.proc.pid
            report.update(watch_startup(game, clock))
            game.settled()
            time.sleep(1)

            threads0, server0 = thread_sample(pid), cpu_seconds("/proc/%d/stat" % xd.proc.pid)
            game0, wall0 = cpu_seconds("/proc/%d/stat" % pid), time.monotonic()
            time.sleep(idle)
            game1, wall1 = cpu_seconds("/proc/%d/stat" % pid), time.monotonic()
            threads1, server1 = thread_sample(pid), cpu_seconds("/proc/%d/stat" % xd.proc.pid)

            memory = status_fields("/proc/%d/status" % pid)
            game.keys("Escape")
            result = game.finish(timeout=15)
        finally:
            game.stop()

    span = wall1 - wall0
    report["span"] = span
    report["cpu"] = (game1 - game0) / span
    report["server"] = (server1 - server0) / span
    # In the order the threads were started: the game thread first.
    report["threads"] = [
        (tid, (threads1[tid][0] - threads0[tid][0]) / span,
         (threads1[tid][1] - threads0[tid][1]) / span)
        for tid in sorted(threads1, key=lambda t: (threads1[t][2], t)) if tid in threads0]
    for key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
        report[key] = memory.get(key, "?").strip()
    report["exit"] = result
    return report


SLEEP_CALL = re.compile(
    r"^(\d+)\s+(\d+\.\d+)\s+(pselect6|select|nanosleep|clock_nanosleep)\((.*)")
CLONE_CALL = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+clone3?\(")
TIMEOUT = re.compile(r"\{tv_sec=(\d+), tv_(nsec|usec)=(\d+)\}")


def read_trace(log):
    """The game thread's pacing rests [(epoch time, ms)] and the times it
    started threads, from an strace -f -ttt log."""
    main, rests, clones = None, [], []
    with open(log) as f:
        for line in f:
            if main is None:
                main = int(line.split(None, 1)[0])
            c = CLONE_CALL.match(line)
            if c and int(c.group(1)) == main:
                clones.append(float(c.group(2)))
                continue
            m = SLEEP_CALL.match(line)
            if not m or int(m.group(1)) != main:
                continue
            t = TIMEOUT.search(m.group(4))
            if not t:
                continue
            unit = 1e6 if t.group(2) == "nsec" else 1e3
            ms = int(t.group(1)) * 1000 + int(t.group(3)) / unit
            if ms in PACING_RESTS:
                rests.append((float(m.group(2)), int(ms)))
    return rests, clones


def traced_run(build, idle, strace):
    """Frame rate and start-up of a run whose game-thread sleeps strace logs."""
    work = tempfile.mkdtemp(prefix="wizperf-")
    log = os.path.join(work, "strace.log")
    try:
        with VirtualDisplay() as xd:
            env = dict(os.environ, DISPLAY=xd.name)
            env.pop("XAUTHORITY", None)
            with open(os.path.join(work, "err"), "wb") as err:
                proc = subprocess.Popen(
                    [strace, "-f", "-qq", "-ttt", "-o", log,
                     "--seccomp-bpf", "-e", "trace=execve,clone,clone3,pselect6,select,nanosleep,clock_nanosleep",
                     os.path.join(build, BINARY)],
                    cwd=build, env=env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
                try:
                    def ready():
                        if proc.poll() is not None:
                            raise RuntimeError("the traced game ended early")
                        # strace creates its log only once it runs.
                        return os.path.exists(log) and len(read_trace(log)[0]) > OPENING_FRAMES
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
        rests, clones = read_trace(log)
        with open(log) as f:
            exec_time = float(f.readline().split()[1])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # A frame goes without its rest only when 20 ms have passed since the last
    # show. These frames take about a millisecond, so only the first could, if
    # the timer had been running 20 ms by then; the timer's thread is the last
    # one the game thread starts before that rest.
    first = rests[0][0]
    timer = max((t for t in clones if t < first), default=None)
    first_paced = timer is not None and first - timer < 0.020
    # The opening's frames, then the main loop; the window of idle play starts
    # a second into the main loop and ends half a second before Escape.
    ready = rests[OPENING_FRAMES if first_paced else OPENING_FRAMES - 1][0]
    lo, hi = ready + 1, escape - 0.5
    idle_rests = [ms for t, ms in rests if lo <= t < hi]
    return {
        "status": status,
        "first": (first - exec_time) * 1000,
        "first_paced": first_paced,
        "ready": (ready - exec_time) * 1000,
        "span": hi - lo,
        "frames": len(idle_rests),
        "mix": {ms: idle_rests.count(ms) for ms in PACING_RESTS},
    }


def between(bounds):
    return "between %3.0f and %3.0f" % bounds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder with the game, font.dat and wizard.dat (default: build/)")
    parser.add_argument("--idle", type=float, default=10, help="seconds of idle play measured (default 10)")
    parser.add_argument("--no-strace", action="store_true", help="leave out the traced run")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(build, BINARY)):
        sys.exit("perf.py: no %s in %s; build the game first" % (BINARY, build))
    use_build(build)

    print("wizboard in a real window: Xvfb 800x600x24, %s (%s build)" % (build, build_type(build)))
    w = window_run(build, args.idle)
    print("\nStart-up, ms after the process was started")
    print("  window mapped        %s   xdotool search finds the window" % between(w["mapped"]))
    print("  first frame shown    %s   a screenshot shows the border white at (0,0) and the board"
          " green at its centre" % between(w["first"]))
    print("  play ready           %s   a screenshot shows the cursor square, which the opening"
          " animation hides" % between(w["ready"]))

    print("\nIdle play, %.1f s of the main loop redrawing the settled picture" % w["span"])
    print("  game CPU             %7.2f %%   of one core: %.1f ms of utime + stime per second"
          % (100 * w["cpu"], 1000 * w["cpu"]))
    for n, (tid, cpu, wakes) in enumerate(w["threads"], 1):
        print("    thread %d, tid %-7d %6.2f %%   %5.0f wakeups/s%s" % (
            n, tid, 100 * cpu, wakes, ", the game thread" if n == 1 else ""))
    print("  X server CPU         %7.2f %%   Xvfb, taking in the game's frames" % (100 * w["server"]))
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
        print("  first frame shown    %7.0f     ms after exec: %s" % (t["first"], (
            "the first pacing rest, which follows the first blit" if t["first_paced"] else
            "the first pacing rest, after the first or the second blit")))
        print("  play ready           %7.0f     ms after exec: the rest after frame %d, the main loop's first"
              % (t["ready"], OPENING_FRAMES + 1))
        exit_ok = exit_ok and t["status"] == 0
    return 0 if exit_ok else 1


if __name__ == "__main__":
    sys.exit(main())
