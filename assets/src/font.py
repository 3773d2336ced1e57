"""Draws the first version of the font: assets/font/font.xpm is a strip of glyph
pictures separated by one-pixel magenta columns; assets/font/font.txt names the
character code of each glyph, left to right. Black is the glyphs' background
(the game draws text keyed on colour 0). Every glyph is 7 pixels high: capitals
and digits use rows 1 to 5, row 0 holds umlaut dots, row 6 descenders.

    python3 assets/src/font.py
"""
import os

HERE = os.path.dirname(__file__)
OUT = os.path.join(HERE, "..", "font")

GLYPHS = {
    "A": [".###.", "#...#", "#####", "#...#", "#...#"],
    "B": ["####.", "#...#", "####.", "#...#", "####."],
    "C": [".####", "#....", "#....", "#....", ".####"],
    "D": ["####.", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "####.", "#....", "#####"],
    "F": ["#####", "#....", "####.", "#....", "#...."],
    "G": [".####", "#....", "#..##", "#...#", ".####"],
    "H": ["#...#", "#...#", "#####", "#...#", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "#####"],
    "J": ["....#", "....#", "....#", "#...#", ".###."],
    "K": ["#...#", "#..#.", "###..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#...."],
    "Q": [".###.", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "####.", "#..#.", "#...#"],
    "S": [".####", "#....", ".###.", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#.."],
    "Z": ["#####", "...#.", "..#..", ".#...", "#####"],
    "0": [".###.", "#..##", "#.#.#", "##..#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", ".###."],
    "2": ["####.", "....#", ".###.", "#....", "#####"],
    "3": ["####.", "....#", ".###.", "....#", "####."],
    "4": ["#...#", "#...#", "#####", "....#", "....#"],
    "5": ["#####", "#....", "####.", "....#", "####."],
    "6": [".###.", "#....", "####.", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", "..#.."],
    "8": [".###.", "#...#", ".###.", "#...#", ".###."],
    "9": [".###.", "#...#", ".####", "....#", ".###."],
    " ": ["...", "...", "...", "...", "..."],
    ":": [".", "#", ".", "#", "."],
    ".": [".", ".", ".", ".", "#"],
    "!": ["#", "#", "#", ".", "#"],
    "'": ["#", "#", ".", ".", "."],
    "?": ["###.", "...#", ".##.", "....", ".#.."],
    "-": ["...", "...", "###", "...", "..."],
    "+": ["...", ".#.", "###", ".#.", "..."],
    "=": ["....", "####", "....", "####", "...."],
    "%": ["#...#", "...#.", "..#..", ".#...", "#...#"],
    "(": [".#", "#.", "#.", "#.", ".#"],
    ")": ["#.", ".#", ".#", ".#", "#."],
    "/": ["....#", "...#.", "..#..", ".#...", "#...."],
    "\\": ["#....", ".#...", "..#..", "...#.", "....#"],
    "^": [".#.", "#.#", "...", "...", "..."],
    ">": ["#..", ".#.", "..#", ".#.", "#.."],
    "<": ["..#", ".#.", "#..", ".#.", "..#"],
    "*": ["#.#", ".#.", "###", ".#.", "#.#"],
    "#": [".#.#.", "#####", ".#.#.", "#####", ".#.#."],
    '"': ["#.#", "#.#", "...", "...", "..."],
    "[": ["##", "#.", "#.", "#.", "##"],
    "]": ["##", ".#", ".#", ".#", "##"],
}
# glyphs that reach into the descender row: (rows 1..6)
LOW = {
    ",": [".", ".", ".", ".", "#", "#"],
    "_": [".....", ".....", ".....", ".....", ".....", "#####"],
}
# umlauts: dots in row 0, a shortened letter in rows 2..5
UMLAUT = {
    0xC4: (["#.#.#"[0:0] + ".#.#.", ".....", ".###.", "#...#", "#####", "#...#"]),
    0xD6: ([".#.#.", ".....", ".###.", "#...#", "#...#", ".###."]),
    0xDC: ([".#.#.", ".....", "#...#", "#...#", "#...#", ".###."]),
}


def cell(code):
    """The 7 rows of one glyph."""
    ch = chr(code)
    if code in UMLAUT:
        rows = UMLAUT[code] + ["." * 5]
    elif ch in LOW:
        rows = ["." * len(LOW[ch][0])] + LOW[ch]
    else:
        g = GLYPHS[ch.upper()]
        rows = ["." * len(g[0])] + g + ["." * len(g[0])]
    return rows


def codes():
    out = sorted(ord(c) for c in GLYPHS) + [ord(c) for c in LOW] + sorted(UMLAUT)
    # lower case letters share the capitals' pictures, so mixed-case text still shows
    out += list(range(ord("a"), ord("z") + 1))
    return out


def main():
    cs = codes()
    cells = [cell(c) for c in cs]
    width = sum(len(c[0]) + 1 for c in cells) + 1
    rows = [["|"] for _ in range(7)]
    for c in cells:
        for y in range(7):
            for ch in c[y]:
                # white capitals, a paler lower half
                rows[y].append(("w" if y <= 3 else "e") if ch == "#" else "k")
            rows[y].append("|")
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "font.xpm"), "w") as f:
        f.write("/* XPM */\nstatic char *font[] = {\n")
        f.write('"%d 7 4 1",\n' % width)
        f.write('"| c #FF00FF",\n"k c #000000",\n"w c #FFFFFF",\n"e c #D0D8E8",\n')
        f.write(",\n".join('"%s"' % "".join(r) for r in rows) + "\n};\n")
    with open(os.path.join(OUT, "font.txt"), "w") as f:
        f.write("# Character codes (Windows-1252) of the glyphs in font.xpm, left to right,\n")
        f.write("# one per line; text after the number is a comment. Glyphs are separated\n")
        f.write("# by one magenta column; a glyph's width is the distance between them.\n")
        for c in cs:
            f.write("%d %s\n" % (c, {32: "space"}.get(c, bytes([c]).decode("cp1252"))))


if __name__ == "__main__":
    main()
