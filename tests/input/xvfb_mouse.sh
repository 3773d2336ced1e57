#!/bin/sh
# The cursor position follows real pointer moves under Xvfb: xdotool moves the pointer over the
# probe's SDL window, with no button held, and the input service must report the window-relative
# position of each move. Then a key tapped faster than the probe polls (down and up sent at once)
# must still be seen held for a poll. Usage: xvfb_mouse.sh <inputprobe>. Exits 77 (skipped) without Xvfb or xdotool.
probe="$1"
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77

n=97
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
work=$(mktemp -d)
Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
probepid=
cleanup() {
    [ -n "$probepid" ] && kill "$probepid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$n"
export SDL_AUDIODRIVER=dummy

i=0
until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done

"$probe" --seconds 8 --mouse >"$work/probe.out" 2>&1 &
probepid=$!
i=0
until grep -q "window ready" "$work/probe.out" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && { echo "probe window did not open"; cat "$work/probe.out"; exit 1; }
    sleep 0.1
done
win=$(xdotool search --name "Input probe" | head -1)
[ -n "$win" ] || { echo "probe window not found"; exit 1; }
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
