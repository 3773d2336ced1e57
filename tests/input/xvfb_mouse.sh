#!/bin/sh
# The cursor position follows real pointer moves under Xvfb: xdotool moves the pointer over the
# probe's SDL window, with no button held, and the input service must report the window-relative
# position of each move. Then a key tapped faster than the probe polls (down and up sent at once)
# must still be seen held for a poll. Usage: xvfb_mouse.sh <inputprobe>. Exits 77 (skipped) without Xvfb or xdotool.
probe="$1"
. "$(dirname "$0")/xvfb_probe.sh"
start_xvfb 97
start_probe --seconds 8 --mouse
sleep 0.3

# Each move is relative to the window's client area; the probe must report that exact position.
seen() { grep -q "^mouse: $1 $2\$" "$work/probe.out"; }
status=0
for pos in "40 50" "200 120" "75 30"; do
    set -- $pos
    xdotool mousemove --window "$win" "$1" "$2"
    i=0
    until seen "$1" "$2"; do
        i=$((i + 1)); [ $i -gt 30 ] && break
        sleep 0.1
    done
    seen "$1" "$2" || { echo "a move to $1,$2 was not reported"; status=1; }
done

# Space, pressed and released with no pause between.
xdotool key --delay 0 space
i=0
until grep -q "^held: 57$" "$work/probe.out"; do
    i=$((i + 1)); [ $i -gt 30 ] && break
    sleep 0.1
done
grep -q "^held: 57$" "$work/probe.out" || { echo "a quick tap of Space was not seen"; status=1; }
cat "$work/probe.out"
[ $status -eq 0 ] && echo "ok: every pointer move and the quick tap reached the input service"
exit $status
