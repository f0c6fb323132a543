"""Writes the seeds of fuzz_datafile into tests/corpus/datafile/: small fonts
the check accepts, in every layout it knows, and the shapes of the files that
once got past it into Allegro's loader. The build's own font.dat is added to
the working corpus by tools/fuzz.sh and the smoke test, not kept here.

    python3 tests/corpus/make_datafile.py
"""

import os
import struct


def be32(n):
    return struct.pack(">I", n & 0xFFFFFFFF)


def be16(n):
    return struct.pack(">H", n & 0xFFFF)


def prop(kind, value=b""):
    return b"prop" + kind + be32(len(value)) + value


def obj(kind, body, props=b""):
    return props + kind + be32(len(body)) + be32(len(body)) + body


def datafile(*objects):
    return b"slh.ALL." + be32(len(objects)) + b"".join(objects)


def glyphs(depth, first, last, w, h, ink=0x5A):
    size = (w + 7) // 8 * h if depth in (1, 255) else w * h
    return bytes([depth]) + be32(first) + be32(last) + (be16(w) + be16(h) + bytes([ink]) * size) * (last - first + 1)


def font(*ranges, props=b""):
    return obj(b"FONT", be16(0) + be16(len(ranges)) + b"".join(ranges), props)


SMALL = font(glyphs(1, 32, 40, 8, 8), props=prop(b"NAME", b"SMALL"))

SEEDS = {
    # Accepted: the layouts the check walks.
    "mono-font": datafile(SMALL),
    "colour-font": datafile(font(glyphs(8, 32, 40, 5, 7, 3), glyphs(0, 0x400, 0x404, 3, 3, 9))),
    "two-fonts-and-info": datafile(SMALL, font(glyphs(255, 0x100, 0x104, 12, 3)),
                                   obj(b"info", b"For internal use by the grabber\0", prop(b"PACK", b"0"))),
    "empty-glyphs": datafile(font(glyphs(1, 32, 36, 0, 0), glyphs(1, 0x10FFFE, 0x10FFFF, 1, 1))),
    # Refused: what crashed the loader or the text code, or kept them busy.
    "mixed-ranges": datafile(font(glyphs(1, 32, 40, 8, 8), glyphs(8, 160, 170, 8, 8))),
    "rle16-endless": datafile(SMALL, obj(b"RLE ", be16(16) + be16(8) + be16(8) + be32(16) + b"\xff" * 64)),
    "rle15-endless": datafile(SMALL, obj(b"RLE ", be16(15) + be16(8) + be16(8) + be32(16) + b"\xff" * 64)),
    "rle32-endless": datafile(SMALL, obj(b"RLE ", be16(32) + be16(8) + be16(8) + be32(16) + b"\xff" * 64)),
    "bitmap-depth3": datafile(SMALL, obj(b"BMP ", be16(3) + be16(8) + be16(8) + bytes(64))),
    "bitmap-huge": datafile(SMALL, obj(b"BMP ", be16(32) + be16(20000) + be16(20000) + b"\x77" * 256)),
    "sprite-huge": datafile(SMALL, obj(b"CMP ", be16(8) + be16(30000) + be16(30000) + b"\x77" * 256)),
    "many-properties": datafile(prop(b"NAME") * 100 + SMALL),
    "nested": datafile(SMALL, obj(b"FILE", be32(1) + SMALL)),
    "glyph-huge": datafile(font(bytes([8]) + be32(65) + be32(65) + be16(65535) + be16(65535) + bytes(64))),
    "old-proportional": datafile(obj(b"FONT", be16(0xFFFF) + (be16(8) + be16(8) + bytes(64)) * 95)),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "datafile")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
