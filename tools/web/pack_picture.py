#!/usr/bin/python3
"""Packs one of the game's plain 24-bit BMP pictures for the page: the file's
header as it is, then its pixels, row after row in the file's order, as a
stream of short codes (a run of the last pixel, a pixel seen lately, a small
step from the last one, or the pixel whole). platform/resources/picture_pack.cpp
unpacks it to the same bytes. The same input always gives the same output.

    pack_picture.py IN.bmp OUT.pack
"""
import struct
import sys

MAGIC = b"CVPK"


def plain_layout(b):
    """(header length, width, height, stride) of a plain bottom-up 24-bit BMP."""
    if len(b) < 54 or b[:2] != b"BM":
        raise ValueError("not a BMP file")
    offset, = struct.unpack_from("<I", b, 10)
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", b, 18)
    if planes != 1 or bits != 24 or compression != 0 or width <= 0 or height <= 0:
        raise ValueError("not a plain bottom-up 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    if offset < 54 or offset + stride * height != len(b):
        raise ValueError("pixel rows do not end the file")
    return offset, width, height, stride


def pack(b):
    offset, width, height, stride = plain_layout(b)
    out = bytearray(MAGIC + struct.pack("<II", len(b), offset) + b[:offset])
    seen = [(0, 0, 0)] * 64
    last = (0, 0, 0)
    run = 0
    for y in range(height):
        row = offset + y * stride
        if any(b[row + width * 3:row + stride]):
            raise ValueError("a row's padding is not zero")
        for x in range(width):
            p = tuple(b[row + 3 * x:row + 3 * x + 3])
            if p == last:
                run += 1
                if run == 62:
                    out.append(0xC0 | (run - 1))
                    run = 0
                continue
            if run:
                out.append(0xC0 | (run - 1))
                run = 0
            h = (p[0] * 3 + p[1] * 5 + p[2] * 7) % 64
            if seen[h] == p:
                out.append(h)
            else:
                seen[h] = p
                d = [((p[i] - last[i] + 128) & 255) - 128 for i in range(3)]
                if all(-2 <= v <= 1 for v in d):
                    out.append(0x40 | (d[0] + 2) << 4 | (d[1] + 2) << 2 | (d[2] + 2))
                elif -32 <= d[1] <= 31 and all(-8 <= d[i] - d[1] <= 7 for i in (0, 2)):
                    out += bytes((0x80 | (d[1] + 32), (d[0] - d[1] + 8) << 4 | (d[2] - d[1] + 8)))
                else:
                    out += bytes((0xFE,) + p)
            last = p
    if run:
        out.append(0xC0 | (run - 1))
    return bytes(out)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        packed = pack(data)
    except ValueError as e:
        print(f"pack_picture.py: {sys.argv[1]}: {e}", file=sys.stderr)
        return 2
    with open(sys.argv[2], "wb") as f:
        f.write(packed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
