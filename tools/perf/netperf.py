#!/usr/bin/env python3
"""What play across machines costs, measured from outside on one machine.

    tools/perf/netperf.py [--build DIR] [--turns N] [--runs N] [--delay SECONDS]
                          [--only keys,catch-up,restart]

Each game runs in a window on a private Xvfb of its own
(tests/harness/harness.py), in folders of its own, away from any sound
server; a key goes into one display by XTEST and the DAMAGE events of the
displays tell when each screen first changes (tools/perf/perf.py's
KeyProbe). The joiner reaches the host through tests/harness/udpproxy.py,
which passes everything at once ("loopback") or after --delay seconds each
way ("proxy"). Prints:

- keys: the host's player and the joiner's each play --turns turns of
  their own, one after the other: S, four steps (east, west, east, west)
  and Tab, which ends the walk and hands the turn over. For every key, the
  time to the first change of the screen where it was typed and of the other
  machine's; the same keys on one machine alone (--players 2) beside them.
  Each key comes once the screens are quiet, at a moment drawn at random
  within two frames after. Median, 90th percentile and worst, in ms.
- bytes: every datagram between the joiner and the host, both ways, read
  by ENet's protocol header as the proxy passes it on. A datagram's bytes
  are the game's but for ENet's keep-alive pings and their
  acknowledgements, which are counted apart; with headers adds the 28 bytes
  of IPv4 and UDP of each datagram (20 and 8). Per move (S or a step) and
  per hand-over (the Tab that ends the walk, with the joiner's hash), all
  that passes from the key to the next.
- catch-up: a joiner (and, where this build has --watch, a watcher) comes
  into a game that a host resumed from a record of 300 turns: the time from
  the joiner's start to its screen showing the host's board, against the
  same for a game at its start. The moment is the X server's time of the
  last change of the joiner's screen, outside the rows that say who plays
  where, before the first picture of it that shows the host's settled board.
- restart: a joiner is killed in the host's player's turn and started again
  at once with the same --join, from the same account's folders; as long as
  the host refuses it, it is started again a second later, as a player
  would. The time from the first start again to its screen showing the
  host's board, then from the host's player's Tab to the first change of
  the joiner's screen, which must show Kib's turn as its own ("You play
  Kib").

The figures are to read, not a test: nothing here fails on a time. The
exit status says whether every run went as it should.
"""

import argparse
import hashlib
import math
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, VirtualDisplay, use_build  # noqa: E402
from net_test import own_shown, shared_row, window_pixels  # noqa: E402
from perf import KeyProbe, build_type  # noqa: E402
from play_test import turn_shown  # noqa: E402
from udpproxy import Proxy, free_udp_port  # noqa: E402

# The keys of a turn, each with what it is: a move, or the hand-over that
# ends the walk. Two wizards start on the board's middle column, so east and
# west are always free.
TURN_KEYS = (("s", "move"), ("d", "move"), ("a", "move"), ("d", "move"), ("a", "move"), ("Tab", "hand-over"))
HEADERS = 20 + 8                 # IPv4 and UDP, each datagram
LONG_GAME = 300                  # turns of the resumed game
LONG_SEED = 7
NOTICE_SECONDS = 4.5             # the start's notice ("You play Kib") goes after 200 frames
QUIET = 0.15                     # no change this long: a screen has done with a key
PHASE = 0.04                     # a key waits up to this much more, two frames
PHASES = random.Random(1)        # how much, the same from run to run
RETRY = 1.0                      # a refused joiner's player starts it again this much later
MAXSTARTS = 60                   # starts the host may refuse before the tool gives up
KIB = 1                          # the joiner's wizard

# ENet's commands by number (enet/protocol.h), each with its size without
# the data it carries, and where a send's data length is.
ACKNOWLEDGE, PING = 1, 5
COMMAND_SIZE = {1: 8, 2: 48, 3: 44, 4: 8, 5: 4, 6: 6, 7: 8, 8: 24, 9: 8, 10: 12, 11: 16, 12: 24}
DATA_LENGTH_AT = {6: 4, 7: 6, 8: 6, 9: 6, 12: 6}
PEER_CHANNEL = 0xFF              # the channel of ENet's own commands: pings, connection


def enet_parts(data):
    """(the game's bytes, the keep-alive's) of one datagram as ENet sent it,
    or None if it is not read to its end: pings and the acknowledgements of
    ENet's own commands are the keep-alive's; the protocol header goes with
    the rest if there is any."""
    header = 4 if data[0] & 0x80 else 2   # the sent-time flag, high bit of the peer id
    at, ours, keep = header, 0, 0
    while at + 4 <= len(data):
        command, channel = data[at] & 0x0F, data[at + 1]
        size = COMMAND_SIZE.get(command)
        if size is None:                  # not ENet as this tool knows it
            return None
        if command in DATA_LENGTH_AT:
            size += int.from_bytes(data[at + DATA_LENGTH_AT[command]:at + DATA_LENGTH_AT[command] + 2], "big")
        if command == PING or (command == ACKNOWLEDGE and channel == PEER_CHANNEL):
            keep += size
        else:
            ours += size
        at += size
    if at != len(data):
        return None
    if ours:
        return ours + header, keep
    return 0, keep + header


class Traffic:
    """What the proxy passed on, as the proxy's thread tells it."""

    def __init__(self):
        self.datagrams = self.game = self.keep = self.keep_only = self.unread = 0

    def tap(self, data, _to_host):
        parts = enet_parts(data)
        if parts is None:       # counted whole as the game's, and said
            self.unread += 1
            parts = len(data), 0
        ours, keep = parts
        if ours:
            self.datagrams += 1
        else:
            self.keep_only += 1
        self.game += ours
        self.keep += keep

    def sample(self):
        return self.datagrams, self.game, self.keep, self.keep_only


def percentile(values, share):
    """The nearest-rank percentile of a list of numbers."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)]


def spread(found, unit="ms"):
    got = [f for f in found if f is not None]
    if not got:
        return "no change seen"
    line = "median %6.1f, 90 %% %6.1f, worst %6.1f %s" % (
        statistics.median(got), percentile(got, 0.9), max(got), unit)
    return line + ("" if len(got) == len(found) else ", %d of %d seen" % (len(got), len(found)))


def say(name, text):
    print("  %-50s %s" % (name, text), flush=True)


def game(build, display, *options, env=None):
    """A machine of the game; a host asks no router."""
    if "--host" in options:
        options += ("--no-router",)
    return Game(build, display=display, env=env, command=[os.path.join(build, "wizboard"), *options])


def started(*games):
    """Each game's window mapped and its start over, the start's notice gone."""
    for g in games:
        g.window(timeout=30)
    time.sleep(NOTICE_SECONDS)
    for g in games:
        g.settled()


def quiet(*probes):
    for p in probes:
        p.quiet(QUIET)


def ready(*probes):
    """The screens quiet, then a moment at random within two frames, so that
    the keys fall at every point of the frame's pace: a key that always
    came as long after the last change would always find the game in the
    same part of its frame."""
    quiet(*probes)
    time.sleep(PHASES.uniform(0, PHASE))


# ---- Keys --------------------------------------------------------------------

def alone(build, turns):
    """[ms] from each key of the turns of both wizards to its screen's change, one machine."""
    with VirtualDisplay() as xd, game(build, xd, "--players", "2", "--seed", "1") as g:
        started(g)
        probe = KeyProbe(xd.name)
        try:
            found = []
            for _ in range(2 * turns):
                for key, _ in TURN_KEYS:
                    ready(probe)
                    found.append(probe.latencies(key, [probe])[0])
            return found
        finally:
            probe.close()


def across(build, turns, delay):
    """({(whose key, whose screen): [ms]}, {(whose key, kind): [datagrams,
    bytes, count]}, the idle keep-alive's (datagrams, bytes) a second, and
    the datagrams not read to their end), through the proxy at `delay`
    seconds each way."""
    port = free_udp_port()
    traffic = Traffic()
    with VirtualDisplay() as xh, VirtualDisplay() as xj, \
            game(build, xh, "--players", "2", "--remote", "2", "--seed", "1",
                 "--host", "127.0.0.1:%d" % port) as host, \
            Proxy(port, delay=delay, drop=0, duplicate=0, jitter=0, tap=traffic.tap) as proxy, \
            game(build, xj, "--join", "127.0.0.1:%d" % proxy.port) as joiner:
        started(host, joiner)
        probes = {"host": KeyProbe(xh.name), "joiner": KeyProbe(xj.name)}
        try:
            quiet(*probes.values())
            before, since = traffic.sample(), time.monotonic()
            time.sleep(5)
            spent, after = time.monotonic() - since, traffic.sample()
            idle = ((after[3] - before[3]) / spent, (after[2] - before[2]) / spent)
            times = {(k, s): [] for k in probes for s in probes}
            kinds = {(k, kind): [0, 0, 0] for k in probes for _, kind in TURN_KEYS}
            # Orrin's turn is the host's, Kib's the joiner's. What passes
            # from one key to the next is the first one's, the keep-alive
            # apart, so that nothing comes between.
            counting, mark = None, None

            def counted(now):
                if counting:
                    counting[0] += now[0] - mark[0]
                    counting[1] += now[1] - mark[1]
                    counting[2] += 1

            for _ in range(turns):
                for whose in ("host", "joiner"):
                    other = "joiner" if whose == "host" else "host"
                    for key, kind in TURN_KEYS:
                        ready(*probes.values())
                        now = traffic.sample()
                        counted(now)
                        counting, mark = kinds[whose, kind], now
                        own, seen = probes[whose].latencies(key, [probes[whose], probes[other]],
                                                            timeout=2 + 4 * delay)
                        times[whose, whose].append(own)
                        times[whose, other].append(seen)
            # The last acknowledgement is a round trip behind the last change.
            time.sleep(2 * delay + 0.5)
            counted(traffic.sample())
            for g in (joiner, host):
                if not g.running():
                    raise RuntimeError("a machine ended during the keys: %r" % (g.finish(),))
            return times, kinds, idle, traffic.unread
        finally:
            for p in probes.values():
                p.close()


def report_keys(build, turns, delay):
    print("Keys, %d turns of each player (%d keys each), in ms from the key:" % (turns, turns * len(TURN_KEYS)))
    say("one machine, the key's own screen", spread(alone(build, turns)))
    for link, wait in (("loopback", 0), ("proxy at %d ms each way" % round(delay * 1000), delay)):
        times, kinds, idle, unread = across(build, turns, wait)
        print(" %s:" % link)
        say("host's key, on the host's screen", spread(times["host", "host"]))
        say("host's key, on the joiner's screen", spread(times["host", "joiner"]))
        say("joiner's key, on the joiner's screen", spread(times["joiner", "joiner"]))
        say("joiner's key, on the host's screen", spread(times["joiner", "host"]))
        for (whose, kind), (datagrams, payload, count) in kinds.items():
            say("bytes per %s of the %s's, both ways" % (kind, whose),
                "%5.1f without headers, %5.1f with, in %.2f datagrams" % (
                    payload / count, (payload + HEADERS * datagrams) / count, datagrams / count))
        say("keep-alive while idle, a second", "%5.1f without headers, %5.1f with, in %.2f datagrams" % (
            idle[1], idle[1] + HEADERS * idle[0], idle[0]))
        if unread:
            say("datagrams not read as ENet's", "%d, counted whole as the game's" % unread)


# ---- Catching up ---------------------------------------------------------------

SETTLED = 1.0                    # no change of a shared row this long: a newcomer has caught up


def shown_at(probe, newcomer, host, began, timeout=60):
    """Ms from `began` (monotonic) to newcomer's screen showing host's board,
    or None if it ended first or never did. Its pictures are kept until
    its shared rows have not changed for SETTLED; the host's board is then
    its settled picture, and the moment is the X server's time of the last
    change of a shared row before the first of the newcomer's pictures that
    shows that board. (A picture of the host's taken beside each of the
    newcomer's could show both before the start of play, and so alike.)"""
    changed, seen = [], []       # server times of shared rows' changes; (time looked, picture)
    top = 0
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if not newcomer.running():
            return None
        for stamp, x, y, w, h in probe.changes():
            if any(shared_row(r - top) for r in range(y, y + h)):
                changed.append(stamp)
        now = int(time.monotonic() * 1000) % 2 ** 32
        if seen and changed and (now - changed[-1]) % 2 ** 32 > SETTLED * 1000:
            break
        if newcomer.wid is None:
            ids = newcomer._windows()
            if not ids:
                time.sleep(0.02)
                continue
            newcomer.wid = ids[0]
            top = newcomer.origin()[1]
        try:
            picture = hashlib.sha1(window_pixels(newcomer.shot())).digest()
        except (RuntimeError, subprocess.CalledProcessError):   # its window has just gone
            continue
        seen.append((int(time.monotonic() * 1000) % 2 ** 32, picture))
        time.sleep(0.01)
    else:
        return None
    board = hashlib.sha1(window_pixels(host.settled())).digest()
    for looked, picture in seen:
        if picture == board:
            before = [c for c in changed if (looked - c) % 2 ** 32 < 2 ** 31]
            return (before[-1] - int(began * 1000)) % 2 ** 32 if before else None
    return None


def has_watch(build):
    said = subprocess.run([os.path.join(build, "wizboard"), "--help"], capture_output=True, text=True, timeout=30)
    return "--watch" in said.stdout


def catch_up(build, record, watch):
    """(the joiner's ms, the watcher's or None) into the host of `record`, or
    of a new game without one."""
    port = free_udp_port()
    at = "127.0.0.1:%d" % port
    hosting = ("--resume", record) if record else ("--players", "2", "--seed", str(LONG_SEED))
    with VirtualDisplay() as xh, VirtualDisplay() as xj, VirtualDisplay() as xw, \
            game(build, xh, *hosting, "--host", at, "--remote", "2") as host:
        host.window(timeout=30)
        host.settled()
        probe = KeyProbe(xj.name)
        try:
            quiet(probe)
            joiner = game(build, xj, "--join", at)
            began = time.monotonic()
            with joiner:
                joined = shown_at(probe, joiner, host, began)
                watched = None
                if watch:
                    host.settled()
                    wprobe = KeyProbe(xw.name)
                    try:
                        quiet(wprobe)
                        watcher = game(build, xw, "--join", at, "--watch")
                        began = time.monotonic()
                        with watcher:
                            watched = shown_at(wprobe, watcher, host, began)
                    finally:
                        wprobe.close()
            return joined, watched
        finally:
            probe.close()


def report_catch_up(build, runs, folder):
    record = os.path.join(folder, "long.wzr")
    made = subprocess.run([os.path.join(build, "tests", "wizplayrecord"), str(LONG_GAME), "--record", record,
                           "--players", "2", "--seed", str(LONG_SEED)], cwd=build, capture_output=True,
                          text=True, timeout=120)
    if made.returncode != 0:
        raise RuntimeError("wizplayrecord: %s" % made.stderr.strip())
    with open(record) as f:
        moves = sum(1 for line in f if line.split(" ")[0] in ("begin", "step", "end", "pass"))
    watch = has_watch(build)
    print("Catching up, %d runs, in ms from the newcomer's start to the host's board on its screen:" % runs)
    for name, kept in (("a new game", None), ("%d turns, %d moves" % (LONG_GAME, moves), record)):
        found = [catch_up(build, kept, watch) for _ in range(runs)]
        say("a joiner, " + name, spread([j for j, _ in found]))
        if watch:
            say("a watcher, " + name, spread([w for _, w in found]))
    if not watch:
        say("a watcher", "skipped: this build has no --watch")


# ---- A joiner started again ----------------------------------------------------

def restart(build, account):
    """(ms from the start again to the host's board, ms from the host's
    player's Tab to Kib's turn on the joiner's screen as its own, starts
    the host refused, the last line of the last refused) of a joiner killed
    and started again."""
    port = free_udp_port()
    at = "127.0.0.1:%d" % port
    env = {"XDG_STATE_HOME": os.path.join(account, "state")}
    with VirtualDisplay() as xh, VirtualDisplay() as xj, \
            game(build, xh, "--players", "2", "--remote", "2", "--seed", "1", "--host", at) as host:
        first = game(build, xj, "--join", at, env=env)
        with first:
            started(host, first)
            # Orrin's turn, the host's player's: the computer would not play Kib yet.
            os.killpg(first.proc.pid, signal.SIGKILL)
            first.finish()
        probes = [KeyProbe(xh.name), KeyProbe(xj.name)]
        try:
            refused, why = 0, None
            began = time.monotonic()
            while True:
                quiet(probes[1])
                joiner = game(build, xj, "--join", at, env=env)
                with joiner:
                    joined = shown_at(probes[1], joiner, host, began)
                    if joined is None and joiner.running():
                        raise RuntimeError("the joiner started again never showed the host's board")
                    if joined is None:
                        result = joiner.finish()
                        if result.status != 1 or refused == MAXSTARTS:
                            raise RuntimeError("the joiner started again ended: %r" % (result,))
                        refused += 1
                        why = (result.err.strip().splitlines() or [""])[-1]
                        time.sleep(RETRY)
                        continue
                    quiet(*probes)
                    passed = probes[0].latencies("Tab", [probes[1]], timeout=10)[0]
                    shot = joiner.settled()
                    own = passed if turn_shown(shot) == KIB and own_shown(shot, "Kib") else None
                    return joined, own, refused, why
        finally:
            for p in probes:
                p.close()


def report_restart(build, runs, folder):
    found = []
    for n in range(runs):
        account = os.path.join(folder, "account%d" % n)
        os.makedirs(account)
        found.append(restart(build, account))
    print("A joiner killed and started again at once, %d runs:" % runs)
    say("from the start again to the host's board on it", spread([f[0] for f in found]))
    say("then the host's Tab to Kib's turn on it, its own", spread([f[1] for f in found]))
    say("starts the host refused, a second apart", spread([f[2] for f in found], unit="starts"))
    for line in sorted({f[3] for f in found if f[3]}):
        say("... each refused start said", line)


def machine():
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%d cores (%s), load average %s" % (os.cpu_count(), model, load)


PARTS = ("keys", "catch-up", "restart")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    parser.add_argument("--turns", type=int, default=10, help="turns each player plays for the keys (default 10)")
    parser.add_argument("--runs", type=int, default=5, help="runs of the catch-up and the restart (default 5)")
    parser.add_argument("--delay", type=float, default=0.1, help="the proxy's delay each way (default 0.1 s)")
    parser.add_argument("--only", default=",".join(PARTS), help="of %s, comma-separated (default all)"
                        % ", ".join(PARTS))
    args = parser.parse_args()
    parts = args.only.split(",")
    if any(p not in PARTS for p in parts) or args.turns < 1 or args.runs < 1 or args.delay < 0:
        parser.error("--only takes %s; --turns and --runs at least 1, --delay at least 0" % ", ".join(PARTS))
    build = os.path.abspath(args.build)
    use_build(build)
    why = KeyProbe.missing()
    if why:
        sys.exit("netperf: " + why)
    # Stopped from outside, it ends as at Ctrl+C, through every cleaning-up
    # of its games, displays and folders, which a plain SIGTERM would skip.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    print("netperf: %s build, %s" % (build_type(build), machine()), flush=True)
    folder = tempfile.mkdtemp(prefix="wizboard-netperf-")
    try:
        if "keys" in parts:
            report_keys(build, args.turns, args.delay)
        if "catch-up" in parts:
            report_catch_up(build, args.runs, folder)
        if "restart" in parts:
            report_restart(build, args.runs, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("netperf: load average %s at the end" % machine().rsplit(" ", 1)[1])


if __name__ == "__main__":
    main()
