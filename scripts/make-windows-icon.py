#!/usr/bin/env python3
"""Makes the Windows program icon: the white brand symbol on a rounded square of the theme's
primary colour, as nine 32-bit PNG images (16 to 256 pixels) in one .ico file.

Usage: make-windows-icon.py <symbol.png> <out.ico>
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
PRIMARY = (0x00, 0x4A, 0xAD)


def read_rgba_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), "expects 8-bit RGBA, not interlaced"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def symbol_coverage(width, height, rows, size, inset):
    """Alpha of the symbol over a size x size square, the symbol inset on every side."""
    inner = size - 2 * inset
    coverage = [[0.0] * size for _ in range(size)]
    sums = [[0.0] * inner for _ in range(inner)]
    counts = [[0] * inner for _ in range(inner)]
    for y in range(height):
        dy = y * inner // height
        line = rows[y]
        for x in range(width):
            dx = x * inner // width
            sums[dy][dx] += line[x * 4 + 3] / 255.0
            counts[dy][dx] += 1
    for y in range(inner):
        for x in range(inner):
            coverage[y + inset][x + inset] = sums[y][x] / counts[y][x] if counts[y][x] else 0.0
    return coverage


def rounded_square_alpha(size, x, y, samples=4):
    radius = size * 0.22
    inside = 0
    for sy in range(samples):
        for sx in range(samples):
            px = x + (sx + 0.5) / samples
            py = y + (sy + 0.5) / samples
            cx = min(max(px, radius), size - radius)
            cy = min(max(py, radius), size - radius)
            if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                inside += 1
    return inside / (samples * samples)


def png_bytes(size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y]) for y in range(size))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_image(width, height, rows, size):
    symbol = symbol_coverage(width, height, rows, size, max(1, round(size * 0.16)))
    pixels = []
    for y in range(size):
        line = bytearray()
        for x in range(size):
            back = rounded_square_alpha(size, x, y)
            white = symbol[y][x] * back
            colour = [round(PRIMARY[i] * (1 - white) + 255 * white) for i in range(3)]
            line += bytes(colour + [round(back * 255)])
        pixels.append(line)
    return png_bytes(size, pixels)


def main():
    width, height, rows = read_rgba_png(sys.argv[1])
    images = [icon_image(width, height, rows, size) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b"", b""
    for size, image in zip(SIZES, images):
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        bodies += image
    with open(sys.argv[2], "wb") as out:
        out.write(header + entries + bodies)


if __name__ == "__main__":
    main()
