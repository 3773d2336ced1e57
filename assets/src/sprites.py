"""Draws the first versions of the sprite sections (assets/sprites/NN-role.xpm).

    python3 assets/src/sprites.py [ID ...]    (no ids: all of them)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pixel import Canvas, T, rng, lerp_colour  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "sprites")
SPRITES = {}


def sprite(i, name):
    def reg(fn):
        SPRITES[i] = (name, fn)
        return fn
    return reg


def A(rows):
    """Canvas from ASCII art (all rows the same length)."""
    rows = [r for r in rows.strip("\n").split("\n")]
    rows = [r.strip() for r in rows]
    c = Canvas(len(rows[0]), len(rows))
    for y, r in enumerate(rows):
        assert len(r) == c.w, (y, r)
        for x, ch in enumerate(r):
            c.px[y][x] = ch
    return c


# ---------------------------------------------------------------- the player

SHIP = """
....BB..............
....Bcb.............
....Bccbb...........
...BbbbbbbbbB.......
..BsgggggbccceB.....
yoBgeeeeegbcwwccbB..
oyBggggggggggeeeeewc
yoBsssssssgggggssBB.
..BssssssssssBBBB...
...BbbbbbbbbB.......
....Bccbb...........
....Bcb.............
....BB..............
"""


@sprite(0, "ship")
def ship0():
    return A(SHIP)


@sprite(1, "ship-thrust")
def ship1():
    c = A(SHIP)
    # longer, hotter exhaust and lit fin tips on the second frame
    c.art(0, 5, ["wy", "yw", "wy"])
    c.set(5, 1, "w")
    c.set(5, 11, "w")
    c.set(13, 3, "c")
    c.set(13, 9, "c")
    return c


@sprite(2, "shot")
def shot():
    return A("""
bcceww
ccwwww
bcceww
""")


@sprite(45, "cloud-shot-up")
def cloud_up():
    return A("""
...cw
..cww
.bcc.
bcb..
b....
""")


@sprite(46, "cloud-shot-down")
def cloud_down():
    return A("""
b....
bcb..
.bcc.
..cww
...cw
""")


# ---------------------------------------------------------------- plain enemy


def saucer(frame):
    c = A("""
....RRRR....
..RRrrrrRR..
.RrroooorrR.
.RroyywworR.
RrrooyyoorrR
RRRRRRRRRRRR
RhaahaahaahR
.RhhhhhhhhR.
..RRrrrrRR..
...R.RR.R...
..R..RR..R..
.R...RR...R.
""")
    # running lights along the rim, shifted between the frames
    for i, x in enumerate(range(2, 11, 3)):
        c.set(x + (frame if i % 2 == 0 else 0), 6, "y" if (i + frame) % 2 else "r")
    if frame:
        c.art(0, 9, [
            "..R..RR..R..",
            "...R.RR.R...",
            "....R..R....",
        ])
        for x in range(12):
            if c.get(x, 9) == "R" and x in (3, 8):
                c.set(x, 9, T)
    return c


@sprite(3, "enemy")
def enemy0():
    return saucer(0)


@sprite(4, "enemy-2")
def enemy1():
    return saucer(1)


# ---------------------------------------------------------------- explosions

BIG_EXPLOSION = [
    """
...........
...........
...........
....yyy....
...ywwwy...
...ywwwy...
...ywwwy...
....yyy....
...........
...........
...........
""",
    """
...........
....o.o....
...oyyyo...
..oywwwyo..
.oywwwwwyo.
..ywwwwwy..
.oywwwwwyo.
..oywwwyo..
...oyyyo...
....o.o....
...........
""",
    """
..r.o.o.r..
.rooyyyoor.
.oyyywyyyo.
roywwwwwyor
.oywwwwwyo.
oyywwwwwyyo
.oywwwwwyo.
royyywyyyor
.rooyyyoor.
..r.ooo.r..
....r.r....
""",
    """
.r.R...R.r.
r.oorrroo.r
.oyo...oyo.
.or..y..ro.
Ro..yoy..oR
.r.yo.oy.r.
Ro..yoy..oR
.or..y..ro.
.oyo...oyo.
r.oorrroo.r
.r.R...R.r.
""",
    """
..h.....h..
.h..R.R..h.
...R...R...
h.R.....R.h
..........h
.R...h...R.
h..........
h.R.....R.h
...R...R...
.h..R.R..h.
..h.....h..
""",
]


def _explosion(n):
    def f():
        return A(BIG_EXPLOSION[n])
    return f


for _n in range(5):
    sprite(5 + _n, "explosion-%d" % (_n + 1))(_explosion(_n))

SMALL_EXPLOSION = [
    """
.......
...y...
..ywy..
.ywwwy.
..ywy..
...y...
.......
""",
    """
.o...o.
..oyo..
.oywyo.
.ywwwy.
.oywyo.
..oyo..
.o...o.
""",
    """
o..r..o
.ro.or.
.o...o.
r..y..r
.o...o.
.ro.or.
o..r..o
""",
    """
R.....R
...h...
.h...h.
.......
.h...h.
...h...
R.....R
""",
]


def _small(n):
    def f():
        return A(SMALL_EXPLOSION[n])
    return f


for _n in range(4):
    sprite(16 + _n, "spark-%d" % (_n + 1))(_small(_n))

# ---------------------------------------------------------------- pickups

SPEED = """
.bbbbb.
bBcccBb
bcwwcBb
bBcwwcb
bBBcwwb
bBcwwcb
bcwwcBb
bBcccBb
.bbbbb.
"""

WEAPON = """
.GGGGG.
GDllllG
GlywylG
GlwDDwG
GlwywlG
GlwDDlG
GlwDllG
GDllllG
.GGGGG.
"""


def flash(c, swap):
    for y in range(c.h):
        for x in range(c.w):
            v = c.px[y][x]
            if v in swap:
                c.px[y][x] = swap[v]
    return c


@sprite(10, "speed-pickup")
def speed0():
    return A(SPEED)


@sprite(11, "speed-pickup-flash")
def speed1():
    return flash(A(SPEED), {"b": "c", "B": "b", "c": "w", "w": "B"})


@sprite(12, "weapon-pickup")
def weapon0():
    return A(WEAPON)


@sprite(13, "weapon-pickup-flash")
def weapon1():
    return flash(A(WEAPON), {"G": "l", "D": "G", "l": "y", "w": "D", "y": "w"})


# ---------------------------------------------------------------- asteroids


def rock(size, seed, turn):
    """A lumpy rock; turn rotates its craters and outline a little."""
    c = Canvas(size, size)
    r = rng(seed)
    bumps = [0.82 + 0.18 * r() for _ in range(9)]
    cx = cy = (size - 1) / 2
    R = size / 2 - 0.2
    for y in range(size):
        for x in range(size):
            a = math.atan2(y - cy, x - cx) + turn
            k = (a / (2 * math.pi) % 1) * 9
            i = int(k)
            f = k - i
            rr = R * (bumps[i] * (1 - f) + bumps[(i + 1) % 9] * f)
            d = math.hypot(x - cx, y - cy)
            if d <= rr:
                # light from the upper left
                lx = ((x - cx) + (y - cy)) / (R * 1.4)
                c.set(x, y, lerp_colour("tmmM", 0.35 + 0.55 * lx + (0.25 if d > rr - 1.2 else 0)))
    craters = [(0.35, 0.4, 0.14), (-0.3, 0.1, 0.1), (0.05, -0.4, 0.12), (-0.2, 0.55, 0.08)]
    for a0, d0, cr in craters:
        a = a0 * 2 * math.pi + turn
        px, py = cx + math.cos(a) * d0 * R * 1.4, cy + math.sin(a) * d0 * R * 1.4
        rad = max(1.0, cr * size)
        for y in range(size):
            for x in range(size):
                d = math.hypot(x - px, y - py)
                if d <= rad and c.get(x, y) != T:
                    c.set(x, y, "M" if (x - px) + (y - py) < 0 else "t")
    return c


@sprite(14, "asteroid")
def ast0():
    return rock(10, 7, 0.0)


@sprite(15, "asteroid-2")
def ast1():
    return rock(10, 7, 0.9)


@sprite(20, "big-asteroid")
def bast0():
    return rock(26, 11, 0.0)


@sprite(21, "big-asteroid-2")
def bast1():
    return rock(26, 11, 0.7)


# ---------------------------------------------------------------- bird

BIRD = """
..............
..........VVV.
........VVvvV.
.......VvvvV..
.....VVvvvV...
....RVvvvV....
.yRRrrRvvRRR..
oywRrrrRrrrrRR
.oRrrrrrrrRRrR
...RRrrrrRR..R
.....RVVVR....
......VVVV....
........VV....
..............
"""


def rotated(c, degrees):
    """Nearest-neighbour rotation about the centre (positive: nose up)."""
    a = math.radians(degrees)
    out = Canvas(c.w, c.h)
    cx, cy = (c.w - 1) / 2, (c.h - 1) / 2
    for y in range(c.h):
        for x in range(c.w):
            dx, dy = x - cx, y - cy
            sx = cx + dx * math.cos(a) + dy * math.sin(a)
            sy = cy - dx * math.sin(a) + dy * math.cos(a)
            v = c.get(int(round(sx)), int(round(sy)))
            if v is not None:
                out.px[y][x] = v
    return out


@sprite(22, "bird")
def bird_glide():
    return A(BIRD)


@sprite(23, "bird-dive")
def bird_dive():
    c = rotated(A(BIRD), -28)
    return c


@sprite(24, "bird-climb")
def bird_climb():
    return rotated(A(BIRD), 28)


# ---------------------------------------------------------------- borg, bullet


@sprite(25, "borg")
def borg():
    return A("""
..DDDDDDDDDD..
.DGGGGGGGGGGD.
DGlGDDGGDDGlGD
DGGGDhhhhDGGGD
DGDDhzzzzhDDGD
DGDhzRrrRzhDGD
DGDhzrywrzhDGD
DGDhzrwyrzhDGD
DGDhzRrrRzhDGD
DGDDhzzzzhDDGD
DGGGDhhhhDGGGD
DGlGDDGGDDGlGD
.DGGGGGGGGGGD.
..DDDDDDDDDD..
""")


@sprite(26, "enemy-bullet")
def bullet():
    return A("""
oro
ryr
oro
""")


# ---------------------------------------------------------------- satellites


@sprite(27, "satellite")
def sat():
    return A("""
.....hh.....
.....ah.....
...DDGGDD...
..DGlllGGD..
.DGlyyllGGD.
ahGlyrrlGGha
haGlllrlGGah
.DGGllllGGD.
..DGGGGGGD..
...DDGGDD...
.....ha.....
.....hh.....
""")


@sprite(32, "drone")
def drone():
    return A("""
..RRR......
.RrooRR....
RrowyorRRRh
RroyyorrrRa
RrooorrRRRh
.RRrrrR....
...R..R....
..R....R...
""")


@sprite(61, "mine")
def mine():
    return A("""
r....R....r.
.R..RrR..R..
..RvvvvvR...
..vVrrrVvR..
.RvrooorVv..
RrvroywrVvRr
.RvroyyrVv..
..vVrrrVvR..
..RvvvvvR...
.R..RrR..R..
r....R....r.
............
""")


# ---------------------------------------------------------------- turrets


def turret_up_left():
    return A("""
..............
..............
..............
.ww...........
.wah..........
..ahh.........
...ahh........
....ahhh......
....hgggghh...
...hgeggggsh..
..hgegrryrssh.
.hhhhhhhhhhhh.
hsgggggggggsgh
hsssssssssssss
""")


@sprite(28, "turret-up-left")
def t28():
    return turret_up_left()


@sprite(29, "turret-down-left")
def t29():
    return turret_up_left().mirror_y()


@sprite(30, "turret-up-right")
def t30():
    return turret_up_left().mirror_x()


@sprite(31, "turret-down-right")
def t31():
    return turret_up_left().mirror_x().mirror_y()


# ---------------------------------------------------------------- gun platform

COUPLING = ["hgs", "hgs", "gas", "hgs", "hgs", "zrz", "zyz", "zrz", "hgs", "hgs", "gas", "hgs", "hgs", "hgs", "hgs"]


@sprite(33, "platform-base")
def platform_base():
    c = Canvas(35, 15)
    # armoured hull, nose to the left
    for y in range(15):
        inset = max(0, 3 - y) + max(0, y - 11)
        for x in range(inset + 1, 32):
            c.set(x, y, "s")
    c.shade(lambda x, y, o: ("g" if y in (1, 2, 3) else "e" if y == 0 else "h" if y >= 12 else o) if o == "s" else None)
    for x in range(4, 32, 6):
        for y in range(1, 14):
            if c.get(x, y) != T:
                c.set(x, y, "d")
    # gun ports at rows 2 and 13
    for y in (2, 13):
        c.rect(0, y - 1 if y == 2 else y - 1, 5, y if y == 2 else y, "z")
        c.set(0, y, "r")
    c.rect(0, 1, 5, 3, "h")
    c.rect(0, 12, 5, 14, "h")
    c.set(0, 2, "r")
    c.set(0, 13, "r")
    c.rect(1, 2, 5, 2, "z")
    c.rect(1, 13, 5, 13, "z")
    # warning lights and a red slit
    c.rect(10, 6, 26, 8, "z")
    for x in range(11, 26, 2):
        c.set(x, 7, "r")
    c.set(18, 7, "y")
    for y in range(15):
        for x in range(3):
            c.set(32 + x, y, COUPLING[y][x])
    return c


def gun(up):
    c = A("""
....................................
hzhhgggggggggggggggggggggggggeggsshh
rzsseeeeeeeeeeeeeeeeeeeeeeeeewgsgghs
hzhsssssssssssssssssssssssssssshhhss
.........................hshhh..hss.
""")
    return c if up else c.mirror_y()


@sprite(34, "platform-upper-gun")
def gun_up():
    return gun(True)


@sprite(35, "platform-lower-gun")
def gun_low():
    return gun(False)


@sprite(36, "platform-head")
def platform_head():
    c = Canvas(34, 39)
    cx, cy = 19, 19
    # armoured dome facing left
    c.ellipse(cx, cy, 15.5, 19.2, "h")
    c.ellipse(cx + 0.5, cy - 1, 14, 17.5, "s")
    c.shade(lambda x, y, o: ("g" if (x - cx) * 0.6 + (y - cy) < -9 else o) if o == "s" else None)
    c.shade(lambda x, y, o: ("e" if (x - cx) * 0.6 + (y - cy) < -15 else o) if o == "g" else None)
    # plates
    for y in (8, 30):
        for x in range(c.w):
            if c.get(x, y) in ("s", "g", "e"):
                c.set(x, y, "d")
    # the core: a glowing red eye
    c.ellipse(cx - 3, cy, 7.5, 6.5, "z")
    c.ellipse(cx - 3, cy, 6, 5, "R")
    c.ellipse(cx - 3.5, cy, 4, 3.5, "r")
    c.ellipse(cx - 4, cy, 2.2, 2, "o")
    c.set(cx - 5, cy - 1, "y")
    c.set(cx - 4, cy - 1, "w")
    # vents at the back
    for y in range(12, 27, 3):
        c.rect(29, y, 31, y, "z")
    # coupling to the base on the left edge (shared with the base's right edge)
    for x in range(3):
        for y in range(c.h):
            c.set(x, y, T)
    for y in range(15):
        for x in range(3):
            c.set(x, 12 + y, COUPLING[y][x])
    return c


@sprite(37, "platform-shell")
def platform_shell():
    return A("""
.yyoooorrR....
ywwyyyoooorrRR
ywwyyyoooorrRR
.yyoooorrR....
""")


# ---------------------------------------------------------------- checkpoint


@sprite(38, "checkpoint")
def checkpoint():
    c = Canvas(1, 91)
    for y in range(0, 91, 4):
        c.set(0, y, "l")
        c.set(0, y + 1, "G")
    return c


# ---------------------------------------------------------------- brain


@sprite(39, "brain")
def brain():
    c = Canvas(38, 33)
    cx, cy = 18.5, 15
    c.ellipse(cx, cy, 18.4, 14.6, "P")
    c.ellipse(cx, cy - 0.5, 17.2, 13.4, "p")
    # gyri: winding folds from two interfering waves
    for y in range(33):
        for x in range(38):
            if c.get(x, y) != "p":
                continue
            u = math.sin(x * 0.55 + math.sin(y * 0.45) * 2.4) + math.sin(y * 0.62 + math.sin(x * 0.3) * 1.8)
            if abs(u) < 0.28:
                c.set(x, y, "P")
            elif u > 1.3:
                c.set(x, y, "e" if (x + y) % 2 == 0 and y < 12 else "p")
    # the central fissure
    for y in range(2, 29):
        c.set(cx + math.sin(y * 0.7) * 0.8, y, "v")
    # highlights
    c.shade(lambda x, y, o: "w" if o == "p" and (x - cx) * 0.5 + (y - cy) < -11 and (x + y) % 3 == 0 else None)
    # brain stem
    c.rect(16, 29, 21, 32, "P")
    c.rect(17, 29, 20, 32, "p")
    c.set(18, 31, "v")
    c.outline("V")
    return c


@sprite(40, "brain-shell")
def brain_shell():
    c = Canvas(58, 58)
    cx = cy = 28.5
    for y in range(58):
        for x in range(58):
            d = math.hypot(x - cx, y - cy)
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            if d <= 28.8:
                seam = (a % 30) < 3.5 or abs(d - 21) < 0.6
                if d >= 21:
                    lit = ((x - cx) + (y - cy)) / 40
                    col = lerp_colour("egsd", 0.45 + lit)
                    c.set(x, y, "d" if seam else col)
                elif d >= 19:
                    c.set(x, y, "V")
                else:
                    # dark glass behind the brain
                    c.set(x, y, "V" if (x + y) % 2 else "d")
    # rivets
    for k in range(12):
        a = math.radians(k * 30 + 15)
        c.set(cx + math.cos(a) * 25, cy + math.sin(a) * 25, "w")
    c.outline("z")
    return c


# ---------------------------------------------------------------- missiles

MISSILE = """
.....r.....
....rrr....
....rwr....
...Rrrr....
...RhaaR...
...hgeah...
...hgeah...
...hgeah...
...hgeah...
...hgeah...
..RhgeahR..
.RRhgeahRR.
RRrhhhhhrRR
RR.hhhh.RRR
....oyo....
....yoy....
.....o.....
......o....
"""


@sprite(41, "missile-up")
def missile_up():
    c = A(MISSILE)
    c.set(7, 3, "R")
    return c


@sprite(42, "missile-down")
def missile_down():
    c = A(MISSILE)
    c.set(7, 3, "R")
    return c.mirror_y()


@sprite(43, "artillery")
def artillery():
    return A("""
..............
..............
..............
......zhhz....
.....hgeegh...
zhhhhgeerrgh..
arssssgerygh..
zhhhhgeeeegh..
....hgggggssh.
...hsssssssssh
..hsghghghghgs
..hhhhhhhhhhhh
.Mmmmmmmmmmmmm
.MMMMMMMMMMMMM
""")


@sprite(44, "artillery-shell")
def artillery_shell():
    return A("""
....RRrrrrRR......
..RRroooooorRR....
.RroyyyyyyyyorRRR.
Rroywwwwwwwwyyoorr
Rroywwwwwwwwyyoorr
.RroyyyyyyyyorRRR.
..RRroooooorRR....
....RRrrrrRR......
""")


# ---------------------------------------------------------------- tissue


def blob(w, h, frame, seed):
    c = Canvas(w, h)
    r = rng(seed)
    cx, cy = (w - 1) / 2, (h - 1) / 2
    bumps = [r() for _ in range(7)]
    for y in range(h):
        for x in range(w):
            a = math.atan2(y - cy, x - cx)
            k = (a / (2 * math.pi) % 1) * 7
            i = int(k)
            f = k - i
            wob = bumps[i] * (1 - f) + bumps[(i + 1) % 7] * f
            rr = 1 - 0.16 * wob - (0.06 if frame else 0) * math.sin(a * 3)
            d = math.hypot((x - cx) / (w / 2 - 0.3), (y - cy) / (h / 2 - 0.3))
            if d <= rr:
                c.set(x, y, "G" if d > rr - 0.16 else "l")
    return c


@sprite(47, "amoeba")
def amoeba0():
    c = blob(18, 18, 0, 3)
    c.ellipse(8, 8.5, 3.6, 3.2, "D")
    c.ellipse(8, 8.5, 2.2, 2, "v")
    c.set(7, 7, "y")
    for x, y in ((4, 4), (13, 5), (12, 13), (5, 12), (14, 9)):
        c.set(x, y, "y")
    c.outline("D")
    return c


@sprite(48, "amoeba-2")
def amoeba1():
    c = blob(18, 18, 1, 3)
    c.ellipse(9, 8.5, 4.2, 3.8, "D")
    c.ellipse(9, 8.5, 2.8, 2.4, "v")
    c.set(8, 7, "y")
    for x, y in ((5, 5), (12, 4), (13, 12), (4, 11), (3, 8)):
        c.set(x, y, "y")
    c.outline("D")
    return c


def column(frame):
    c = Canvas(8, 32)
    for y in range(32):
        wob = math.sin(y * 0.55 + frame * 1.6)
        x0 = 1 + (1 if wob > 0.3 else 0)
        x1 = 6 - (1 if wob < -0.3 else 0)
        for x in range(x0, x1 + 1):
            c.set(x, y, "l" if x0 < x < x1 else "G")
        if y % 5 == (frame * 2) % 5:
            c.set(x0 - 1, y, "l")
            c.set(x1 + 1, y, "l")
    for y in range(3, 30, 6):
        c.set(3 + frame, y + frame, "y")
        c.set(4, y + 2, "D")
    return c


@sprite(49, "column")
def col0():
    return column(0)


@sprite(50, "column-2")
def col1():
    return column(1)


def fang():
    """A fang hanging from the ceiling: root at the top, tip at row 41."""
    c = Canvas(7, 48)
    for y in range(42):
        t = y / 41
        half = 3.2 * (1 - t ** 2.2) + 0.3
        for x in range(7):
            if abs(x - 3) <= half:
                edge = abs(x - 3) > half - 1
                c.set(x, y, ("a" if edge else "e") if y > 2 else "P")
    c.rect(0, 0, 6, 2, "P")
    c.rect(1, 3, 5, 3, "p")
    for y in range(6, 38, 7):
        c.set(2, y, "w")
    c.set(3, 41, "w")
    return c


@sprite(51, "fang-down")
def fang_down():
    return fang()


@sprite(52, "fang-up")
def fang_up():
    return fang().mirror_y()


def jaw():
    """Lower jaw, teeth up: flesh at the bottom, teeth over it."""
    c = Canvas(43, 20)
    # gum and jaw flesh, darker towards the jaw line
    for y in range(11, 20):
        for x in range(43):
            c.set(x, y, "p" if y <= 12 else "P" if y <= 16 else "R")
        if x % 5 == 2:
            c.set(x, 14 + (x // 5) % 2, "R")
    for x in range(43):
        c.set(x, 19, "V")
        # gums swell between the teeth
        if (x - 1) % 7 in (0, 6):
            c.set(x, 10, "p")
            c.set(x, 11, "p")
    for i in range(6):
        x0 = 1 + i * 7
        for y in range(1, 12):
            half = 3.0 * (y - 1) / 10 + 0.2
            for x in range(x0, x0 + 7):
                if abs(x - (x0 + 3)) <= half:
                    c.set(x, y, "a" if abs(x - (x0 + 3)) > half - 1 else "e")
        c.set(x0 + 3, 1, "w")
        c.set(x0 + 2, 6, "w")
    return c


@sprite(53, "jaw-lower")
def jaw_low():
    return jaw()


@sprite(54, "jaw-upper")
def jaw_up():
    return jaw().mirror_y()


@sprite(55, "worm-segment")
def worm_segment():
    c = Canvas(12, 12)
    c.disc(5.5, 5.5, 5.8, "R")
    c.disc(5.5, 5.5, 4.8, "P")
    c.disc(4.8, 4.8, 3.2, "p")
    c.disc(4.2, 4.2, 1.2, "w")
    for a in range(0, 360, 60):
        c.set(5.5 + 4.6 * math.cos(math.radians(a)), 5.5 + 4.6 * math.sin(math.radians(a)), "v")
    return c


def pod():
    """A spore pod standing on the floor: stalk at the bottom, bulb on top."""
    c = Canvas(12, 20)
    c.rect(5, 11, 6, 19, "G")
    c.set(4, 17, "G")
    c.set(7, 16, "G")
    c.rect(3, 18, 8, 19, "D")
    c.ellipse(5.5, 6, 5.8, 6.2, "D")
    c.ellipse(5.5, 6, 4.8, 5.2, "l")
    for x, y in ((3, 4), (7, 3), (5, 7), (8, 7), (3, 8), (5, 2)):
        c.set(x, y, "y")
        c.set(x + 1, y, "o")
    return c


@sprite(56, "pod-floor")
def pod_floor():
    return pod()


@sprite(57, "pod-ceiling")
def pod_ceiling():
    return pod().mirror_y()


# ---------------------------------------------------------------- heart


@sprite(58, "heart")
def heart():
    c = Canvas(100, 54)
    # vessels first: one curling up to the right, one down to the right
    def vessel(points, rad, col, inner):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
            for i in range(n + 1):
                x = x0 + (x1 - x0) * i / n
                y = y0 + (y1 - y0) * i / n
                c.disc(x, y, rad, col)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
            for i in range(n + 1):
                x = x0 + (x1 - x0) * i / n
                y = y0 + (y1 - y0) * i / n
                c.disc(x, y - 1, rad - 2.3, inner)
    vessel([(46, 14), (58, 8), (66, 5), (72, 5)], 4.3, "R", "P")
    vessel([(48, 40), (62, 44), (74, 48), (81, 48)], 4.3, "R", "P")
    vessel([(55, 27), (70, 26), (84, 22), (96, 20)], 3.2, "B", "b")
    # the muscle: two lobes on the right narrowing to a point at the left
    lobes = ((40, 15, 14.5), (40, 39, 14.5))
    apex = (3, 30)

    def inside(x, y):
        for lx, ly, lr in lobes:
            if (x - lx) ** 2 + (y - ly) ** 2 <= lr * lr:
                return True
        # between the apex and the outer edges of the lobes
        if x < apex[0] or x > 40:
            return False
        t = (x - apex[0]) / (40 - apex[0])
        top = apex[1] + (0.5 - apex[1]) * t
        bot = apex[1] + (53.5 - apex[1]) * t
        return top <= y <= bot
    for y in range(54):
        for x in range(60):
            if inside(x, y):
                c.set(x, y, "R")
    # round shading lit from the upper right, dithered between the tones
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    ramp = "prrRRV"

    def tone(x, y, o):
        if o != "R":
            return None
        t = math.hypot((x - 42) / 1.1, y - 14) / 44 * len(ramp)
        t += (bayer[y % 4][x % 4] / 16 - 0.5) * 0.9
        return ramp[max(0, min(len(ramp) - 1, int(t)))]
    c.shade(tone)
    c.shade(lambda x, y, o: ("w" if (x - 43) ** 2 / 10 + (y - 10) ** 2 / 3 < 1 else o) if o in "pr" else None)
    # the groove between the lobes
    for x in range(22, 52):
        c.set(x, 27 + math.sin(x * 0.3) * 0.7, "V")
    # coronary veins
    r = rng(9)
    for k in range(6):
        x, y = 44 + r() * 8, 10 + r() * 34
        a = math.pi + (r() - 0.5) * 1.2
        for step in range(20):
            if c.get(int(x), int(y)) in ("R", "r", "p"):
                c.set(x, y, "v" if step < 12 else "V")
            a += (r() - 0.5) * 0.7
            x += math.cos(a)
            y += math.sin(a)
    # the opening at the left where a worm comes out
    c.ellipse(8, 34, 2.5, 2.5, "k")
    c.ellipse(8, 34, 3.8, 3.8, "V", fill=False)
    c.outline("k")
    return c


# ---------------------------------------------------------------- torpedoes


def torpedo():
    """Nose to the left; fins below the body."""
    c = Canvas(48, 13)
    for x in range(42):
        t = x / 41
        half = 3.6 if x > 6 else 0.8 + x * 0.45
        for y in range(13):
            d = y - 4.5
            if abs(d) <= half:
                col = "e" if d < -half + 1.3 else "h" if d > half - 1.3 else "g"
                if x in (14, 15, 30):
                    col = "s"
                c.set(x, y, col)
    c.rect(0, 4, 1, 5, "r")
    c.set(2, 4, "r")
    c.rect(18, 3, 26, 3, "r")
    # tail fins
    c.art(33, 0, ["...hhh", "..hgh.", ".hgh.."])
    c.art(33, 9, ["hggh..", ".hggh.", "..hhhh", "...hhh"])
    # exhaust
    c.art(42, 2, ["oyyo..", "ywwyo.", "ywwyyo", "yyyoo.", ".oo..."])
    return c


@sprite(59, "torpedo-rising")
def torp_rise():
    return torpedo()


@sprite(60, "torpedo-sinking")
def torp_sink():
    return torpedo().mirror_y()


# ---------------------------------------------------------------- wall builders


def builder_right():
    c = A("""
...................
...................
.MMMMMMMMMM........
.MmmmmmmmmM........
.MmtttttmmMhh......
.MmmmmmmmmMhahh....
.MMMMMMMMMMhaaah...
...hhhhhhhhhagghr..
..hsggggggggggegro.
..hsgrrgggrrggegyo.
..hsggggggggggegro.
...hhhhhhhhhagghr..
.MMMMMMMMMMhaaah...
.MmmmmmmmmMhahh....
.MmtttttmmMhh......
.MmmmmmmmmM........
.MMMMMMMMMM........
...................
...................
""")
    # the block it lays, held at its back
    c.art(0, 7, ["yyyo.", "yoMR.", "yMoR.", "yoMR.", "oRRR."])
    return c


@sprite(65, "builder-right")
def b65():
    return builder_right()


@sprite(64, "builder-left")
def b64():
    return builder_right().mirror_x()


@sprite(63, "builder-down")
def b63():
    return builder_right().rotate90()


@sprite(62, "builder-up")
def b62():
    return builder_right().rotate90().mirror_y()


# ---------------------------------------------------------------- barrier


def barrier(seed):
    c = Canvas(4, 16)
    r = rng(seed)
    x = 1.5
    for y in range(16):
        x = max(0, min(3, x + (r() - 0.5) * 2.4))
        c.set(x, y, "w")
        for dx in (-1, 1):
            if r() < 0.55:
                c.set(x + dx, y, "p" if r() < 0.6 else "v")
    c.set(1, 0, "p")
    c.set(2, 15, "p")
    return c


for _k, _s in enumerate((3, 17, 41)):
    sprite(66 + _k, "barrier-%d" % (_k + 1))((lambda s: (lambda: barrier(s)))(_s))


# ---------------------------------------------------------------- eye


@sprite(69, "eye")
def eye():
    c = Canvas(32, 32)
    cx = cy = 15.5
    c.disc(cx, cy, 15.6, "P")
    c.disc(cx, cy, 14.6, "e")
    # a soft crescent of shadow on the lower right
    c.shade(lambda x, y, o: ("a" if math.hypot(x - cx + 2.5, y - cy + 2.5) > 15.2 else o) if o == "e" else None)
    # bloodshot veins
    r = rng(21)
    for k in range(10):
        a = r() * 2 * math.pi
        d = 14
        x, y = cx + math.cos(a) * d, cy + math.sin(a) * d
        for step in range(6):
            c.set(x, y, "r")
            x += -math.cos(a) + (r() - 0.5)
            y += -math.sin(a) + (r() - 0.5)
    # iris looks left, towards the ship
    ix, iy = cx - 4, cy
    c.disc(ix, iy, 8.2, "R")
    c.disc(ix, iy, 7, "o")
    c.disc(ix, iy, 5.5, "r")
    c.shade(lambda x, y, o: "y" if o in ("o", "r") and (x + y) % 4 == 0 and math.hypot(x - ix, y - iy) > 4 else None)
    c.ellipse(ix - 0.5, iy, 2.4, 4.2, "k")
    c.disc(ix + 2.5, iy - 3, 1.3, "w")
    return c


@sprite(70, "eye-lid")
def eye_lid():
    """Upper and lower lids around the eye; the opening in the middle shows it."""
    c = Canvas(32, 48)
    cx, cy = 15.5, 23.5
    for y in range(48):
        for x in range(32):
            inside = ((x - cx) / 16) ** 2 + ((y - cy) / 24) ** 2 <= 1
            u = (x - cx) / 15.0
            half = 11.5 * max(0.0, 1 - u * u) ** 0.6  # half height of the opening
            if inside and abs(y - cy) > half:
                # each lid rolls over the eye: lit next to the opening, with a
                # crease further out and darker flesh towards the brow and cheek
                d = abs(y - cy) - half
                outer = ((x - cx) / 16) ** 2 + ((y - cy) / 24) ** 2
                if d < 4:
                    col = "p"
                elif d < 5 and y < cy:
                    col = "R"
                elif outer > 0.8:
                    col = "R"
                else:
                    col = "P"
                c.set(x, y, col)
    # lid rims and lashes along the opening
    for x in range(32):
        u = (x - cx) / 15.0
        half = 11.5 * max(0.0, 1 - u * u) ** 0.6
        top = int(math.floor(cy - half))
        bot = int(math.ceil(cy + half))
        if c.get(x, top) not in (None, T):
            c.set(x, top, "R")
            if 4 <= x <= 27 and x % 3 == 1:
                c.set(x - (1 if x < 16 else -1), top - 1, "k")
                c.set(x - (2 if x < 16 else -2), top - 2, "k")
        if c.get(x, bot) not in (None, T):
            c.set(x, bot, "R")
    c.outline("V")
    return c


# ---------------------------------------------------------------- returnable bolts


def bolt(seed):
    c = Canvas(13, 13)
    r = rng(seed)
    for k in range(7):
        a = r() * 2 * math.pi
        x, y = 6.0, 6.0
        for step in range(7):
            a += (r() - 0.5) * 1.4
            x += math.cos(a)
            y += math.sin(a)
            c.set(x, y, "v" if step > 3 else "p")
    c.disc(6, 6, 3.3, "v")
    c.disc(6, 6, 2.4, "p")
    c.disc(6, 6, 1.3, "w")
    return c


for _k, _s in enumerate((5, 77, 123)):
    sprite(71 + _k, "bolt-%d" % (_k + 1))((lambda s: (lambda: bolt(s)))(_s))



def main(ids):
    for i in sorted(SPRITES):
        if ids and i not in ids:
            continue
        name, fn = SPRITES[i]
        c = fn()
        c.write_xpm(os.path.join(OUT, "%02d-%s.xpm" % (i, name)))


if __name__ == "__main__":
    main([int(a) for a in sys.argv[1:]])
