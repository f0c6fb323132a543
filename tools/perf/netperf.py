#!/usr/bin/env python3
"""What play across machines costs, measured from outside on loopback.

    tools/perf/netperf.py [--build DIR] [--moves N]

Two persons each pass their turn with Tab, one after the other. Each game
runs in a window on a private Xvfb of its own (tests/harness/harness.py),
and a key goes into one display by XTEST while the DAMAGE events of the other
tell when its screen first changes (tools/perf/perf.py's KeyProbe). Prints:

- key to frame alone: one machine, --players 2, Tab pressed and its own
  screen's change, the figure the network's stands beside;
- key to frame across machines: the host (--host, --remote 2) and a joiner
  on 127.0.0.1, through the proxy at no delay and again at 100 ms each way;
  each machine's Tab to its own screen (the host plays it at once, the joiner
  shows its own at once and the host's answer confirms it), the joiner's Tab
  to the host's screen (the move goes to the host, which checks and plays
  it), and the host's Tab to the joiner's screen (the host plays it at once
  and sends it);
- bytes per move: every UDP byte both ways, ENet's acknowledgements and its
  keep-alive pings included, counted by a proxy that passes everything at
  once (tests/harness/udpproxy.py), over the moves measured, less the bytes
  of as long a time without moves.

Median and worst of each, in ms. The figures are to read, not a test.
"""

import argparse
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, VirtualDisplay, use_build  # noqa: E402
from perf import KeyProbe  # noqa: E402
from udpproxy import Proxy, free_udp_port  # noqa: E402


def press_and_watch(press, watch, key="Tab", timeout=2.0):
    """Ms from `key` pressed on one probe's display to the first change of
    the other's, or None."""
    watch.quiet(0.15)
    return press.latency(key, timeout, watch)


def summary(name, found):
    got = [f for f in found if f is not None]
    if not got:
        return "%-60s no change seen" % name
    return "%-60s median %5.1f ms, worst %5.1f ms, %d of %d seen" % (
        name, statistics.median(got), max(got), len(got), len(found))


def game(build, display, *options):
    return Game(build, display=display, command=[os.path.join(build, "wizboard"), *options])


def alone(build, moves):
    with VirtualDisplay() as xd, game(build, xd, "--players", "2", "--seed", "1") as g:
        g.window()
        g.settled()
        probe = KeyProbe(xd.name)
        try:
            return [press_and_watch(probe, probe) for _ in range(moves)]
        finally:
            probe.close()


def across(build, moves, delay):
    port = free_udp_port()
    with VirtualDisplay() as xh, VirtualDisplay() as xj, \
            game(build, xh, "--players", "2", "--remote", "2", "--seed", "1",
                 "--host", "127.0.0.1:%d" % port) as host, \
            Proxy(port, delay=delay, drop=0, duplicate=0, jitter=0) as proxy, \
            game(build, xj, "--join", "127.0.0.1:%d" % proxy.port) as joiner:
        host.window()
        joiner.window()
        host.settled()
        joiner.settled()
        hp, jp = KeyProbe(xh.name), KeyProbe(xj.name)
        try:
            idle_from = proxy.bytes
            idle_start = time.monotonic()
            time.sleep(2)
            idle_rate = (proxy.bytes - idle_from) / (time.monotonic() - idle_start)
            found = {"host's key on its own screen": [], "joiner's key on its own screen": [],
                     "host's key on the joiner": [], "joiner's key on the host": []}
            start, counted = time.monotonic(), proxy.bytes
            for _ in range(moves):
                # Orrin's turn is the host's, Kib's the joiner's: the turns
                # alternate, and each press waits for the screen it watches.
                for name, press, watch in (("host's key on its own screen", hp, hp),
                                           ("joiner's key on its own screen", jp, jp),
                                           ("host's key on the joiner", hp, jp),
                                           ("joiner's key on the host", jp, hp)):
                    if press is watch:
                        (jp if press is hp else hp).quiet(0.15 + 2 * delay)
                    found[name].append(press_and_watch(press, watch))
            spent = time.monotonic() - start
            per_move = (proxy.bytes - counted - idle_rate * spent) / (4 * moves)
            return found, per_move, idle_rate
        finally:
            hp.close()
            jp.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    parser.add_argument("--moves", type=int, default=30, help="moves timed each way (default 30)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    use_build(build)
    why = KeyProbe.missing()
    if why:
        sys.exit("netperf: " + why)
    print(summary("key to frame, one machine", alone(build, args.moves)))
    for delay in (0, 0.1):
        found, per_move, idle_rate = across(build, args.moves, delay)
        link = "%d ms" % (1000 * delay)
        for name, times in found.items():
            print(summary("key to frame at %s, %s" % (link, name), times))
        print("%-60s %.0f bytes (idle: %.0f bytes a second)" % ("bytes per move at %s, both ways" % link,
                                                               per_move, idle_rate))


if __name__ == "__main__":
    main()
