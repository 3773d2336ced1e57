"""Draws the first version of the tile sheet assets/tiles/tiles.xpm:
132 tiles of 7 x 7 pixels, 12 per row (84 x 77 pixels). The map of tile
numbers is in assets/README.md.

    python3 assets/src/tiles.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pixel import Canvas, rng  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "tiles", "tiles.xpm")
N = 7
PER_ROW = 12
COUNT = 132
BG = "k"

# Shapes inside a theme, by offset from the theme's first tile:
# (name, exposed sides, inner-corner notch)
SHAPES = [
    ("fill", "", None),
    ("fill-2", "", None),
    ("fill-3", "", None),
    ("top", "T", None),
    ("top-2", "T", None),
    ("bottom", "B", None),
    ("bottom-2", "B", None),
    ("left", "L", None),
    ("right", "R", None),
    ("corner-top-left", "TL", None),
    ("corner-top-right", "TR", None),
    ("corner-bottom-left", "BL", None),
    ("corner-bottom-right", "BR", None),
    ("inner-top-left", "", "TL"),
    ("inner-top-right", "", "TR"),
    ("inner-bottom-left", "", "BL"),
    ("inner-bottom-right", "", "BR"),
    ("ledge-left", "TBL", None),
    ("ledge", "TB", None),
    ("ledge-right", "TBR", None),
    ("pillar-top", "TLR", None),
    ("pillar", "LR", None),
    ("pillar-bottom", "BLR", None),
    ("single", "TBLR", None),
    ("left-2", "L", None),
    ("right-2", "R", None),
    ("fill-4", "", None),
    ("fill-5", "", None),
]

THEMES = [
    ("rock", 2),
    ("metal", 32),
    ("tissue", 64),
    ("core", 96),
]


def edge_info(x, y, sides, notch):
    """Distance (0 = outermost pixel) to the nearest open side and which side it is,
    or None when the pixel lies outside the rounded shape."""
    best = (99, None)
    cand = []
    if "T" in sides:
        cand.append((y, "T"))
    if "B" in sides:
        cand.append((N - 1 - y, "B"))
    if "L" in sides:
        cand.append((x, "L"))
    if "R" in sides:
        cand.append((N - 1 - x, "R"))
    # rounded outer corners
    for a, b in (("T", "L"), ("T", "R"), ("B", "L"), ("B", "R")):
        if a in sides and b in sides:
            cx = 2.5 if b == "L" else N - 3.5
            cy = 2.5 if a == "T" else N - 3.5
            inx = (x < cx) if b == "L" else (x > cx)
            iny = (y < cy) if a == "T" else (y > cy)
            if inx and iny:
                d = math.hypot(x - cx, y - cy)
                if d > 3.0:
                    return None
                cand.append((int(3.0 - d), a))
    if notch:
        # the open corner of an inner corner: a quarter circle cut out
        cx = -0.5 if "L" in notch else N - 0.5
        cy = -0.5 if "T" in notch else N - 0.5
        d = math.hypot(x - cx, y - cy)
        if d < 2.6:
            return None
        cand.append((int(d - 2.6), notch[0]))
    for c in cand:
        if c[0] < best[0]:
            best = c
    return best


def material(theme, d, side, x, y, gx, gy, variant, r):
    """Colour of a pixel of a theme at distance d from an open side.
    gx, gy: position in the whole sheet (for textures that span tiles)."""
    n = r()
    if theme == "rock":
        if side == "T" and d == 0:
            return "t" if n < 0.8 else "m"
        if side == "T" and d == 1:
            return "m" if n < 0.7 else "t"
        if side in ("L", "R") and d == 0:
            return "m"
        if side == "B" and d == 0:
            return "z"
        if side == "B" and d == 1:
            return "M"
        # body: dark brown with speckles and the odd crack
        if variant in (2, 26) and (x + y == 6 or x + y == 7) and 1 < x < 6:
            return "z"
        if variant == 27 and (x - 3) ** 2 + (y - 3) ** 2 <= 2:
            return "m" if x + y < 6 else "z"
        # body: dark brown with lighter and darker patches and a few grains
        v = math.sin(gx * 0.8 + math.sin(gy * 0.6) * 1.5) * math.sin(gy * 0.9 + gx * 0.25)
        if n < 0.04:
            return "t"
        return "m" if v > 0.5 else "z" if v < -0.65 else "M"
    if theme == "metal":
        if d == 0:
            return {"T": "e", "B": "d", "L": "g", "R": "h"}.get(side, "g")
        if d == 1 and side == "T":
            return "g"
        if d == 1 and side == "B":
            return "h"
        # panels with seams at the tile border and rivets
        if x == N - 1 or y == N - 1:
            return "d"
        if (x, y) in ((1, 1), (4, 4)) and variant in (0, 18, 21):
            return "e"
        if variant == 2 and y in (2, 4) and 0 < x < 6:
            return "z"
        if variant == 26 and 1 <= x <= 4 and 1 <= y <= 4:
            return "y" if (x + y) % 2 else "z"
        if variant == 27 and (x == 2 or x == 4):
            return "h"
        return "s" if y > 0 and x > 0 else "g"
    if theme == "tissue":
        if d == 0:
            return "p" if side == "T" or n < 0.3 else "P"
        if d == 1:
            return "P"
        # dark flesh with veins and cells
        v = math.sin(gx * 0.9 + math.sin(gy * 0.7) * 2.2)
        if abs(v) < 0.18:
            return "R"
        if variant == 2 and (x - 3) ** 2 + (y - 3) ** 2 <= 3:
            return "l" if (x, y) == (3, 3) else "G"
        if variant == 26 and (x - 3) ** 2 + (y - 3) ** 2 <= 4:
            return "p" if (x - 3) ** 2 + (y - 3) ** 2 > 1 else "v"
        return "v" if n < 0.25 else "V"
    if theme == "core":
        if d == 0:
            return {"T": "a", "B": "z", "L": "a", "R": "h"}.get(side, "a")
        if d == 1:
            return "h"
        # dark machinery with glowing conduits
        if variant in (0, 18, 21) and y == 3:
            return "o" if x % 3 else "y"
        if variant in (1, 24, 25) and x == 3:
            return "o" if y % 3 else "y"
        if variant == 2 and (x in (1, 5) and 1 <= y <= 5 or y in (1, 5) and 1 <= x <= 5):
            return "r"
        if variant == 2 and (x, y) == (3, 3):
            return "y"
        if variant == 26 and y % 2 == 0:
            return "h"
        if variant == 27 and (x + y) % 3 == 0:
            return "B"
        return "z" if (x + y) % 4 else "d"
    raise ValueError(theme)


def draw_theme(sheet, theme, first):
    for k, (name, sides, notch) in enumerate(SHAPES):
        t = first + k
        ox, oy = (t % PER_ROW) * N, (t // PER_ROW) * N
        r = rng(t * 7919 + 13)
        for y in range(N):
            for x in range(N):
                info = edge_info(x, y, sides, notch)
                if info is None:
                    col = BG
                else:
                    col = material(theme, info[0], info[1], x, y, ox + x, oy + y, k, r)
                sheet.set(ox + x, oy + y, col)


def put(sheet, t, rows):
    ox, oy = (t % PER_ROW) * N, (t // PER_ROW) * N
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            sheet.set(ox + x, oy + y, ch)


EXTRAS = {
    # background
    0: ["kkkkkkk"] * 7,
    1: ["kkkkkkk", "kkkkkkk", "kkkkkkk", "kkkekkk", "kkkkkkk", "kkkkkkk", "kkkkkkk"],
    # plain dark wall any theme can use
    30: ["zzzzzzz", "zdzzzzz", "zzzzzdz", "zzzzzzz", "zzdzzzz", "zzzzzzz", "zzzzzzz"],
    # the destructible block
    31: ["yyyyyyo",
         "yoooooR",
         "yoMooMR",
         "yooMMoR",
         "yooMooR",
         "yoMooMR",
         "oRRRRRR"],
    # station extras: hazard stripes, vent, lamp, pipe
    60: ["yzzyyzz", "zzyyzzy", "zyyzzyy", "yyzzyyz", "yzzyyzz", "zzyyzzy", "zyyzzyy"],
    61: ["ggggggd", "gzzzzzd", "ghhhhhd", "gzzzzzd", "ghhhhhd", "gzzzzzd", "ddddddd"],
    62: ["ggggggd", "gsssssd", "gsbcbsd", "gscwcsd", "gsbcbsd", "gsssssd", "ddddddd"],
    63: ["hhhhhhh", "gggggggg"[:7], "eeeeeee", "ggggggg", "sssssss", "hhhhhhh", "zzzzzzz"],
    # tissue extras: vein, spore eye, membrane, bone
    92: ["VVVRVVV", "VVRrRVV", "VVRrRVV", "VRrrRVV", "VVRrRVV", "VVRrRVV", "VVVRVVV"],
    93: ["VVVVVVV", "VVPPPVV", "VPyyyPV", "VPylyPV", "VPyyyPV", "VVPPPVV", "VVVVVVV"],
    94: ["vPvPvPv", "PvPvPvP", "vPvPvPv", "PvPvPvP", "vPvPvPv", "PvPvPvP", "vPvPvPv"],
    95: ["VVVVVVV", "VeeVVVV", "VeaeeeV", "VVaaaeV", "VVVVeeV", "VVVVVVV", "VVVVVVV"],
}

CORE_EXTRAS = {
    # machine-core extras: pipes, gauges, lights, grilles
    124: ["hhhhhhh", "aaaaaaa", "eeeeeee", "aaaaaaa", "hhhhhhh", "zzzzzzz", "zdzzzdz"],
    125: ["zhaeahz", "zhaeahz", "zhaeahz", "zhaeahz", "zhaeahz", "zhaeahz", "zhaeahz"],
    126: ["zzzzzzz", "zhhhhhz", "zhyzzhz", "zhzyzhz", "zhzzrhz", "zhhhhhz", "zzzzzzz"],
    127: ["zzzzzzz", "zrzgzlz", "zzzzzzz", "zozyzrz", "zzzzzzz", "zlzrzoz", "zzzzzzz"],
    128: ["hzhzhzh", "zzzzzzz", "hzhzhzh", "zzzzzzz", "hzhzhzh", "zzzzzzz", "hzhzhzh"],
    129: ["aaaaaah", "aeeeeah", "aeyyeah", "aeyoeah", "aeeeeah", "aaaaaah", "hhhhhhh"],
    130: ["zzzozzz", "zzzozzz", "ooooyoo", "zzzozzz", "zzzozzz", "zzzozzz", "zzzozzz"],
    131: ["zzzzzzz", "zzzzzzz", "zzzzzzz", "oooyooo", "zzzzzzz", "zzzzzzz", "zzzzzzz"],
}


def main():
    sheet = Canvas(PER_ROW * N, (COUNT + PER_ROW - 1) // PER_ROW * N, fill="k")
    for theme, first in THEMES:
        draw_theme(sheet, theme, first)
    for t, rows in list(EXTRAS.items()) + list(CORE_EXTRAS.items()):
        put(sheet, t, rows)
    sheet.write_xpm(OUT, transparent=False)


if __name__ == "__main__":
    main()
