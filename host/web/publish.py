#!/usr/bin/env python3
"""Makes the folder a web server publishes: publish.py FOLDER FILE...

Copies the files into FOLDER, draws the icons, and puts a precompressed
.gz beside each; anything else in FOLDER goes, so that it holds only what
is published."""

import gzip
import os
import shutil
import struct
import sys
import zlib

# The EGA colours the title's fan is drawn in; colour 0 takes the title's
# dark grey, as it does there.
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
DARKGRAY, WHITE = 8, 15


def fan(size):
    """The title's fan in a square: lines from high in the middle to every
    pixel of the bottom row in turn, colour x mod 16, inside a white
    border."""
    pixels = [[DARKGRAY] * size for _ in range(size)]
    cx, cy = size // 2, size // 6
    for x in range(size):
        colour = x % 16 or DARKGRAY
        dx, dy = x - cx, size - 1 - cy
        steps = max(abs(dx), abs(dy))
        for i in range(steps + 1):
            pixels[cy + round(dy * i / steps)][cx + round(dx * i / steps)] = colour
    border = max(1, size // 64)
    for y in range(size):
        for x in range(size):
            if min(x, y, size - 1 - x, size - 1 - y) < border:
                pixels[y][x] = WHITE
    return pixels


def png(pixels):
    """An 8-bit palette PNG of the EGA colours."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    height, width = len(pixels), len(pixels[0])
    rows = b"".join(b"\0" + bytes(row) for row in pixels)
    palette = b"".join(struct.pack(">I", c)[1:] for c in EGA)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    folder, files = sys.argv[1], sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    names = {os.path.basename(f) for f in files}
    for f in files:
        shutil.copyfile(f, os.path.join(folder, os.path.basename(f)))
    for size in (192, 512):
        name = f"icon-{size}.png"
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(fan(size)))
        names.add(name)
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        with open(os.path.join(folder, name + ".gz"), "wb") as out:
            out.write(gzip.compress(data, 9, mtime=0))
    for name in os.listdir(folder):
        if name not in names and name[:-3] not in names:
            path = os.path.join(folder, name)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)


main()
