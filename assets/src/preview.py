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
