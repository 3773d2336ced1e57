# Shared by the Xvfb input checks (sourced, not run): starts a private Xvfb server, then the input
# probe in it, and cleans both up on exit. Exits 77 (skipped) without Xvfb or xdotool.
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77

# Starts Xvfb on a display number nobody uses (from $1 upwards) and waits for it.
start_xvfb() {
    n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    work=$(mktemp -d)
    Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    probepid=
    trap cleanup EXIT
    export DISPLAY=":$n"
    export SDL_AUDIODRIVER=dummy
    i=0
    until xdotool getmouselocation >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
        sleep 0.1
    done
}

cleanup() {
    [ -n "$probepid" ] && kill "$probepid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}

# Starts the probe with the given options, waits for its window and sets $win to it.
start_probe() {
    "$probe" "$@" >"$work/probe.out" 2>&1 &
    probepid=$!
    i=0
    until grep -q "window ready" "$work/probe.out" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt 100 ] && { echo "probe window did not open"; cat "$work/probe.out"; exit 1; }
        sleep 0.1
    done
    win=$(xdotool search --name "Input probe" | head -1)
    [ -n "$win" ] || { echo "probe window not found"; exit 1; }
}
