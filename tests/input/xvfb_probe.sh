# Shared by the Xvfb input checks (sourced, not run): starts a private Xvfb server, then the input
# probe in it, and cleans both up on exit. Exits 77 (skipped) without Xvfb or xdotool.
. "$(dirname "$0")/../support/xvfb.sh"
command -v xdotool >/dev/null 2>&1 || exit 77

# Starts the private Xvfb server (it picks its own display number; the argument is not used).
start_xvfb() {
    work=$(mktemp -d)
    probepid=
    start_private_xvfb 640x480x24
    i=0
    until xdotool getmouselocation >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb does not answer"; exit 1; }
        sleep 0.1
    done
}

xvfb_on_exit() {
    [ -n "$probepid" ] && kill "$probepid" 2>/dev/null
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
