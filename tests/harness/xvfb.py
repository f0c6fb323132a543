#!/usr/bin/env python3
"""A private X server for a test or a tool: an Xvfb of its own.

    from xvfb import VirtualDisplay

    with VirtualDisplay() as xd:              # 800x600x24 unless told otherwise
        env = dict(os.environ, DISPLAY=xd.name)

From a shell script, a command runs with DISPLAY set to a fresh display that
goes when the command ends, whatever way it ends:

    python3 tests/harness/xvfb.py COMMAND [ARGS...]

This is the one way the tests and tools start a display:

- Xvfb gets -displayfd: it takes the first free display number itself and
  writes it to a pipe once it accepts clients, so no two servers race for a
  number and no lock file is read.
- -noreset: without it the server resets when its last client leaves, and a
  client that connects during the reset, such as a game started right after
  something else looked at the display, fails with "Allegro cannot start".
- start() returns only once the server has answered the X connection
  handshake on its socket.
- The server is stopped by stop() and the context's exit, at interpreter exit,
  and, should this process be killed outright, by the kernel: it is asked to
  send the server SIGTERM when the thread that started it ends
  (PR_SET_PDEATHSIG), so start displays from a thread that lives as long as
  they do, as the main thread does.
"""

import atexit
import ctypes
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

START_TIMEOUT = 60  # a loaded machine, with sanitizer builds beside it
PR_SET_PDEATHSIG = 1

_libc = ctypes.CDLL(None, use_errno=True)
_running = set()


def die_with_parent():
    """A preexec_fn: the child gets SIGTERM once the thread that starts it ends."""
    parent = os.getpid()

    def arm():
        _libc.prctl(PR_SET_PDEATHSIG, int(signal.SIGTERM), 0, 0, 0)
        # The starter may have gone between the fork and the prctl.
        if os.getppid() != parent:
            os._exit(1)
    return arm


def socket_path(display):
    """The local socket of display ":N" or ":N.S"."""
    return "/tmp/.X11-unix/X%d" % int(display.lstrip(":").split(".")[0])


def connect(display, timeout=10):
    """A socket on which the X server has accepted a connection.

    The handshake sends no authorisation, which suits these servers: they are
    local and started without an authority file."""
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(timeout)
    try:
        sock.connect(socket_path(display))
        sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        status, _, _, _, extra = struct.unpack("<BBHHH", receive(sock, 8))
        receive(sock, 4 * extra)
        if status != 1:
            raise ConnectionError("the X server on %s refused the connection" % display)
    except BaseException:
        sock.close()
        raise
    return sock


def receive(sock, size):
    """Exactly size bytes from sock."""
    buf = b""
    while len(buf) < size:
        part = sock.recv(size - len(buf))
        if not part:
            raise ConnectionError("the X server closed the connection")
        buf += part
    return buf


class VirtualDisplay:
    """A private Xvfb on a display number it picks itself."""

    def __init__(self, width=800, height=600, depth=24, xvfb="Xvfb"):
        self.geometry = "%dx%dx%d" % (width, height, depth)
        self.xvfb = xvfb
        self.number = None
        self.proc = None

    @property
    def name(self):
        return ":%d" % self.number

    def start(self):
        ready, writer = os.pipe()
        log = tempfile.TemporaryFile()
        try:
            self.proc = subprocess.Popen(
                [self.xvfb, "-displayfd", str(writer), "-screen", "0", self.geometry,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent())
            _running.add(self)
            os.close(writer)
            writer = None
            end = time.monotonic() + START_TIMEOUT
            self.number = int(self._read_number(ready, end))
            self._await_answer(end)
        except BaseException as problem:
            self.stop()
            if isinstance(problem, Exception):
                log.seek(0)
                said = log.read().decode("utf-8", "replace").strip()
                raise RuntimeError("Xvfb did not start: %s\n%s" % (problem, said)) from None
            raise
        finally:
            if writer is not None:
                os.close(writer)
            os.close(ready)
            log.close()
        return self

    def _read_number(self, ready, end):
        """The number Xvfb writes once it listens; it closes the pipe unwritten
        when it gives up."""
        line = b""
        while not line.endswith(b"\n"):
            left = end - time.monotonic()
            if left <= 0 or not select.select([ready], [], [], left)[0]:
                raise TimeoutError("no display number within %d s" % START_TIMEOUT)
            part = os.read(ready, 16)
            if not part:
                raise ConnectionError("it ended with status %s" % self.proc.wait())
            line += part
        return line.strip()

    def _await_answer(self, end):
        while True:
            try:
                connect(self.name).close()
                return
            except OSError:
                if self.proc.poll() is not None or time.monotonic() > end:
                    raise
            time.sleep(0.05)

    def stop(self):
        if self.proc is not None:
            if self.proc.poll() is None:
                try:
                    os.killpg(self.proc.pid, signal.SIGTERM)
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                    self.proc.wait()
                except ProcessLookupError:
                    pass
            self.proc = None
        _running.discard(self)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


@atexit.register
def _stop_all():
    for display in list(_running):
        display.stop()


def run_on_display(command):
    """Run command on a fresh display; its exit status, or 128 + its signal."""
    with VirtualDisplay() as display:
        env = dict(os.environ, DISPLAY=display.name)
        env.pop("XAUTHORITY", None)
        child = subprocess.Popen(command, env=env)

        # A signal that would end this process goes to the command instead,
        # which is then waited for, so that the display outlives it. Ctrl-C
        # reaches the command from the terminal by itself.
        def forward(number, _frame):
            child.send_signal(number)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        for number in (signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, forward)
        status = child.wait()
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s COMMAND [ARGS...]" % sys.argv[0])
    sys.exit(run_on_display(sys.argv[1:]))
