"""Draws the first version of the title picture assets/title/title.xpm
(160 x 100, opaque): a starfield with a distant planet, and the name as a
logo in the lower band. The menu draws its scrolling text over rows 0 to 60
and its items, centred, over rows 65 to 92, so the logo is kept dark enough
for white text to stay readable over it.

    python3 assets/src/title.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pixel import Canvas, rng  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "title", "title.xpm")

# the logo's letters as strokes in a 20 x 28 box: segments (x0, y0, x1, y1)
# drawn with a square-ish pen, and boxes (x0, y0, x1, y1) with chamfered corners
LW, LH, PEN = 20, 28, 5
LETTERS = {
    "V": {"seg": [(2, 0, 9.5, 27), (17, 0, 9.5, 27)]},
    "A": {"seg": [(2, 5, 2, 27), (17, 5, 17, 27), (2, 2, 17, 2), (2, 15, 17, 15), (2, 5, 5, 2), (17, 5, 14, 2)]},
    "N": {"seg": [(2, 0, 2, 27), (17, 0, 17, 27), (2, 1, 17, 26)]},
    "T": {"seg": [(0, 2, 19, 2), (9.5, 2, 9.5, 27)]},
    "O": {"seg": [(2, 5, 2, 22), (17, 5, 17, 22), (5, 2, 14, 2), (5, 25, 14, 25),
                  (2, 5, 5, 2), (14, 2, 17, 5), (2, 22, 5, 25), (17, 22, 14, 25)]},
    "R": {"seg": [(2, 0, 2, 27), (2, 2, 13, 2), (2, 14, 13, 14), (17, 6, 17, 10),
                  (13, 2, 17, 6), (17, 10, 13, 14), (9, 14, 17, 26)]},
}


def on_stroke(x, y, segs):
    for x0, y0, x1, y1 in segs:
        dx, dy = x1 - x0, y1 - y0
        L2 = dx * dx + dy * dy
        t = 0 if L2 == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / L2))
        px, py = x0 + t * dx, y0 + t * dy
        if abs(x - px) <= PEN / 2 and abs(y - py) <= PEN / 2 and math.hypot(x - px, y - py) <= PEN / 2 + 0.6:
            return True
    return False


def stars(c):
    r = rng(1234)
    for k in range(150):
        x, y = int(r() * c.w), int(r() * c.h)
        b = r()
        c.set(x, y, "w" if b > 0.93 else "e" if b > 0.8 else "g" if b > 0.55 else "h" if b > 0.3 else "s")
    # a few brighter stars with a glint
    for x, y in ((23, 8), (131, 52), (71, 30), (148, 93), (9, 71)):
        c.set(x, y, "w")
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.set(x + dx, y + dy, "g")


def planet(c):
    cx, cy, R = 138, 18, 30
    for y in range(c.h):
        for x in range(c.w):
            d = math.hypot(x - cx, y - cy)
            if d <= R:
                # lit from the lower left: a thin crescent
                lit = ((x - cx) * -0.6 + (y - cy) * 0.8) / R
                band = math.sin((y - cy) * 0.45 + math.sin(x * 0.15) * 0.8)
                if lit > 0.55:
                    col = "v" if band > -0.2 else "P"
                elif lit > 0.2:
                    col = "V" if band > 0 else "v"
                else:
                    col = "n" if band > 0.3 else "V" if lit > -0.1 else "n"
                c.set(x, y, col)
            elif d <= R + 1.2 and ((x - cx) * -0.6 + (y - cy) * 0.8) > 0:
                c.set(x, y, "V")


def logo(c, top):
    word = "VANTOR"
    gap = 5
    total = len(word) * LW + (len(word) - 1) * gap
    x0 = (c.w - total) // 2
    mask = Canvas(c.w, c.h, fill=".")
    for i, ch in enumerate(word):
        segs = LETTERS[ch]["seg"]
        for yy in range(LH):
            for xx in range(LW):
                if on_stroke(xx, yy, segs):
                    mask.px[top + yy][x0 + i * (LW + gap) + xx] = "#"
    h = LH
    # dark metal letters: a vertical gradient, lit top edges, a dark outline
    for y in range(c.h):
        for x in range(c.w):
            if mask.get(x, y) != "#":
                continue
            t = (y - top) / h
            col = "b" if t < 0.45 else "B" if t < 0.52 else "B" if t < 0.85 else "d"
            if mask.get(x, y - 1) != "#":
                col = "c" if t < 0.5 else "b"
            elif mask.get(x - 1, y) != "#":
                col = "b" if t < 0.5 else "s"
            c.set(x, y, col)
    for y in range(c.h):
        for x in range(c.w):
            if mask.get(x, y) == "#":
                continue
            if any(mask.get(x + dx, y + dy) == "#" for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                c.set(x, y, "k")
    # a thin horizon line under the logo
    for x in range(6, c.w - 6):
        if c.get(x, top + h + 2) in ("k", "n", "s", "h", "g", "e", "w"):
            c.set(x, top + h + 2, "B" if 20 < x < c.w - 20 else "d")


def main():
    c = Canvas(160, 100, fill="k")
    stars(c)
    planet(c)
    logo(c, 64)
    c.write_xpm(OUT, transparent=False)


if __name__ == "__main__":
    main()
