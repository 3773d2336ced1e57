"""Small pixel canvas used to draw the first versions of Vantor's pictures.

The XPM files under assets/ are the editable sources the build compiles; these
scripts only produced their first drafts and can regenerate them. Edit the XPM
files directly (any paint program that reads XPM, or a text editor), or edit a
script and run it again to redraw its pictures from scratch.
"""

import math
import os

# The game's palette: one character per colour in every XPM file.
# '.' is transparent (None in XPM; magenta 0xFF00FF in the compiled sheet).
PALETTE = [
    ("k", "#000000"),  # black
    ("n", "#0C0C24"),  # night: deep space
    ("d", "#1C2444"),  # dark slate
    ("s", "#3A4A6E"),  # steel
    ("g", "#7484A8"),  # light steel
    ("e", "#D0D8E8"),  # pale
    ("w", "#FFFFFF"),  # white
    ("c", "#5CE6FF"),  # cyan: the player's colour
    ("b", "#2A7CD6"),  # blue
    ("B", "#123A78"),  # deep blue
    ("y", "#FFE45C"),  # yellow
    ("o", "#FF9A2A"),  # orange
    ("r", "#E23A2A"),  # red: hostile
    ("R", "#8A1A24"),  # maroon
    ("p", "#FF7AB4"),  # flesh pink
    ("P", "#B0406E"),  # dark flesh
    ("v", "#7A2A8A"),  # violet
    ("V", "#3C1450"),  # deep violet
    ("l", "#9CF05A"),  # sickly lime
    ("G", "#3C9A3A"),  # green
    ("D", "#1C4A28"),  # dark green
    ("t", "#C49A6C"),  # tan rock
    ("m", "#8A6440"),  # brown rock
    ("M", "#4A3424"),  # dark brown
    ("a", "#A0A0A0"),  # grey
    ("h", "#5A5A6A"),  # dark grey
    ("z", "#2A2A34"),  # near black
]
COLOURS = dict(PALETTE)
T = "."  # transparent


class Canvas:
    def __init__(self, w, h, fill=T):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            assert c == T or c in COLOURS, c
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners inclusive."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) or 1
        for i in range(n + 1):
            self.set(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, c)

    def ellipse(self, cx, cy, rx, ry, c, fill=True):
        """Ellipse around the (possibly fractional) centre cx, cy."""
        for y in range(self.h):
            for x in range(self.w):
                dx = (x - cx) / rx if rx else 0
                dy = (y - cy) / ry if ry else 0
                d = dx * dx + dy * dy
                if fill and d <= 1.0:
                    self.set(x, y, c)
                elif not fill and 0.70 <= d <= 1.0:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def shade(self, fn):
        """fn(x, y, old) -> new colour or None to keep."""
        for y in range(self.h):
            for x in range(self.w):
                n = fn(x, y, self.px[y][x])
                if n is not None:
                    self.px[y][x] = n

    def art(self, x0, y0, rows):
        """Paste ASCII art; '.' and ' ' leave the canvas alone."""
        if isinstance(rows, str):
            rows = [r for r in rows.strip("\n").split("\n")]
        for y, row in enumerate(rows):
            for x, ch in enumerate(row.strip() if False else row):
                if ch not in ". ":
                    self.set(x0 + x, y0 + y, ch)

    def outline(self, c, where=None):
        """Give the opaque shape a 1-pixel border of colour c (on transparent pixels)."""
        add = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] != T:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    g = self.get(x + dx, y + dy)
                    if g is not None and g != T:
                        add.append((x, y))
                        break
        for x, y in add:
            self.px[y][x] = c

    def mirror_x(self):
        for row in self.px:
            row.reverse()
        return self

    def mirror_y(self):
        self.px.reverse()
        return self

    def copy(self):
        c = Canvas(self.w, self.h)
        c.px = [r[:] for r in self.px]
        return c

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] != T:
                    self.set(x0 + x, y0 + y, other.px[y][x])

    def rotate90(self):
        """Clockwise quarter turn (square canvases)."""
        c = Canvas(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                c.px[x][self.h - 1 - y] = self.px[y][x]
        return c

    def write_xpm(self, path, transparent=True):
        name = os.path.splitext(os.path.basename(path))[0].replace("-", "_")
        used = PALETTE
        lines = ["/* XPM */", "static char *%s[] = {" % ("v" + name if name[0].isdigit() else name),
                 '"%d %d %d 1",' % (self.w, self.h, len(used) + (1 if transparent else 0))]
        if transparent:
            lines.append('". c None",')
        for ch, rgb in used:
            lines.append('"%s c %s",' % (ch, rgb))
        for i, row in enumerate(self.px):
            s = "".join(row)
            if not transparent:
                assert T not in s, path
            lines.append('"%s"%s' % (s, "," if i + 1 < self.h else ""))
        lines.append("};")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")


def lerp_colour(ramp, t):
    """Pick from a list of colour characters by t in 0..1."""
    t = max(0.0, min(0.9999, t))
    return ramp[int(t * len(ramp))]


def rng(seed):
    """A small deterministic generator so the drafts come out the same every run."""
    state = [seed & 0xFFFFFFFF or 1]

    def nxt():
        x = state[0]
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        state[0] = x & 0xFFFFFFFF
        return state[0] / 4294967296.0

    return nxt
