#!/bin/bash
# Runs the game on the real SDL2 backend under a virtual X server for a few seconds: the script
# takes a page shot, the X server's screen is captured, and Escape (sent through the X server, so
# it travels the real input path) ends the game from the menu.
# Usage: sdl2-smoke.sh PATH/TO/vantor   (run in the working folder; writes sdl2.png, screen.png)
set -u
binary="$1"
printf 'wait 200\nshot sdl2.png\n' > smoke-script.txt
cat > smoke-inner.sh <<INNER
#!/bin/bash
SDL_AUDIODRIVER=dummy "$binary" --script smoke-script.txt --trace smoke-trace.txt &
pid=\$!
sleep 3
import -window root screen.png
geometry=\$(xdotool search --name "Vantor 1.2" getwindowgeometry 2>/dev/null | grep Geometry)
echo "window: \$geometry"
window=\$(xdotool search --name "Vantor 1.2" | head -1)
if [ -n "\$window" ]; then xdotool windowfocus --sync "\$window" 2>/dev/null; xdotool key Escape; fi
for i in \$(seq 1 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "the game did not end on Escape"; kill \$pid; wait \$pid; exit 1; fi
wait \$pid
status=\$?
echo "exit status \$status"
case "\$geometry" in *480x300*) ;; *) echo "unexpected window size"; exit 1;; esac
exit \$status
INNER
chmod +x smoke-inner.sh
exec xvfb-run -a -s "-screen 0 800x600x24" ./smoke-inner.sh
