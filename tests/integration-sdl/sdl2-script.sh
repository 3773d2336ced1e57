#!/bin/bash
# A script drives the game on the SDL2 backend as it does headless: under Xvfb (no window manager),
# tapping P in the menu starts the game, and text typed into the console runs a command.
# Usage: sdl2-script.sh PATH/TO/vantor PROGRAM_DIR. Exits 77 (skipped) without Xvfb.
set -u
binary="$1"
programdir="$2"
. "$(dirname "$0")/../support/xvfb.sh"

root=$(mktemp -d)
xvfb_on_exit() { rm -rf "$root"; }
start_private_xvfb 800x600x24
mkdir -p "$root/prog/Release" "$root/work"
cp "$binary" "$root/prog/Release/vantor"
for name in images sounds data tunara.so; do
    [ -e "$programdir/$name" ] && ln -s "$programdir/$name" "$root/prog/$name"
done
cd "$root/work"

run() { # script text; writes t.txt
    printf '%b' "$1" > s.txt
    rm -f t.txt
    timeout 60 "$root/prog/Release/vantor" --script s.txt --trace t.txt > out.txt 2>&1
}

status=0
run 'wait 30\ntap P\nwait 30\nquit\n'
echo "exit $?; trace:"; cat t.txt
grep -q "state=GSGame" t.txt || { echo "tapping P did not start the game"; cat out.txt; status=1; }

run 'wait 10\ntap F11\ntext set Sample.Value 42\ntap Enter\ntap F11\nwait 10\nquit\n'
grep -q "^Sample.Value *= *42" settings.ini 2>/dev/null ||
    { echo "the console command typed by the script had no effect"; cat settings.ini out.txt 2>/dev/null; status=1; }
[ $status -eq 0 ] && echo "ok: script keys and console text reach the game on SDL2"
exit $status
