#!/usr/bin/env python3
"""Writes the PNG fuzzer's starting pictures into starts/png: one valid picture for every
colour type, bit depth and interlacing, with every row filter in turn, plus transparency
and the ancillary chunks libpng decompresses or checks. Run it from this folder."""
import os
import struct
import zlib

WIDTH, HEIGHT = 7, 5  # odd sizes give every interlace pass a partial last block
DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
NAMES = {0: "grey", 2: "rgb", 3: "palette", 4: "greyalpha", 6: "rgba"}
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def sample(x, y, c, depth):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) % (1 << depth)


def pack_row(pixels, depth):
    """pixels: list of per-pixel sample tuples."""
    if depth >= 8:
        out = bytearray()
        for p in pixels:
            for v in p:
                out += v.to_bytes(depth // 8, "big")
        return bytes(out)
    bits, n = 0, 0
    out = bytearray()
    for p in pixels:
        for v in p:
            bits = bits << depth | v
            n += depth
            if n == 8:
                out.append(bits)
                bits, n = 0, 0
    if n:
        out.append(bits << (8 - n))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filter_rows(rows, bpp, first_filter):
    """Filters each row with the next of the five filters in turn."""
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        kind = (first_filter + i) % 5
        line = bytearray([kind])
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            line.append((v - pred) & 0xFF)
        out += line
        prev = row
    return bytes(out)


def image_data(colour, depth, interlaced, first_filter):
    channels = CHANNELS[colour]
    bpp = max(1, channels * depth // 8)
    pixel = lambda x, y: tuple(sample(x, y, c, depth) for c in range(channels))
    if not interlaced:
        rows = [pack_row([pixel(x, y) for x in range(WIDTH)], depth) for y in range(HEIGHT)]
        return filter_rows(rows, bpp, first_filter)
    out = b""
    for n, (x0, y0, dx, dy) in enumerate(ADAM7):
        xs, ys = range(x0, WIDTH, dx), range(y0, HEIGHT, dy)
        if not xs or not ys:
            continue
        rows = [pack_row([pixel(x, y) for x in xs], depth) for y in ys]
        out += filter_rows(rows, bpp, first_filter + n)
    return out


def picture(colour, depth, interlaced, transparent=False, ancillary=False, level=9, split=1):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour, 0, 0, interlaced))
    if ancillary:
        out += chunk(b"gAMA", struct.pack(">I", 45455))
        out += chunk(b"sBIT", bytes([min(depth, 8)] * (3 if colour in (2, 3, 6) else 1) +
                                    ([min(depth, 8)] if colour in (4, 6) else [])))
        out += chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
        out += chunk(b"tIME", struct.pack(">HBBBBB", 2026, 12, 17, 6, 0, 0))
        out += chunk(b"tEXt", b"Title\0starting picture")
        out += chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"made for the fuzzer " * 4))
        out += chunk(b"iTXt", b"Author\0\1\0en\0Author\0" + zlib.compress(b"the game"))
    if colour == 3:
        entries = 1 << depth
        out += chunk(b"PLTE", bytes((i * 40 + c * 90) % 256 for i in range(entries) for c in range(3)))
    if ancillary and colour in (0, 4):
        out += chunk(b"bKGD", struct.pack(">H", 1))
    if transparent:
        if colour == 3:
            out += chunk(b"tRNS", bytes(range(0, 256, 256 // (1 << depth)))[: 1 << depth])
        elif colour == 0:
            out += chunk(b"tRNS", struct.pack(">H", sample(0, 0, 0, depth)))
        elif colour == 2:
            out += chunk(b"tRNS", struct.pack(">HHH", *(sample(0, 0, c, depth) for c in range(3))))
    data = zlib.compress(image_data(colour, depth, interlaced, depth + colour), level)
    step = -(-len(data) // split)
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    return out + chunk(b"IEND", b"")


def main():
    folder = os.path.join("starts", "png")
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    for colour, depths in DEPTHS.items():
        for depth in depths:
            for interlaced in (0, 1):
                name = f"{NAMES[colour]}{depth}{'_interlaced' if interlaced else ''}"
                pictures[name] = picture(colour, depth, interlaced)
    for colour, depth in ((0, 8), (0, 16), (2, 8), (2, 16), (3, 2), (3, 8)):
        pictures[f"{NAMES[colour]}{depth}_trns"] = picture(colour, depth, 0, transparent=True)
    pictures["rgba8_ancillary"] = picture(6, 8, 0, ancillary=True)
    pictures["grey8_ancillary_interlaced"] = picture(0, 8, 1, ancillary=True)
    pictures["rgb8_stored_split"] = picture(2, 8, 0, level=0, split=3)
    pictures["palette4_fast_split"] = picture(3, 4, 1, level=1, split=4)
    for name, data in pictures.items():
        with open(os.path.join(folder, f"start_{name}.png"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
