#!/bin/bash
# wine-prefix.sh setup|cleanup WINDOWS_BUILD_DIR
# setup: a fresh Wine prefix for this test run on an X server of its own (Xvfb), with a persistent
# Wine server, so each test starts its program without Wine's start-up. Wine picks its graphics
# driver when the session starts, so the session starts on the display the window test uses.
# cleanup: ends the server, every Wine process of the prefix, and the X server.
set -u
action="$1"
. "$(dirname "$0")/wine-env.sh" "$2"
stop_x() {
    if [ -s "$windir/wine-xvfb.pid" ]; then
        kill "$(cat "$windir/wine-xvfb.pid")" 2> /dev/null
        rm -f "$windir/wine-xvfb.pid"
    fi
    rm -f "$windir/wine-display"
}
case "$action" in
setup)
    "$wineserver" -k > /dev/null 2>&1
    stop_x
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Xvfb picks a free display and writes its number; nothing stays attached to the test's output.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$windir/wine-display" < /dev/null \
        > "$windir/wine-xvfb.log" 2>&1 &
    echo $! > "$windir/wine-xvfb.pid"
    for ((i = 0; i < 100; ++i)); do
        [ -s "$windir/wine-display" ] && break
        sleep 0.1
    done
    [ -s "$windir/wine-display" ] || { echo "Xvfb did not start"; cat "$windir/wine-xvfb.log"; exit 1; }
    export DISPLAY=":$(cat "$windir/wine-display")"
    "$wineserver" -p < /dev/null > "$windir/wineserver.log" 2>&1
    if ! timeout 180 "$wine" wineboot -i < /dev/null > "$windir/wineboot.log" 2>&1; then
        echo "wineboot failed:"
        cat "$windir/wineboot.log"
        exit 1
    fi
    echo "Wine prefix ready: $WINEPREFIX on display $DISPLAY"
    ;;
cleanup)
    "$wineserver" -k > /dev/null 2>&1
    stop_x
    echo "Wine server of $WINEPREFIX and its X server ended"
    ;;
esac
exit 0
