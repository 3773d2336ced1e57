"""Draws the first version of the title picture assets/title/title.xpm
(160 x 100, opaque): a starfield with a distant planet, and the name as a
logo in the lower band. The menu draws its scrolling text over rows 0 to 60
and its items, centred, over rows 65 to 92 with a highlight from x 50 to 109,
so the logo flanks the items ("VAN" left, "TOR" right) and the centre keeps
only faint stars for the white items to stay readable.

    python3 assets/src/title.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pixel import Canvas, rng  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "title", "title.xpm")

# The logo is split in two: "VAN" left of the menu, "TOR" right of it, tall
# condensed letters beside the three items. The centre band where the menu
# draws its items and highlight (x 45 to 115, y 63 to 94) keeps only faint
# stars, so the white items stay readable.
# Letters are strokes in an LW x LH box: segments (x0, y0, x1, y1) drawn with
# a square-ish pen.
LW, LH, PEN, GAP = 12, 28, 4, 2
CALM = (43, 61, 117, 99)  # x0, y0, x1, y1 (inclusive): no bright pixel here
L, M, Rt = 1.5, 5.5, 10.5  # left, middle and right stroke centres
LETTERS = {
    "V": {"seg": [(L, 0, L, 13), (Rt, 0, Rt, 13), (L, 13, M, 26), (Rt, 13, M, 26)]},
    "A": {"seg": [(L, 5, L, 27), (Rt, 5, Rt, 27), (4.5, 1.5, 7.5, 1.5), (L, 5, 4.5, 1.5), (Rt, 5, 7.5, 1.5),
                  (L, 15.5, Rt, 15.5)]},
    "N": {"seg": [(L, 0, L, 27), (Rt, 0, Rt, 27), (L, 2, Rt, 25)]},
    "T": {"seg": [(0, 1.5, 11, 1.5), (M, 1.5, M, 27)]},
    "O": {"seg": [(L, 5, L, 22), (Rt, 5, Rt, 22), (4.5, 1.5, 7.5, 1.5), (4.5, 25.5, 7.5, 25.5),
                  (L, 5, 4.5, 1.5), (7.5, 1.5, Rt, 5), (L, 22, 4.5, 25.5), (Rt, 22, 7.5, 25.5)]},
    "R": {"seg": [(L, 0, L, 27), (L, 1.5, 7, 1.5), (L, 13.5, 7, 13.5), (Rt, 5, Rt, 10),
                  (7, 1.5, Rt, 5), (Rt, 10, 7, 13.5), (7, 13.5, Rt, 17), (Rt, 17, Rt, 27)]},
}


def in_calm(x, y):
    return CALM[0] <= x <= CALM[2] and CALM[1] <= y <= CALM[3]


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
        if in_calm(x, y):
            # behind the menu items: faint stars only
            c.set(x, y, "s" if b > 0.6 else "d")
        else:
            c.set(x, y, "w" if b > 0.93 else "e" if b > 0.8 else "g" if b > 0.55 else "h" if b > 0.3 else "s")
    # a few brighter stars with a glint
    for x, y in ((23, 8), (131, 52), (71, 30), (52, 47)):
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


def letter_mask(word, x0, top, mask):
    for i, ch in enumerate(word):
        segs = LETTERS[ch]["seg"]
        for yy in range(LH):
            for xx in range(LW):
                if on_stroke(xx, yy, segs):
                    mask.px[top + yy][x0 + i * (LW + GAP) + xx] = "#"


def logo(c, top):
    half = 3 * LW + 2 * GAP
    left = (CALM[0] + 2 - half) // 2
    right = c.w - left - half
    # no stars inside or between the letters
    for x0 in (left, right):
        c.rect(x0 - 1, top - 1, x0 + half, top + LH, "k")
    mask = Canvas(c.w, c.h, fill=".")
    letter_mask("VAN", left, top, mask)
    letter_mask("TOR", right, top, mask)
    # blue metal letters: a bright upper half with a glint line across, a deep
    # blue lower half, lit top and left edges, a black outline
    for y in range(c.h):
        for x in range(c.w):
            if mask.get(x, y) != "#":
                continue
            t = (y - top) / (LH - 1)
            col = "b" if t < 0.42 else "c" if t < 0.49 else "B" if t < 0.88 else "d"
            if mask.get(x, y - 1) != "#":
                col = "e" if t < 0.5 else "b"
            elif mask.get(x - 1, y) != "#":
                col = "c" if t < 0.5 else "b"
            c.set(x, y, col)
    for y in range(c.h):
        for x in range(c.w):
            if mask.get(x, y) == "#":
                continue
            if any(mask.get(x + dx, y + dy) == "#" for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                c.set(x, y, "k")
    # a horizon line under both halves, fading out under the menu
    line = top + LH + 2
    for x in range(2, c.w - 2):
        under = left <= x < left + half or right <= x < right + half
        c.set(x, line, "b" if under else "B" if not in_calm(x, line) else "d")


def main():
    c = Canvas(160, 100, fill="k")
    stars(c)
    planet(c)
    logo(c, 65)
    c.write_xpm(OUT, transparent=False)


if __name__ == "__main__":
    main()
