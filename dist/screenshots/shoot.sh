#!/bin/bash
# The AppStream screenshots, taken by the game itself: headless scripted runs whose `shot` writes
# the page three times enlarged (480 x 300). Run from anywhere after building Release/:
#   dist/screenshots/shoot.sh [Release/vantor]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../../Release/vantor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
shoot() { # name script
    printf '%b' "$2" > script.txt
    "$program" --headless --seed 1 --script script.txt
    cp shot.png "$here/$1.png"
    echo "$here/$1.png"
}
# The title menu, before its scrolling text comes up.
shoot menu 'wait 100\nshot shot.png 3\n'
# Level 1: a few seconds in, moving up and firing.
shoot level1 'tap P\nwait 100\ndown RControl\ndown Up\nwait 40\nup Up\ndown Right\nwait 120\nup Right\nwait 60\nshot shot.png 3\n'
# The editor on level 1, a tile brush chosen and the mouse over the map.
shoot editor 'tap E\nwait 20\ntap 78\ntap 78\nmouse 60 40\nwait 5\nshot shot.png 3\n'
