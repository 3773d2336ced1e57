# Sourced by the shell tests that need an X server. start_private_xvfb SIZE (such as 800x600x24)
# starts a private Xvfb that picks a free display number itself and reports it once it is ready
# (-displayfd), so parallel runs never share or wait on a display; it waits at most 20 seconds,
# exports DISPLAY, and ends the server when the script exits. Exits 77 (skipped) without Xvfb.
command -v Xvfb >/dev/null 2>&1 || exit 77

start_private_xvfb() {
    xvfb_dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
    xvfb_pid=$!
    trap stop_xvfb EXIT
    i=0
    until [ "$(wc -l < "$xvfb_dir/display")" -ge 1 ]; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start"; cat "$xvfb_dir/log"; exit 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$xvfb_dir/display")"
    export SDL_AUDIODRIVER=dummy
}

# Ends the server, after the processes listed in $xvfb_children and the test's own xvfb_on_exit.
stop_xvfb() {
    for pid in ${xvfb_children:-}; do kill "$pid" 2>/dev/null; done
    command -v xvfb_on_exit >/dev/null 2>&1 && xvfb_on_exit
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$xvfb_dir"
}
