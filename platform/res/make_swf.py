#!/usr/bin/env python3
"""Writes a minimal uncompressed SWF movie: one frame of a solid background.

The resource library carries two such placeholder movies where the program
expects its home-page and about-box movies.

usage: make_swf.py OUT WIDTH_PX HEIGHT_PX RRGGBB
"""
import struct
import sys

TWIPS_PER_PIXEL = 20


def rect(xmin, xmax, ymin, ymax):
    values = (xmin, xmax, ymin, ymax)
    nbits = max(max(v.bit_length() for v in values) + 1, 1)  # signed fields
    bits = format(nbits, "05b") + "".join(format(v, "0%db" % nbits) for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def tag(code, body=b""):
    assert len(body) < 63
    return struct.pack("<H", (code << 6) | len(body)) + body


def movie(width_px, height_px, rgb):
    body = rect(0, width_px * TWIPS_PER_PIXEL, 0, height_px * TWIPS_PER_PIXEL)
    body += struct.pack("<BBH", 0, 12, 1)  # 12.0 frames per second (8.8 fixed), one frame
    body += tag(9, rgb)                    # SetBackgroundColor
    body += tag(1)                         # ShowFrame
    body += tag(0)                         # End
    version = 6
    return b"FWS" + struct.pack("<BI", version, 8 + len(body)) + body


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    out, width, height, colour = argv[1], int(argv[2]), int(argv[3]), argv[4]
    data = movie(width, height, bytes.fromhex(colour))
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
