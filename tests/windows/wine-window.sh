#!/bin/bash
# wine-window.sh WINDOWS_BUILD_DIR XWDPAGE ICON_DIR
# vantor.exe in a real Win32 window under Wine, on the X server (Xvfb) of the run's Wine session:
# the window opens with the program's icon and shows the menu (found in a screenshot of the X root
# window), a tap of no length on the X keyboard (xdotool) reaches the game and starts it, and
# Escape twice ends the program.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh" "$1"
for tool in xdotool xwd; do
    command -v $tool > /dev/null || { echo "$tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "the Wine session has no X server (run the wine_prefix test first)"; exit 1; }
xwdpage="$2"
icons="$3" # the Linux build's icons, vantor-SIZE.png
root=$(mktemp -d)
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2> /dev/null
    rm -rf "$root"
}
trap cleanup EXIT
cd "$root"

# What the menu looks like: the page of a headless run of the same program.
printf 'wait 100\nshot menu.png\n' > script.txt
timeout 60 "$wine" "$windir/vantor.exe" --headless --script script.txt < /dev/null > headless.txt 2>&1 ||
    { echo "the headless run failed"; cat headless.txt; exit 1; }

"$wine" "$windir/vantor.exe" --trace trace.txt < /dev/null > out.txt 2>&1 &
game=$!

# Polls up to $2 tenths of a second for a condition.
waitfor() {
    local i
    for ((i = 0; i < $2; ++i)); do
        eval "$1" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
fail() {
    echo "$1"
    echo "--- trace"; cat trace.txt 2> /dev/null
    echo "--- output"; cat out.txt
    exit 1
}

waitfor 'xdotool search --onlyvisible --name "^Vantor"' 300 || fail "no window appeared"
waitfor 'grep -q state=GSMenu trace.txt' 100 || fail "the menu did not start"
window=$(xdotool search --onlyvisible --name "^Vantor" | head -1)
echo "window $window: $(xdotool getwindowname "$window"), $(xdotool getwindowgeometry "$window" | tail -2 | tr -s ' \n' ' ')"

# The window shows the program's icon: Wine gives the X server the window class's icon (resource
# 101) as _NET_WM_ICON, each image as its width, height and pixels (0xAARRGGBB); the first one is
# the icon the Linux build drew at that size, pixel for pixel.
if command -v xprop > /dev/null && command -v convert > /dev/null; then
    xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' |
        tr ',' '\n' > icon.txt
    size=$(head -1 icon.txt)
    [ -n "$size" ] && [ "$size" = "$(sed -n 2p icon.txt)" ] && [ -f "$icons/vantor-$size.png" ] ||
        fail "the window has no icon of the program's sizes: $(head -c 200 icon.txt)"
    echo "the window's icon: $size x $size pixels"
    convert "$icons/vantor-$size.png" -depth 8 RGBA:- | od -An -v -tu1 -w4 |
        awk '{ printf "%.0f\n", (($4 * 256 + $1) * 256 + $2) * 256 + $3 }' > expected.txt
    sed -n "3,$((size * size + 2))p" icon.txt | cmp -s - expected.txt || fail "the window's icon is not the program's"
fi

# The menu rows below the scrolling text are steady: look for them on the screen.
found=1
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.5
    xwd -root -silent > root.xwd
    "$xwdpage" root.xwd menu.png 60 && { found=0; break; }
done
[ $found -eq 0 ] || fail "the menu is not on the screen"

# Real keys on the X keyboard, held briefly like a finger would; pressed again (up to three times)
# when a busy machine made the program miss it.
xdotool windowfocus --sync "$window"
press_until() { # key condition what
    local attempt
    for attempt in 1 2 3; do
        xdotool keydown "$1"
        sleep 0.3
        xdotool keyup "$1"
        waitfor "$2" 50 && return 0
    done
    fail "$3"
}
# P as a tap of no length (xdotool's "key" sends the press and the release back to back): the
# press is seen by the whole loop pass, so the menu starts the game, each time. Escape leaves it.
for round in 1 2; do
    sleep 0.3
    xdotool key p
    waitfor "[ \"\$(grep -c state=GSGame trace.txt)\" -ge $round ]" 50 || fail "tap $round of P did not reach the game"
    echo "tap $round of P started the game"
    press_until Escape "[ \"\$(grep -c state=GSMenu trace.txt)\" -ge $((round + 1)) ]" "Escape did not return to the menu"
done
# Escape in the menu quits.
sleep 0.5
press_until Escape '! kill -0 $game' "Escape in the menu did not end the program"
wait "$game"
status=$?
game=""
[ $status -eq 0 ] || fail "the program ended with status $status"
# Leaving saves the key bindings (a new file renamed over the old one).
grep -q "^Control" settings.ini || fail "settings.ini was not written"
# The pad places exist without any pad, so the pad bindings are kept too.
grep -q "^Pad.Fire" settings.ini || fail "settings.ini has no pad bindings (no pad places?)"
echo "--- trace"; cat trace.txt
echo "ok: the Win32 window shows the menu, takes keys and closes"
