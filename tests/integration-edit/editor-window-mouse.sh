#!/bin/bash
# The editor in a real SDL2 window under Xvfb, worked with the mouse: a drag paints a line of
# tiles, Ctrl+Z takes the whole stroke back, the right button picks a tile as the brush and a click
# paints it. The saved level files show each step. Usage: editor-window-mouse.sh PATH/TO/vantor
# PROGRAM_DIR. Exits 77 (skipped) without Xvfb.
set -u
binary="$1"
programdir="$2"
. "$(dirname "$0")/../support/xvfb.sh"

root=$(mktemp -d)
xvfb_on_exit() { rm -rf "$root"; }
start_private_xvfb 800x600x24
mkdir -p "$root/prog/Release" "$root/work"
cp "$binary" "$root/prog/Release/vantor"
for name in images sounds tunara.so; do
    [ -e "$programdir/$name" ] && ln -s "$programdir/$name" "$root/prog/$name"
done
cp -r "$programdir/data" "$root/prog/data"
level="$root/prog/data/level1.dat"
cp "$level" "$root/original.dat"
cd "$root/work"

run() { # script text; the level file starts as the original each time
    cp "$root/original.dat" "$level"
    printf '%b' "$1" > s.txt
    timeout 60 "$root/prog/Release/vantor" --script s.txt > out.txt 2>&1 ||
        { echo "the run failed:"; cat out.txt; exit 1; }
}

# The 32-bit cell (x, y) of a level file (map chunk first: 6 header bytes, reserved, width, height).
cell() {
    local width
    width=$(od -An -t d4 -j 10 -N 4 "$1" | tr -d ' ')
    od -An -t d4 -j $((18 + 4 * ($2 + $3 * width))) -N 4 "$1" | tr -d ' '
}
# The byte offsets where a level file differs from the original, one per line.
changed() { cmp -l "$root/original.dat" "$1" | awk '{print $1 - 1}'; }

open='wait 30\ntap E\nwait 10\n'
brush='tap 78\nwait 3\ntap 78\nwait 3\ntap 78\nwait 3\n' # tile 3
drag='mouse 10 30\nwait 3\ndown 216\nwait 3\nmouse 20 30\nwait 3\nmouse 30 30\nwait 3\nmouse 45 30\nwait 3\nup 216\nwait 3\n'
status=0

run "$open$brush${drag}tap F2\nwait 5\nquit\n"
for x in 1 2 4 6; do # the cells under the mouse at x 10, 20, 30, 45
    [ "$(cell "$level" $x 4)" = 3 ] || { echo "the drag did not paint cell ($x, 4)"; status=1; }
done

wall=$(cell "$root/original.dat" 1 12)
run "$open$brush${drag}down LControl\nwait 3\ntap Z\nwait 3\nup LControl\nwait 3\nmouse 10 88\nwait 3\nclick right\nwait 3\nmouse 80 30\nwait 3\nclick left\nwait 3\ntap F2\nwait 5\nquit\n"
[ "$(cell "$level" 11 4)" = "$wall" ] || { echo "the picked tile $wall was not painted at (11, 4)"; status=1; }
offset=$((18 + 4 * (11 + 4 * $(od -An -t d4 -j 10 -N 4 "$level" | tr -d ' '))))
for o in $(changed "$level"); do
    if [ "$o" -lt "$offset" ] || [ "$o" -gt $((offset + 3)) ]; then
        echo "byte $o differs: the undone stroke left a trace"; status=1
    fi
done
[ $status -eq 0 ] && echo "ok: drag paints, Ctrl+Z undoes the stroke, the right button picks"
exit $status
