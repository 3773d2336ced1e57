#!/usr/bin/env python3
"""The four levels of Vantor, as a design script.

Writes data/level1.txt .. data/level4.txt in the text form of tools/leveltool; build each with
`leveltool build data/levelN.txt data/levelN.dat`. The text files are the levels' reviewable
source and round-trip through the level tool (the editor works on the .dat files); this script is
how they were laid out: the walls are drawn as ceiling and floor profiles plus placed
rocks, girders and gates, then every wall cell gets the tile of its set whose open sides match its
empty neighbours (edges, outer and inner corners, ledges, pillars).

    python3 data/src/levels.py            # writes the four text files
    python3 data/src/levels.py --show 2   # prints level 2's map as characters

The script checks the rules that keep a level fair: every column leaves a gap of at least four rows,
neighbouring gaps overlap by at least three rows (the ship can always follow), and the ship's
restart row is clear at the start and at every checkpoint.
"""

import os
import sys

ROWS = 13
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)

# Unit type codes of the unit factory.
T = {
    "CEnemy": 3, "CExtra": 5, "CESwirl": 6, "CEArtillery": 7, "CEAsteroid": 8, "CEBird": 9,
    "CEBorg": 10, "CESatellite": 11, "CETurret": 12, "CEBoss1head": 13, "CSaveSpot": 17,
    "CEBrain": 18, "CEMissile": 19, "CEAmoeba": 20, "CETooth": 21, "CEBossHeart": 22,
    "CEBossEye": 24,
}

HOLD, BOSS, BEHIND = 1, 2, 4

# Offsets of the 28 shapes inside a wall set (see assets/README.md).
FILL = (0, 1, 2, 26, 27)
TOP, BOTTOM, LEFT, RIGHT = (3, 4), (5, 6), (7, 24), (8, 25)
CORNER_TL, CORNER_TR, CORNER_BL, CORNER_BR = 9, 10, 11, 12
INNER_TL, INNER_TR, INNER_BL, INNER_BR = 13, 14, 15, 16
LEDGE_L, LEDGE_M, LEDGE_R = 17, 18, 19
PILLAR_T, PILLAR_M, PILLAR_B = 20, 21, 22
SINGLE = 23

EMPTY, WALL, BLOCK = 0, 1, 2


def mix(*v):
    """A small deterministic hash for tile variants and decorations."""
    h = 2166136261
    for x in v:
        h = ((h ^ (x & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h


class Level:
    def __init__(self, number, width, first_tile, extras, stars):
        self.number = number
        self.width = width
        self.first = first_tile
        self.extras = extras  # decoration tiles set into the inner fill
        self.stars = stars  # one background cell in `stars` shows a star
        self.cells = [[EMPTY] * width for _ in range(ROWS)]
        self.units = []
        self.checkpoints = [0]

    # --- walls ---------------------------------------------------------------------------------

    def profile(self, ceiling, floor):
        """Ceiling and floor thickness in rows along the level: lists of (column, rows) keys,
        held constant from one key to the next ("steps") and straight-lined where a key is given
        as (column, rows, 'ramp') towards the following key."""
        for keys, top in ((ceiling, True), (floor, False)):
            for i, key in enumerate(keys):
                col, rows = key[0], key[1]
                ramp = len(key) > 2
                end = keys[i + 1][0] if i + 1 < len(keys) else self.width
                nxt = keys[i + 1][1] if i + 1 < len(keys) else rows
                for c in range(col, min(end, self.width)):
                    r = rows
                    if ramp and end > col:
                        r = round(rows + (nxt - rows) * (c - col) / (end - col))
                    for k in range(r):
                        self.cells[k if top else ROWS - 1 - k][c] = WALL

    def rect(self, col, row, w, h, kind=WALL):
        for y in range(row, row + h):
            for x in range(col, col + w):
                if 0 <= x < self.width and 0 <= y < ROWS:
                    self.cells[y][x] = kind

    def rock(self, col, row, w, h):
        """A rock: a box with its corners knocked off when it is big enough to keep a shape."""
        self.rect(col, row, w, h)
        if w >= 3 and h >= 3:
            for x, y in ((col, row), (col + w - 1, row), (col, row + h - 1), (col + w - 1, row + h - 1)):
                self.cells[y][x] = EMPTY

    def gate(self, col, w=2, rows=None):
        """Destructible blocks over the open part of the columns (or the given rows)."""
        for x in range(col, col + w):
            for y in range(ROWS) if rows is None else rows:
                if self.cells[y][x] == EMPTY:
                    self.cells[y][x] = BLOCK

    def solid(self, x, y):
        if y < 0 or y >= ROWS or x < 0 or x >= self.width:
            return True  # the world continues beyond the map's rows: no edges drawn there
        return self.cells[y][x] == WALL

    def tile(self, x, y):
        kind = self.cells[y][x]
        if kind == BLOCK:
            return 31
        if kind == EMPTY:
            return 1 if mix(self.number, x, y) % self.stars == 0 else 0
        up, down = not self.solid(x, y - 1), not self.solid(x, y + 1)
        left, right = not self.solid(x - 1, y), not self.solid(x + 1, y)
        v = mix(self.number, x, y, 7)
        pick = lambda pair: pair[v % len(pair)]
        if up and down:
            if left and right:
                s = SINGLE
            elif left:
                s = LEDGE_L
            elif right:
                s = LEDGE_R
            else:
                s = LEDGE_M
        elif left and right:
            s = PILLAR_T if up else PILLAR_B if down else PILLAR_M
        elif up:
            s = CORNER_TL if left else CORNER_TR if right else pick(TOP)
        elif down:
            s = CORNER_BL if left else CORNER_BR if right else pick(BOTTOM)
        elif left:
            s = pick(LEFT)
        elif right:
            s = pick(RIGHT)
        elif not self.solid(x - 1, y - 1):
            s = INNER_TL
        elif not self.solid(x + 1, y - 1):
            s = INNER_TR
        elif not self.solid(x - 1, y + 1):
            s = INNER_BL
        elif not self.solid(x + 1, y + 1):
            s = INNER_BR
        else:
            # Inner fill; now and then one of the set's decorations, away from the surface.
            deep = all(self.solid(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            if self.extras and deep and v % 9 == 0:
                return self.extras[(v // 9) % len(self.extras)]
            s = pick(FILL)
        return self.first + s

    # --- units ---------------------------------------------------------------------------------

    def unit(self, kind, start, y, hp=1, group=0, e1=0, e2=0, e3=0, e4=0, pickup=0, flags=0, x=160):
        self.units.append((T[kind], int(start), float(x), float(y), hp, group, e1, e2, e3, e4, pickup, flags))

    def at(self, col, hw=7):
        """The scroll position at which a unit entering at the right edge stands centred on
        `col` (left edge of its box at 160 px, half its box width `hw`)."""
        return col * 7 + 3 - 160 - hw

    def floor_top(self, col):
        """Page row of the floor's surface under the middle of column `col`."""
        y = ROWS - 1
        while y >= 0 and self.cells[y][col] == WALL:
            y -= 1
        return (y + 1) * 7

    def ceiling_bottom(self, col):
        y = 0
        while y < ROWS and self.cells[y][col] == WALL:
            y += 1
        return y * 7

    def checkpoint(self, start):
        self.checkpoints.append(start)
        self.unit("CSaveSpot", start, 45, x=40)

    # --- checks --------------------------------------------------------------------------------

    def check(self):
        problems = []

        def runs(x):
            out, cur = [], []
            for y in range(ROWS):
                if self.cells[y][x] != WALL:
                    cur.append(y)
                elif cur:
                    out.append(set(cur))
                    cur = []
            if cur:
                out.append(set(cur))
            return [r for r in out if len(r) >= 4]

        for x in range(self.width):
            if not runs(x):
                problems.append("column %d: no gap of four rows" % x)
            if x > 0 and not any(len(a & b) >= 3 for a in runs(x) for b in runs(x - 1)):
                problems.append("columns %d-%d: no way through" % (x - 1, x))
        for cp in self.checkpoints:
            # The ship restarts at (cp + 14, 45): row 6, and flies on for a few columns.
            for col in range((cp + 8) // 7, (cp + 40) // 7 + 1):
                if self.cells[6][col] != EMPTY:
                    problems.append("checkpoint %d: restart row blocked at column %d" % (cp, col))
        # Units that stay where they stand must have left the view before the boss holds it.
        boss = [u[1] for u in self.units if u[11] & BOSS or u[0] in (13, 18, 22, 24)]
        for u in self.units:
            fixed = u[0] in (7, 12, 19, 20, 21) or (u[0] == 10 and u[6]) or (u[0] == 11 and u[7] in (2, 3))
            if fixed and boss and u[1] + u[2] + 6 > boss[0] - 15:
                problems.append("unit %d at %d stays in the view during the boss fight" % (u[0], u[1]))
            if u[1] < 0:
                problems.append("unit %s starts before the level: %d" % (u[0], u[1]))
        return problems

    # --- output --------------------------------------------------------------------------------

    def text(self, title, notes):
        out = ["# Level %d: %s" % (self.number, title)]
        out += ["# " + n for n in notes]
        out += [
            "# Laid out by data/src/levels.py (walls auto-tiled from profiles); built with",
            "#   leveltool build data/level%d.txt data/level%d.dat" % (self.number, self.number),
            "",
            "map %d %d" % (self.width, ROWS),
        ]
        for y in range(ROWS):
            row = [self.tile(x, y) for x in range(self.width)]
            words, i = [], 0
            while i < len(row):
                j = i
                while j < len(row) and row[j] == row[i]:
                    j += 1
                n = j - i
                words += ["%d*%d" % (row[i], n)] if n >= 3 else [str(row[i])] * n
                i = j
            out.append(" ".join(words))
        out += ["", "# unit TYPE startX x y hp group extra1 extra2 extra3 extra4 pickup flags"]
        names = {v: k for k, v in T.items()}
        for u in sorted(self.units, key=lambda u: u[1] & 0xFFFFFFFF):
            out.append(
                "unit %s %d %s %s %d %d %d %d %d %d %d 0x%08X"
                % (names[u[0]], u[1], fmt(u[2]), fmt(u[3]), *u[4:11], u[11])
            )
        return "\n".join(out) + "\n"

    def show(self):
        for y in range(ROWS):
            print("".join(".#o"[self.cells[y][x]] for x in range(self.width)))
        marks = [" "] * self.width
        for u in self.units:
            col = (u[1] + int(u[2]) + 6) // 7
            if 0 <= col < self.width:
                marks[col] = "C" if u[0] == 17 else "B" if u[11] & BOSS or u[0] in (13, 18, 22, 24) else "^"
        print("".join(marks))
        print("".join(str((x // 10) % 10) if x % 10 == 0 else " " for x in range(self.width)))


def fmt(f):
    return str(int(f)) if f == int(f) else repr(f)


# =============================================================================================
# Level 1: the asteroid belt. Rock walls (tiles 2-29), open space with drifting rocks, a first
# gate, ground guns and rocket pits; the gun platform at the end.
# =============================================================================================


def level1():
    L = Level(1, 248, 2, (), 9)
    L.profile(
        ceiling=[(0, 1), (24, 1, "ramp"), (34, 3), (44, 2), (52, 1), (70, 2, "ramp"), (78, 4), (84, 3),
                 (90, 1), (120, 2), (128, 3, "ramp"), (136, 1), (150, 2), (158, 4), (166, 2),
                 (176, 1), (196, 2), (214, 1)],
        floor=[(0, 1), (16, 2), (28, 3), (40, 2, "ramp"), (50, 1), (64, 2, "ramp"), (72, 3), (84, 2),
               (92, 1), (104, 2), (112, 3), (120, 2), (126, 4), (134, 2), (144, 1), (150, 3),
               (160, 4), (170, 2), (178, 3), (186, 2), (196, 1), (214, 1)],
    )
    # Drifting rocks in the open stretches.
    L.rock(56, 3, 4, 3)
    L.rock(62, 8, 3, 2)
    L.rock(96, 2, 3, 3)
    L.rock(101, 8, 4, 3)
    L.rock(108, 5, 2, 2)
    L.rock(115, 3, 3, 2)
    L.rock(140, 7, 5, 3)
    L.rock(192, 3, 3, 3)
    L.gate(86, 2)
    L.gate(168, 2)

    # Opening: a wave of drones whose last one drops the first weapon upgrade.
    for i, y in enumerate((30, 45, 60, 45, 30)):
        L.unit("CEnemy", 20 + 14 * i, y, group=1, pickup=2)
    L.unit("CExtra", 110, 45)  # a speed pickup in the open
    L.unit("CESwirl", 150, 25)
    L.unit("CESwirl", 158, 45)
    L.unit("CESwirl", 166, 65)
    # Small rocks drift through; one big one splits.
    L.unit("CEAsteroid", 200, 30, hp=5, e2=-3, e3=1)
    L.unit("CEAsteroid", 215, 62, hp=5, e2=-4, e3=-1)
    L.unit("CEAsteroid", 240, 40, hp=20, e2=-2, e4=1)
    L.unit("CEnemy", 275, 25, e2=1)
    L.unit("CEnemy", 285, 65, e2=1)
    L.checkpoint(300)
    # Ground guns before and after the first gate.
    L.unit("CETurret", L.at(74), L.floor_top(74) - 7, hp=4, e1=0)
    # The ceiling gun stands behind the gate: a ship carving its way through is not caught
    # between two guns at point-blank range.
    L.unit("CETurret", L.at(93), L.ceiling_bottom(93) + 7, hp=4, e1=2)
    L.unit("CEnemy", 400, 40, group=2, pickup=1)
    L.unit("CEnemy", 410, 52, group=2, pickup=1)
    L.unit("CEnemy", 420, 40, group=2, pickup=1)
    L.unit("CEArtillery", L.at(112, 6), L.floor_top(112) - 5, hp=12)
    # The open field: rocks of all sizes, a few fliers.
    L.unit("CEAsteroid", 500, 20, hp=5, e2=-3, e3=2)
    L.unit("CEAsteroid", 520, 70, hp=5, e2=-2, e3=-2)
    L.unit("CEBird", 540, 30, e2=1)
    L.unit("CEBird", 556, 60, e2=1)
    L.unit("CEAsteroid", 580, 45, hp=20, e2=-3, e4=2)
    L.checkpoint(640)
    L.unit("CEMissile", L.at(127, 5), L.floor_top(127) - 9, hp=3, e1=0)
    L.unit("CEMissile", L.at(131, 5), L.floor_top(131) - 9, hp=3, e1=0)
    L.unit("CETurret", L.at(124), L.ceiling_bottom(124) + 7, hp=4, e1=3)
    for i, y in enumerate((25, 40, 55, 70)):
        L.unit("CESwirl", 740 + 10 * i, y, group=3, pickup=2)
    L.unit("CEMissile", L.at(152, 5), L.floor_top(152) - 9, hp=3, e1=0)
    L.unit("CEMissile", L.at(158, 5), L.ceiling_bottom(158) + 9, hp=3, e1=1)
    L.unit("CEBird", 860, 45, e1=1)
    L.unit("CEArtillery", L.at(162, 6), L.floor_top(162) - 5, hp=12)
    L.checkpoint(1000)
    # Behind the second gate: the last stretch of the belt.
    L.unit("CEAsteroid", 1040, 30, hp=20, e2=-2, e3=1, e4=1)
    L.unit("CEMissile", L.at(181, 5), L.floor_top(181) - 9, hp=3, e1=0)
    L.unit("CEBird", 1080, 25, e2=1)
    L.unit("CEBird", 1090, 65, e2=1)
    for i, y in enumerate((35, 50, 35, 50)):
        L.unit("CEnemy", 1130 + 12 * i, y, group=4, pickup=2)
    L.unit("CETurret", L.at(192), L.floor_top(192) - 7, hp=4, e1=1)
    L.unit("CEAsteroid", 1200, 60, hp=5, e2=-4, e3=-1)
    L.unit("CEAsteroid", 1215, 25, hp=5, e2=-3, e3=1)
    L.unit("CExtra", 1250, 45)
    L.checkpoint(1300)
    L.unit("CEBoss1head", 1390, 45, hp=40)
    return L, "the asteroid belt", [
        "Rock walls (tiles 2-29); two gates of destructible blocks (31);",
        "the gun platform (CEBoss1head) holds the scrolling at the end.",
    ]


# =============================================================================================
# Level 2: the space station. Steel corridors (tiles 32-59, extras 60-63), turrets on every
# girder, builders that close doors of blocks, loops of satellites; the eye at the end.
# =============================================================================================


def level2():
    L = Level(2, 282, 32, (60, 61, 62, 63), 23)
    L.profile(
        ceiling=[(0, 1), (20, 2), (40, 3), (56, 2), (70, 1), (96, 3), (110, 2), (126, 4), (140, 2),
                 (156, 1), (172, 3), (186, 2), (200, 4), (212, 3), (226, 2), (240, 1)],
        floor=[(0, 1), (14, 2), (30, 3), (48, 2), (64, 3), (80, 1), (96, 3), (110, 2), (126, 2),
               (140, 3), (156, 2), (170, 4), (186, 2), (200, 3), (212, 2), (226, 2), (240, 1)],
    )
    # Girders across the corridors.
    L.rect(60, 5, 6, 1)
    L.rect(86, 7, 5, 1)
    L.rect(104, 3, 1, 2)
    L.rect(118, 7, 7, 1)
    L.rect(146, 4, 6, 1)
    L.rect(178, 7, 6, 1)
    L.rect(192, 4, 1, 3)
    L.rect(218, 5, 5, 1)
    L.gate(74, 2)
    L.gate(132, 1)
    L.gate(213, 2)

    for i, y in enumerate((25, 35, 45, 55, 65)):
        L.unit("CESwirl", 20 + 8 * i, y, group=1, pickup=2)
    L.unit("CETurret", L.at(36), L.floor_top(36) - 7, hp=4, e1=0)
    L.unit("CETurret", L.at(44), L.ceiling_bottom(44) + 7, hp=4, e1=2)
    L.unit("CESatellite", 140, 30, hp=10, e2=0, e3=25)
    L.unit("CESatellite", 170, 60, hp=10, e2=1, e3=25)
    L.unit("CEBorg", 200, 45, hp=2, pickup=1)
    L.unit("CEBorg", L.at(62), 27, hp=2, e1=1)  # parked on the girder
    L.checkpoint(330)
    L.unit("CEBird", 400, 20, e1=3, e2=2, e3=3)  # a builder closes a door from below
    L.unit("CETurret", L.at(88), 42, hp=4, e1=0)  # on the low girder
    for i in range(4):
        L.unit("CESatellite", 440 + 10 * i, 45, hp=2, group=2, e1=1, e2=2 + i % 2, e3=1, pickup=2)
    L.unit("CEMissile", L.at(100, 21), L.floor_top(100) - 6, hp=30, e1=2)
    L.unit("CETurret", L.at(108), L.ceiling_bottom(108) + 7, hp=4, e1=2)
    L.unit("CEBird", 580, 40, e1=1, e2=1)
    L.unit("CEBird", 590, 60, e1=2, e2=1)
    L.unit("CEBird", 600, 30, e1=1, e2=1)
    L.checkpoint(700)
    L.unit("CEArtillery", L.at(114, 6), L.floor_top(114) - 5, hp=15, pickup=2)
    L.unit("CETurret", L.at(121), 42, hp=4, e1=1)
    L.unit("CEBird", 790, 20, e1=4, e2=2, e3=2)  # a door closing from above
    L.unit("CESatellite", 830, 45, hp=10, e1=3, e2=0, e3=20)
    L.unit("CEnemy", 850, 30, e2=1)
    L.unit("CEnemy", 860, 60, e2=1)
    L.unit("CETurret", L.at(148), 42, hp=4, e1=2)
    L.unit("CEMissile", L.at(160, 21), L.ceiling_bottom(160) + 8, hp=30, e1=3)
    L.unit("CExtra", 920, 45)
    L.checkpoint(1060)
    for i, y in enumerate((30, 60, 30, 60, 45)):
        L.unit("CEBorg", 1080 + 14 * i, y, hp=2, group=3, pickup=2)
    L.unit("CETurret", L.at(180), 42, hp=4, e1=1)
    L.unit("CEBird", 1180, 70, e1=3, e2=2, e3=4)
    L.unit("CESatellite", 1210, 30, hp=10, e2=0, e3=20)
    L.unit("CETurret", L.at(200), L.floor_top(200) - 7, hp=4, e1=0)
    L.unit("CEBird", 1260, 35)
    L.unit("CEBird", 1275, 55, e2=1)
    L.unit("CEArtillery", L.at(216, 6), L.floor_top(216) - 5, hp=15)
    L.checkpoint(1420)
    L.unit("CExtra", 1440, 45)
    L.unit("CESatellite", 1360, 25, hp=2, e1=1, e2=2, e3=30)
    L.unit("CEBossEye", 1560, 45, hp=50)
    return L, "the space station", [
        "Steel corridors (tiles 32-59, extras 60-63), girders with turrets, builders that close",
        "doors of blocks (31); the eye (CEBossEye) holds the scrolling at the end.",
    ]


# =============================================================================================
# Level 3: living tissue. Flesh walls (tiles 64-91, extras 92-95), teeth that swing and snap,
# amoebas and spore pods, membranes to burn through; the heart and its worms at the end.
# =============================================================================================


def level3():
    L = Level(3, 300, 64, (92, 93, 94, 95), 41)
    L.profile(
        ceiling=[(0, 1), (20, 2, "ramp"), (30, 3), (50, 2), (66, 1), (80, 2, "ramp"), (90, 3), (104, 2),
                 (120, 1), (140, 2), (160, 3), (172, 2), (186, 1), (204, 2, "ramp"), (214, 3),
                 (230, 2), (240, 1), (250, 1)],
        floor=[(0, 1), (20, 2, "ramp"), (30, 3), (50, 2), (66, 1), (80, 2, "ramp"), (90, 3), (104, 2),
               (120, 1), (140, 2), (160, 3), (172, 2), (186, 1), (204, 2, "ramp"), (214, 3),
               (230, 2), (240, 1), (250, 1)],
    )
    L.rock(110, 5, 2, 2)
    L.rock(178, 6, 2, 2)
    L.gate(58, 2)  # membranes
    L.gate(150, 2)
    L.gate(224, 2)

    for i, y in enumerate((30, 50, 40, 60, 30)):
        L.unit("CESwirl", 20 + 10 * i, y, group=1, pickup=2)
    L.unit("CEAmoeba", L.at(36, 9), 45, hp=6, e1=0, pickup=1)
    L.unit("CETooth", L.at(44, 3), 24, hp=1, e1=0, e2=0)
    L.unit("CETooth", L.at(50, 3), 66, hp=1, e1=1, e2=2)
    L.unit("CEAmoeba", L.at(64, 6), L.floor_top(64) - 10, e1=2)
    L.unit("CEAmoeba", L.at(68, 6), L.ceiling_bottom(68) + 10, e1=3)
    L.checkpoint(330)
    L.unit("CEAmoeba", L.at(74, 4), 45, hp=25, e1=1, pickup=2)
    L.unit("CETooth", L.at(86, 3), 24, e1=0, e2=1)
    L.unit("CETooth", L.at(92, 3), 66, e1=1, e2=3)
    L.unit("CEBird", 520, 30, e1=1, e2=1)
    L.unit("CEBird", 540, 60, e1=2, e2=1)
    L.unit("CEnemy", 570, 45, group=2, pickup=1)
    L.unit("CEnemy", 580, 35, group=2, pickup=1)
    L.unit("CEnemy", 590, 55, group=2, pickup=1)
    # A jaw snaps when the ship comes near: one at a time, so the other half of the way stays open.
    L.unit("CETooth", L.at(108, 21), L.floor_top(108) - 10, hp=100, e1=2)  # lower jaw
    L.unit("CEAmoeba", L.at(116, 6), L.floor_top(116) - 10, e1=2)
    L.checkpoint(720)
    L.unit("CEAmoeba", L.at(128, 1), 45, e1=4)  # a barrier, two seconds on, two off
    L.unit("CEAmoeba", L.at(134, 9), 30, hp=6, e1=0)
    L.unit("CESatellite", 820, 60, hp=2, e1=3, e2=1, e3=30)
    L.unit("CESatellite", 840, 30, hp=2, e1=3, e2=0, e3=30)
    for i, y in enumerate((25, 65, 35, 55)):
        L.unit("CEBird", 900 + 10 * i, y, e2=1, group=3, pickup=2)
    L.unit("CETooth", L.at(158, 3), 24, e1=0, e2=2)
    L.unit("CETooth", L.at(164, 3), 66, e1=1, e2=0)
    L.unit("CETooth", L.at(170, 3), 24, e1=0, e2=2)
    L.checkpoint(1100)
    L.unit("CEAmoeba", L.at(176, 1), 30, e1=4)
    L.unit("CEAmoeba", L.at(176, 1), 60, e1=4)
    L.unit("CEAmoeba", L.at(184, 9), 60, hp=8, e1=0, pickup=2)
    L.unit("CESwirl", 1180, 25)
    L.unit("CESwirl", 1190, 65)
    L.unit("CETooth", L.at(196, 21), L.floor_top(196) - 10, hp=100, e1=2)
    L.unit("CETooth", L.at(204, 21), L.ceiling_bottom(204) + 9, hp=100, e1=3)
    L.unit("CEAmoeba", L.at(208, 6), L.floor_top(208) - 10, e1=2)
    L.unit("CEAmoeba", L.at(212, 6), L.ceiling_bottom(212) + 10, e1=3)
    L.unit("CEBird", 1330, 45)
    L.unit("CEAmoeba", L.at(230, 1), 45, e1=4)
    L.checkpoint(1480)
    L.unit("CExtra", 1500, 45)
    L.unit("CESwirl", 1540, 30, group=4, pickup=2)
    L.unit("CESwirl", 1550, 60, group=4, pickup=2)
    # The heart takes 800 hits: the last save spot comes after the swirls, so a weapon pickup
    # taken by then is kept on a restart, which starts right before the heart.
    L.checkpoint(1580)
    L.unit("CEBossHeart", 1640, 58, hp=100)
    return L, "living tissue", [
        "Flesh walls (tiles 64-91, extras 92-95), teeth, amoebas, membranes of blocks (31);",
        "the heart (CEBossHeart) and its four worms hold the scrolling at the end.",
    ]


# =============================================================================================
# Level 4: the machine core. Dark machinery (tiles 96-123, extras 124-131), tight shafts,
# barriers, torpedoes, builders laying walls; the brain in its ring of satellites at the end.
# =============================================================================================


def level4():
    L = Level(4, 322, 96, (124, 125, 126, 127, 128, 129, 130, 131), 61)
    L.profile(
        ceiling=[(0, 1), (16, 2), (30, 3), (44, 2), (58, 4), (70, 3), (82, 1), (98, 2), (110, 4),
                 (120, 3), (134, 2), (150, 1), (166, 3), (180, 2), (196, 4), (208, 2), (222, 3),
                 (236, 2), (250, 1), (262, 1)],
        floor=[(0, 1), (16, 2), (30, 2), (44, 3), (58, 2), (70, 3), (82, 2), (98, 3), (110, 2),
               (120, 3), (134, 2), (150, 3), (166, 2), (180, 3), (196, 2), (208, 3), (222, 2),
               (236, 3), (250, 1), (262, 1)],
    )
    L.rect(38, 4, 1, 3)
    L.rect(62, 8, 5, 1)
    L.rect(94, 3, 1, 3)
    L.rect(140, 6, 6, 1)
    L.rect(188, 2, 1, 3)
    L.rect(228, 6, 5, 1)
    L.gate(50, 2)
    L.gate(104, 2)
    L.gate(172, 2)
    L.gate(242, 2)

    for i, y in enumerate((30, 60, 30, 60)):
        L.unit("CEBorg", 20 + 12 * i, y, hp=2, group=1, pickup=2)
    L.unit("CETurret", L.at(34), L.floor_top(34) - 7, hp=4, e1=0)
    L.unit("CEArtillery", L.at(56, 6), L.floor_top(56) - 5, hp=15)
    L.unit("CESatellite", 180, 55, hp=10, e2=1, e3=20)
    L.checkpoint(300)
    L.unit("CEBird", 340, 66, e1=5, e2=2)  # lays a wall along its row
    L.unit("CETurret", L.at(64), 49, hp=4, e1=0)  # on the shelf
    L.unit("CEMissile", L.at(76, 21), L.floor_top(76) - 6, hp=30, e1=2)
    L.unit("CEAmoeba", L.at(86, 1), 45, e1=4)
    L.unit("CESatellite", 520, 30, hp=10, e1=2, e2=2, e3=20, pickup=1)
    L.unit("CEBorg", 540, 60, hp=2)
    L.unit("CEBorg", 555, 40, hp=2)
    L.checkpoint(660)
    for i, y in enumerate((25, 40, 55, 70)):
        L.unit("CESatellite", 700 + 10 * i, y, hp=2, group=2, e1=1, e2=0, e3=1, pickup=2)
    L.unit("CETurret", L.at(126), L.ceiling_bottom(126) + 7, hp=4, e1=3)
    L.unit("CEArtillery", L.at(130, 6), L.floor_top(130) - 5, hp=15, pickup=1)
    L.unit("CETurret", L.at(143), 35, hp=4, e1=1)
    L.unit("CEMissile", L.at(156, 21), L.ceiling_bottom(156) + 8, hp=30, e1=3)
    L.unit("CEMissile", L.at(160, 5), L.floor_top(160) - 9, hp=3, e1=0)
    L.unit("CEBird", 960, 30, e1=5, e2=2)
    L.checkpoint(1100)
    L.unit("CEAmoeba", L.at(186, 1), 30, e1=4)
    L.unit("CEAmoeba", L.at(190, 1), 60, e1=4)
    L.unit("CESatellite", 1200, 60, hp=10, e1=2, e2=1, e3=20)
    for i, y in enumerate((30, 60, 45)):
        L.unit("CEBorg", 1240 + 12 * i, y, hp=3, group=3, pickup=2)
    L.unit("CETurret", L.at(202), L.floor_top(202) - 7, hp=4, e1=0)
    L.unit("CETurret", L.at(206), L.ceiling_bottom(206) + 7, hp=4, e1=2)
    L.unit("CEMissile", L.at(214, 21), L.floor_top(214) - 6, hp=30, e1=2)
    L.unit("CEBird", 1400, 60, e1=5, e2=2)
    L.checkpoint(1500)
    L.unit("CETurret", L.at(230), 35, hp=4, e1=1)
    L.unit("CEArtillery", L.at(238, 6), L.floor_top(238) - 5, hp=15, pickup=2)
    L.unit("CExtra", 1600, 45)
    L.checkpoint(1640)
    L.unit("CESatellite", 1570, 45, hp=10, e1=2, e2=3, e3=25)
    L.unit("CEBrain", 1760, 45, hp=30)
    return L, "the machine core", [
        "Machinery (tiles 96-123, extras 124-131), shafts, barriers, builders laying walls of",
        "blocks (31); the brain (CEBrain) in its ring of satellites holds the scrolling at the end.",
    ]


LEVELS = {1: level1, 2: level2, 3: level3, 4: level4}


def main(argv):
    if len(argv) > 2 and argv[1] == "--show":
        L = LEVELS[int(argv[2])]()[0]
        L.show()
        for p in L.check():
            print("problem:", p)
        return 0
    bad = False
    for n, make in LEVELS.items():
        L, title, notes = make()
        problems = L.check()
        for p in problems:
            print("level %d: %s" % (n, p), file=sys.stderr)
        bad = bad or bool(problems)
        with open(os.path.join(DATA, "level%d.txt" % n), "w") as f:
            f.write(L.text(title, notes))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
