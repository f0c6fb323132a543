#!/usr/bin/env python3
"""Sorts memcheck's findings into the game's faults and the libraries' noise.

Reads memcheck XML files and fails on every invalid read, write, jump or free
and every use of an uninitialised value that has a frame of the game's own
code (gfx/, game/, view/, play/ under ROOT) in any of its stacks: where it
happened, where the memory came from, or where an uninitialised value was
made. Findings wholly inside Allegro, X, ALSA or the C library are listed as
noise and do not fail; tests/soak/allegro.supp is where they are silenced.

Usage: vgcheck.py ROOT XML...
"""

import os
import sys
import xml.etree.ElementTree as ET

GAME_DIRS = ("gfx", "game", "view", "play")
MEMORY_KINDS = {
    "InvalidRead", "InvalidWrite", "InvalidJump", "InvalidFree", "MismatchedFree",
    "InvalidMemPool", "UninitValue", "UninitCondition", "SyscallParam", "Overlap",
}


def frames(error):
    for stack in error.iter("stack"):
        for frame in stack.iter("frame"):
            yield {field: frame.findtext(field, "") for field in ("obj", "fn", "dir", "file", "line")}


def in_game(frame, root):
    folder = os.path.normpath(frame["dir"]) if frame["dir"] else ""
    return any(folder == os.path.join(root, d) or folder.startswith(os.path.join(root, d) + os.sep)
               for d in GAME_DIRS)


def describe(error):
    what = error.findtext("what") or error.findtext("xwhat/text") or ""
    lines = ["%s: %s" % (error.findtext("kind"), what)]
    for stack in error.iter("stack"):
        for frame in stack.iter("frame"):
            place = ("%s:%s" % (frame.findtext("file"), frame.findtext("line"))
                     if frame.findtext("file") else frame.findtext("obj", "?"))
            lines.append("    %s (%s)" % (frame.findtext("fn", "?"), place))
        lines.append("  --")
    return "\n".join(lines[:-1])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root = os.path.realpath(sys.argv[1])
    faults, noise = [], []
    for path in sys.argv[2:]:
        for error in ET.parse(path).getroot().iter("error"):
            if error.findtext("kind") not in MEMORY_KINDS:
                continue
            if any(in_game(f, root) for f in frames(error)):
                faults.append(describe(error))
            else:
                noise.append(describe(error))
    for text in noise:
        print("vgcheck: library noise, not counted:\n" + text)
    for text in faults:
        print("vgcheck: FAULT in the game's code:\n" + text)
    print("vgcheck: %d fault(s) in the game's code, %d finding(s) of library noise"
          % (len(faults), len(noise)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
