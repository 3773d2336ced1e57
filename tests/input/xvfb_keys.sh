#!/bin/sh
# Real X key presses reach the input layer: under Xvfb, xdotool presses Left and then the right Ctrl
# key in the probe's SDL window; the probe must see key code 203 held, then 157 as well.
# Usage: xvfb_keys.sh <inputprobe>. Exits 77 (skipped) without Xvfb or xdotool.
probe="$1"
. "$(dirname "$0")/xvfb_probe.sh"
start_xvfb 87
start_probe --seconds 20 --until 203 --until 157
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
