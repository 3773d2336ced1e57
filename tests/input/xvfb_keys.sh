#!/bin/sh
# Real X key presses reach the input layer: under Xvfb, xdotool presses Left and then the right Ctrl
# key in the probe's SDL window; the probe must see key code 203 held, then 157 as well.
# Usage: xvfb_keys.sh <inputprobe>. Exits 77 (skipped) without Xvfb or xdotool.
probe="$1"
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77

# A display number nobody uses.
n=87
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

# Wait for the server.
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done

"$probe" --seconds 20 --until 203 --until 157 >"$work/probe.out" 2>&1 &
probepid=$!
i=0
until grep -q "window ready" "$work/probe.out" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && { echo "probe window did not open"; cat "$work/probe.out"; exit 1; }
    sleep 0.1
done
win=$(xdotool search --name "Input probe" | head -1)
[ -n "$win" ] || { echo "probe window not found"; exit 1; }
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool keydown Left
i=0
until grep -q "^held: 203$" "$work/probe.out"; do
    i=$((i + 1)); [ $i -gt 50 ] && break
    sleep 0.1
done
# xdotool presses Control_L along with the Control_R keysym (it sets the Control modifier with the
# first key of that modifier), so 29 shows up beside 157; the probe waits for 203 and 157.
xdotool keydown Control_R
wait "$probepid"
status=$?
probepid=
xdotool keyup Left Control_R
cat "$work/probe.out"
grep -q "^held: 203$" "$work/probe.out" || { echo "Left was not seen as key code 203 alone"; exit 1; }
[ $status -eq 0 ] || { echo "203 and 157 were not held together"; exit 1; }
grep -q "^held:.* 157 203$" "$work/probe.out" || { echo "right Ctrl was not seen as 157"; exit 1; }
echo "ok: Left arrived as 203, right Ctrl as 157"
