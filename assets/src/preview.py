"""Preview the XPM sources without the build: composes the sprite sheet, the
tile sheet, the title and the font into PNG files (scaled) with ImageMagick.

    python3 assets/src/preview.py OUTDIR [SCALE]
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read_xpm(path):
    text = open(path).read()
    strs = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    w, h, n, cpp = map(int, strs[0].split()[:4])
    cmap = {}
    for s in strs[1:1 + n]:
        key, rest = s[:cpp], s[cpp:].split()
        val = rest[rest.index("c") + 1]
        cmap[key] = None if val.lower() == "none" else val
    rows = strs[1 + n:1 + n + h]
    px = [[cmap[r[i * cpp:(i + 1) * cpp]] for i in range(w)] for r in rows]
    return w, h, px


def sections():
    src = open(os.path.join(ROOT, "game", "SpriteSections.cpp")).read()
    return [tuple(map(int, m)) for m in re.findall(r"\{(\d+), (\d+), (\d+), (\d+)\},", src)]


def to_rgb(c, bg):
    if c is None:
        return bg
    return (int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16))


def write_png(path, w, h, px, scale):
    ppm = path + ".ppm"
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h))
        for row in px:
            f.write(bytes(v for c in row for v in c))
    subprocess.check_call(["convert", ppm, "-filter", "point", "-resize", "%d%%" % (scale * 100), path])
    os.remove(ppm)


def main():
    out = sys.argv[1]
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    os.makedirs(out, exist_ok=True)
    secs = sections()
    W = max(x + w for x, y, w, h in secs)
    H = max(y + h for x, y, w, h in secs)
    sheet = [[(40, 0, 40) if (x // 4 + y // 4) % 2 else (24, 0, 24) for x in range(W)] for y in range(H)]
    for i, (sx, sy, sw, sh) in enumerate(secs):
        f = glob.glob(os.path.join(ROOT, "assets", "sprites", "%02d-*.xpm" % i))
        if not f:
            print("missing sprite", i)
            continue
        w, h, px = read_xpm(f[0])
        if (w, h) != (sw, sh):
            print("bad size", f[0], w, h, "want", sw, sh)
        for y in range(min(h, sh)):
            for x in range(min(w, sw)):
                if px[y][x] is not None:
                    sheet[sy + y][sx + x] = to_rgb(px[y][x], None)
    write_png(os.path.join(out, "sprites.png"), W, H, sheet, scale)
    # the sprites individually on black, as the game shows them
    for f in sorted(glob.glob(os.path.join(ROOT, "assets", "tiles", "*.xpm"))) + \
            sorted(glob.glob(os.path.join(ROOT, "assets", "title", "*.xpm"))):
        w, h, px = read_xpm(f)
        write_png(os.path.join(out, os.path.basename(f)[:-4] + ".png"), w, h,
                  [[to_rgb(c, (255, 0, 255)) for c in r] for r in px], scale)


if __name__ == "__main__":
    main()


def read_font():
    w, h, px = read_xpm(os.path.join(ROOT, "assets", "font", "font.xpm"))
    codes = [int(l.split()[0]) for l in open(os.path.join(ROOT, "assets", "font", "font.txt"))
             if l.strip() and not l.startswith("#")]
    seps = [x for x in range(w) if px[0][x] == "#FF00FF"]
    glyphs = {}
    for code, (a, b) in zip(codes, zip(seps, seps[1:])):
        glyphs[code] = [row[a + 1:b] for row in px]
    return glyphs


def draw_text(img, glyphs, x, y, text):
    for ch in text.encode("cp1252"):
        g = glyphs.get(ch)
        if not g:
            continue
        for gy, row in enumerate(g):
            for gx, c in enumerate(row):
                if c != "#000000" and 0 <= y + gy < len(img) and 0 <= x + gx < len(img[0]):
                    img[y + gy][x + gx] = to_rgb(c, None)
        x += len(g[0]) + 1


def text_width(glyphs, text):
    s = sum(len(glyphs[c][0]) + 1 for c in text.encode("cp1252") if c in glyphs)
    return max(0, s - 1)


def menu_mock(out, scale):
    """The menu screen as the game draws it, to judge the title with text over it."""
    w, h, px = read_xpm(os.path.join(ROOT, "assets", "title", "title.xpm"))
    img = [[to_rgb(c, None) for c in r] for r in px]
    g = read_font()
    lines = ["VANTOR", "", "DEFEND THE GALACTIC EMPIRE", "TOGGLE WEAPONS WITH KEYS", "1 TO 3",
             "SPACE OR CONTROL TO FIRE", "USE THE POWERUPS WISELY", "", "PRESS P TO PLAY"]
    for i, l in enumerate(lines):
        draw_text(img, g, 2, 4 + i * 7, l)
    # the highlight bar: PackColor(15, 15, 15) on the 5-6-5 page
    for y in range(65, 73):
        for x in range(50, 110):
            img[y][x] = (123, 60, 123)
    for i, t in enumerate(("PLAY", "CONTROLS", "QUIT")):
        draw_text(img, g, (160 - text_width(g, t)) // 2, 65 + 10 * i, t)
    draw_text(img, g, 2, 92, "00001234 VULCAN SPEED PAUSED ÄÖÜ")
    write_png(out, w, h, img, scale)


if __name__ == "__main__" and len(sys.argv) > 3 and sys.argv[3] == "menu":
    menu_mock(os.path.join(sys.argv[1], "menu.png"), int(sys.argv[2]))
