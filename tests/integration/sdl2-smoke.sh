#!/bin/bash
# Runs the game on the real SDL2 backend under a private virtual X server for a few seconds: the
# script takes a page shot, the X server's screen is captured, and Escape (sent through the X
# server, so it travels the real input path) ends the game from the menu. Every wait has a limit.
# Usage: sdl2-smoke.sh PATH/TO/vantor   (run in the working folder; writes sdl2.png, screen.png)
set -u
binary="$1"
. "$(dirname "$0")/../support/xvfb.sh"
start_private_xvfb 800x600x24
printf 'wait 200\nshot sdl2.png\n' > smoke-script.txt
timeout 60 "$binary" --script smoke-script.txt --trace smoke-trace.txt &
pid=$!
xvfb_children=$pid
# The window appears once start-up is done (a busy machine may take a while).
window=""
for i in $(seq 1 300); do
    window=$(xdotool search --name "Vantor 1.2" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then echo "no game window"; exit 1; fi
# The script's page shot comes after 200 loop passes, which a busy machine makes take a while.
for i in $(seq 1 600); do
    [ -s sdl2.png ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
sleep 1
timeout 20 import -window root screen.png
geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | grep Geometry)
echo "window: $geometry"
# Escape only once the script's shot is written (a loaded machine runs the 200 ticks slowly).
for i in $(seq 1 300); do
    [ -s sdl2.png ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
# Escape, again if it was missed.
for attempt in 1 2 3; do
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key Escape
    for i in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null || break
done
if kill -0 $pid 2>/dev/null; then echo "the game did not end on Escape"; exit 1; fi
wait $pid
status=$?
echo "exit status $status"
case "$geometry" in *480x300*) ;; *) echo "unexpected window size"; exit 1;; esac
exit $status
