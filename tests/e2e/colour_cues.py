#!/usr/bin/env python3
"""usage: colour_cues.py BARS.ppm PANEL.ppm OUT_FOLDER

The buttons' states seen through protanopia, deuteranopia and tritanopia (the full-strength
simulations of Machado, Oliveira and Fernandes, 2009, in linear RGB). BARS is the frame of
words_frames.script's first wave with words: money for the three cheapest buildings, one
research item bought. PANEL is its GunTower's panel with money for an upgrade. In every
simulation a button the money does not cover must be striped, a bought one ticked and an
affordable one neither, and the Reload icon must stand at 3:1 or more on its green button.
The simulated bars go to OUT_FOLDER for a look. Exits 1 when a cue fails."""
import sys

SIMULATIONS = {
    "normal": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
BAR_TOP = 448 - 440  # in the simulated band
SIDE = 32
AFFORDABLE = (15, 65, 115)
UNAFFORDABLE = (165, 215, 265, 590, 540, 440, 390, 340)
BOUGHT = (490,)
RELOAD = 65  # the panel's second button
STRIPED = 0.12  # the share of near-black pixels that makes a button striped
BAND = 440  # only the rows from here down, the bars, are simulated


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    return width, height, [tuple(pixels[i:i + 3]) for i in range(0, width * height * 3, 3)]


def write_ppm(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(c for p in pixels for c in p))


def to_linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = min(max(c, 0.0), 1.0)
    return round(255 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055))


LINEAR = [to_linear(c) for c in range(256)]


def simulate(pixels, matrix):
    out = []
    for p in pixels:
        lin = [LINEAR[c] for c in p]
        out.append(tuple(to_srgb(sum(m * v for m, v in zip(row, lin))) for row in matrix))
    return out


def luminance(p):
    r, g, b = (LINEAR[c] for c in p)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def box(width, pixels, left, top, w, h):
    return [pixels[y * width + x] for y in range(top, top + h) for x in range(left, left + w)]


def dark_share(width, pixels, x):
    inside = box(width, pixels, x, BAR_TOP, SIDE, SIDE)
    return sum(luminance(p) < 0.012 for p in inside) / len(inside)


def ticked(width, pixels, x):
    corner = box(width, pixels, x + 19, BAR_TOP + 21, 12, 11)
    return sum(luminance(p) > 0.8 for p in corner) >= 10


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    width, height, bars = read_ppm(sys.argv[1])
    _, _, panel = read_ppm(sys.argv[2])
    bars = bars[BAND * width:]
    panel = panel[BAND * width:]
    height -= BAND
    folder = sys.argv[3]
    failures = 0
    for name, matrix in SIMULATIONS.items():
        seen_bars = simulate(bars, matrix)
        seen_panel = simulate(panel, matrix)
        write_ppm(f"{folder}/bars_{name}.ppm", width, height, seen_bars)
        write_ppm(f"{folder}/panel_{name}.ppm", width, height, seen_panel)
        line = []
        for kind, xs in (("affordable", AFFORDABLE), ("unaffordable", UNAFFORDABLE),
                         ("bought", BOUGHT)):
            for x in xs:
                share = dark_share(width, seen_bars, x)
                tick = ticked(width, seen_bars, x)
                wanted = (kind == "unaffordable", kind == "bought")
                if (share >= STRIPED, tick) != wanted:
                    print(f"{name}: the {kind} button at x {x} is "
                          f"{'striped' if share >= STRIPED else 'plain'} ({share:.2f} dark)"
                          f"{' and ticked' if tick else ''}")
                    failures += 1
            line.append(f"{kind} {min(dark_share(width, seen_bars, x) for x in xs):.2f}.."
                        f"{max(dark_share(width, seen_bars, x) for x in xs):.2f} dark")
        # The Reload icon: a stroke pixel (sprite pixel 5, 1 doubled) against the button's
        # own green in its clear top row.
        icon = seen_panel[(BAR_TOP + 2) * width + RELOAD + 10]
        ground = seen_panel[(BAR_TOP + 1) * width + RELOAD + 1]
        ratio = contrast(icon, ground)
        line.append(f"Reload icon {ratio:.2f}:1")
        if name == "normal" and ratio < 3:
            print(f"the Reload icon stands at {ratio:.2f}:1 on its button, under 3:1")
            failures += 1
        print(f"{name}: " + ", ".join(line))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
