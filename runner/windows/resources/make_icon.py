#!/usr/bin/env python3
"""Draws the Windows icon group of the runner from the app icon.

Usage: make_icon.py SOURCE.png OUTPUT.ico

SOURCE is an 8-bit RGBA PNG (the app icon). OUTPUT holds seven 32-bit images of 16, 24, 32, 48,
64, 128 and 256 pixels, each scaled down by area averaging with premultiplied alpha; the 256-pixel
image is stored as PNG and the others as bitmaps with an AND mask, as Windows expects.
"""

import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png_rgba(path):
    """Width, height and rows of premultiplied [r, g, b, a] floats in 0..1."""
    with open(path, "rb") as source:
        data = source.read()
    if not data.startswith(PNG_SIGNATURE):
        sys.exit(f"{path}: not a PNG file")
    position = len(PNG_SIGNATURE)
    header = None
    compressed = bytearray()
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position : position + 8])
        body = data[position + 8 : position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: expected an 8-bit RGBA PNG without interlacing")
    raw = zlib.decompress(bytes(compressed))
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1 : start + 1 + stride])
        unfilter(kind, row, previous)
        rows.append(premultiplied(row))
        previous = row
    return width, height, rows


def unfilter(kind, row, previous):
    for i in range(len(row)):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        upper_left = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            row[i] = (row[i] + paeth(left, up, upper_left)) & 0xFF


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def premultiplied(row):
    pixels = []
    for i in range(0, len(row), 4):
        alpha = row[i + 3] / 255.0
        pixels.append((row[i] / 255.0 * alpha, row[i + 1] / 255.0 * alpha,
                       row[i + 2] / 255.0 * alpha, alpha))
    return pixels


def area_weights(source, target):
    """For each target index, the (source index, share) pairs its interval covers."""
    scale = source / target
    weights = []
    for i in range(target):
        begin, end = i * scale, (i + 1) * scale
        shares = []
        j = int(begin)
        while j < end and j < source:
            overlap = min(end, j + 1) - max(begin, j)
            if overlap > 1e-9:
                shares.append((j, overlap / scale))
            j += 1
        weights.append(shares)
    return weights


def resample_line(line, weights):
    result = []
    for shares in weights:
        r = g = b = a = 0.0
        for index, share in shares:
            pr, pg, pb, pa = line[index]
            r += pr * share
            g += pg * share
            b += pb * share
            a += pa * share
        result.append((r, g, b, a))
    return result


def scaled(rows, size):
    """The image scaled to size x size (rows of premultiplied pixels)."""
    height, width = len(rows), len(rows[0])
    across = [resample_line(row, area_weights(width, size)) for row in rows]
    columns = [[across[y][x] for y in range(height)] for x in range(size)]
    down = [resample_line(column, area_weights(height, size)) for column in columns]
    return [[down[x][y] for x in range(size)] for y in range(size)]


def rgba_bytes(pixel):
    r, g, b, a = pixel
    if a <= 0.0:
        return 0, 0, 0, 0
    channel = lambda value: max(0, min(255, round(value / a * 255.0)))
    return channel(r), channel(g), channel(b), max(0, min(255, round(a * 255.0)))


def png_image(rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    size = len(rows)
    scanlines = b"".join(b"\x00" + bytes(v for p in row for v in rgba_bytes(p)) for row in rows)
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(scanlines, 9)) + chunk(b"IEND", b""))


def bitmap_image(rows):
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        bits = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            r, g, b, a = rgba_bytes(pixel)
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    # The header's height counts the colour image and the mask.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    _, _, rows = read_png_rgba(sys.argv[1])
    images = []
    large = scaled(rows, 256)
    for size in SIZES:
        picture = large if size == 256 else scaled(large, size)
        images.append((size, png_image(picture) if size == 256 else bitmap_image(picture)))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in images:
        # A size of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                               offset)
        offset += len(image)
    with open(sys.argv[2], "wb") as output:
        output.write(directory + entries + b"".join(image for _, image in images))


if __name__ == "__main__":
    main()
