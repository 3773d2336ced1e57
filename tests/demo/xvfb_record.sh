#!/bin/sh
# A demo of real play: under Xvfb, xdotool plays a few seconds of level 1 in the game's SDL window
# while it records; the demo then plays back headless, as fast as it goes, with the same trace.
# Usage: xvfb_record.sh <vantor>. Exits 77 (skipped) without Xvfb or xdotool.
vantor="$1"
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77
n=91
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
work=$(mktemp -d)
# The program runs from a program folder of its own with the repository's content, whichever
# build folder the binary comes from.
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work/prog/Release"
cp "$vantor" "$work/prog/Release/vantor"
for d in images sounds data; do ln -s "$root/$d" "$work/prog/$d"; done
vantor="$work/prog/Release/vantor"
Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$n"
export SDL_AUDIODRIVER=dummy
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb did not start"; exit 1; }
    sleep 0.1
done

cd "$work" || exit 1
# On a loaded machine the X server now and then refuses a connection; the game then says there is
# no display and ends. It is started again then, up to three times.
start=0
win=
while [ -z "$win" ]; do
    start=$((start + 1))
    "$vantor" --record real.demo --trace real.txt >game.out 2>&1 &
    game=$!
    i=0
    until win=$(xdotool search --name "^Vantor" 2>/dev/null | head -1) && [ -n "$win" ]; do
        i=$((i + 1))
        if ! kill -0 "$game" 2>/dev/null && grep -q "No display" game.out && [ $start -lt 3 ]; then
            wait "$game"
            game=
            win=
            break
        fi
        [ $i -gt 300 ] && { echo "the game window did not open"; cat game.out; xwininfo -root -tree; exit 1; }
        sleep 0.1
    done
done
xdotool windowfocus --sync "$win" 2>/dev/null
sleep 1
xdotool key p
sleep 1
xdotool keydown Control_R keydown Right
sleep 1.5
xdotool keyup Right keydown Up
sleep 1
xdotool keyup Up keydown Down
sleep 1.5
xdotool keyup Down keyup Control_R
sleep 0.5
# Escape leaves the game for the menu, Escape in the menu quits: pressed once a second until the
# game has ended (a loaded machine may take a while to show the menu).
i=0
while kill -0 "$game" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 30 ] && { echo "the game did not end after Escape in the menu"; exit 1; }
    xdotool key Escape
    sleep 1
done
wait "$game"
status=$?
game=
[ $status -eq 0 ] || { echo "the recording run ended with $status"; cat game.out; exit 1; }
cat real.txt
grep -q "state=GSGame" real.txt || { echo "the recorded run never reached the game"; exit 1; }
grep -q "event=" real.txt || { echo "nothing happened in the recorded play (the keys did not arrive)"; exit 1; }
"$vantor" --headless --play real.demo --fast --trace played.txt
status=$?
[ $status -eq 0 ] || { echo "the headless playback ended with $status"; exit 1; }
cmp real.txt played.txt || { echo "the traces differ"; exit 1; }
echo "ok: a demo recorded in a window plays back headless with the same trace"
