"""A bad network between two machines on one host, for the network scenarios:
the kernel here has no netem, so UDP goes through this proxy instead.

    with Proxy(target_port, delay=0.2, drop=0.1, duplicate=0.05, jitter=0.1) as p:
        ...  # joiners connect to 127.0.0.1:p.port instead of target_port

Every datagram, either way, is dropped with probability `drop`, else sent
after `delay` plus up to `jitter` seconds, chosen afresh for each, so that
later ones may overtake earlier ones; with probability `duplicate` it is sent
a second time, later still. Each client address gets a socket of its own
towards the target, as a router's port mapping would; with `spread`, each
of those sockets has a loopback address of its own (127.0.0.2, 127.0.0.3,
...), so that the target sees each client as a machine of its own. The
random choices come from `seed`, so a run can be repeated. Setting `deaf`
drops from then on every datagram towards the clients, and none from them.
`tap(data, to_target)`, if given, is told of every datagram as it is sent on,
from the proxy's thread.

    with p.held():
        ...  # nothing goes on either way; then all of it, in its order

holds the link: datagrams are taken and kept, and go on once it is let go,
each no earlier than its own delay. What a machine shows meanwhile it cannot
have heard from the other.
"""

import contextlib
import heapq
import random
import select
import socket
import threading
import time


def free_udp_port():
    """A UDP port on 127.0.0.1 that nothing holds now."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Proxy:
    def __init__(self, target_port, delay=0.2, drop=0.1, duplicate=0.05, jitter=0.1, seed=1, spread=False,
                 tap=None):
        self.target = ("127.0.0.1", target_port)
        self.delay, self.drop, self.duplicate, self.jitter = delay, drop, duplicate, jitter
        self.spread = spread
        self.deaf = False
        self.random = random.Random(seed)
        self.tap = tap
        self.front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.front.bind(("127.0.0.1", 0))
        self.port = self.front.getsockname()[1]
        self.backs = {}            # client address -> socket towards the target
        self.clients = {}          # that socket -> client address
        self.queue = []            # (when, order, socket, data, address)
        self.order = 0
        self.stopping = False
        self.holding = False
        self.counts = {"passed": 0, "dropped": 0, "duplicated": 0}
        self.bytes = 0             # UDP payload sent on, both ways
        self.thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping = True
        self.thread.join(5)
        for s in [self.front, *self.backs.values()]:
            s.close()

    @contextlib.contextmanager
    def held(self):
        self.holding = True
        try:
            yield self
        finally:
            self.holding = False

    def _schedule(self, sock, data, address):
        if self.random.random() < self.drop:
            self.counts["dropped"] += 1
            return
        copies = 2 if self.random.random() < self.duplicate else 1
        self.counts["duplicated"] += copies - 1
        for _ in range(copies):
            when = time.monotonic() + self.delay + self.random.random() * self.jitter
            self.order += 1
            heapq.heappush(self.queue, (when, self.order, sock, data, address))

    def _run(self):
        while not self.stopping:
            timeout = 0.01
            if self.queue:
                timeout = max(0.0, min(timeout, self.queue[0][0] - time.monotonic()))
            ready, _, _ = select.select([self.front, *self.backs.values()], [], [], timeout)
            for sock in ready:
                try:
                    data, address = sock.recvfrom(65536)
                except OSError:
                    continue
                if sock is self.front:
                    back = self.backs.get(address)
                    if back is None:
                        back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                        back.bind(("127.0.0.%d" % (2 + len(self.backs)) if self.spread else "127.0.0.1", 0))
                        self.backs[address] = back
                        self.clients[back] = address
                    self._schedule(back, data, self.target)
                elif self.deaf:
                    self.counts["dropped"] += 1
                else:
                    self._schedule(self.front, data, self.clients[sock])
            now = time.monotonic()
            while self.queue and self.queue[0][0] <= now and not self.holding:
                _, _, sock, data, address = heapq.heappop(self.queue)
                try:
                    sock.sendto(data, address)
                    self.counts["passed"] += 1
                    self.bytes += len(data)
                    if self.tap:
                        self.tap(data, address == self.target)
                except OSError:
                    pass
