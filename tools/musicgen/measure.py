#!/usr/bin/env python3
"""Measures generated sounds and tracks (decoded with sox): length, peak and RMS in dBFS, the
loudness of each section, and how smooth each track's loop seam is.

Usage: measure.py FILE... [--sections N]

Seam: the largest sample-to-sample step across the end -> start join, compared with the
99.9th percentile of steps inside the track (a click would stand far above it)."""
import array, math, subprocess, sys


def decode(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-r", "44100", "-"],
                         check=True, capture_output=True).stdout
    chans = int(subprocess.run(["soxi", "-c", path], check=True, capture_output=True, text=True).stdout)
    data = array.array("f")
    data.frombytes(raw)
    return [data[c::chans] for c in range(chans)]


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def main():
    args = sys.argv[1:]
    sections = 0
    if "--sections" in args:
        i = args.index("--sections")
        sections = int(args[i + 1])
        del args[i:i + 2]
    for path in args:
        ch = decode(path)
        n = len(ch[0])
        peak = max(max(abs(v) for v in c) for c in ch)
        rms = math.sqrt(sum(v * v for c in ch for v in c) / (n * len(ch)))
        line = f"{path}: {n / 44100:.2f} s, peak {db(peak):.2f} dBFS, RMS {db(rms):.2f} dBFS"
        if path.endswith(".ogg"):
            steps = sorted(abs(c[i] - c[i - 1]) for c in ch for i in range(1, n, 7))
            p999 = steps[int(len(steps) * 0.999)]
            seam = max(abs(c[0] - c[-1]) for c in ch)
            line += f", seam step {seam:.4f} (99.9% of steps <= {p999:.4f})"
        print(line)
        if sections:
            size = n // sections
            parts = []
            for s in range(sections):
                seg = [v for c in ch for v in c[s * size:(s + 1) * size]]
                parts.append(f"{db(math.sqrt(sum(v * v for v in seg) / len(seg))):.1f}")
            print("   section RMS dBFS:", " ".join(parts))


main()
