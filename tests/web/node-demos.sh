#!/bin/sh
# The shipped demos played by the browser build under node: each must reach its level's end
# (exit 0, a LEVEL_DONE line) with a trace byte-identical to the Linux build's.
# Usage: node-demos.sh VANTOR_NODE_JS LINUX_VANTOR SOURCE_DIR
set -e
web=$1 linux=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
for demo in "$src"/data/demos/level*.demo; do
    name=$(basename "$demo" .demo)
    cp "$demo" "$name.demo"
    "$linux" --headless --play "$name.demo" --fast --trace "$name-linux.txt"
    if ! VANTOR_PROGRAM="$linux" node "$web" --headless --play "$name.demo" --fast --trace "$name-web.txt"; then
        echo "$name: the browser build did not play the demo to its end"; status=1; continue
    fi
    if ! grep -q 'event=LEVEL_DONE' "$name-web.txt"; then
        echo "$name: no LEVEL_DONE in the trace"; status=1
    fi
    if cmp -s "$name-linux.txt" "$name-web.txt"; then
        echo "$name: $(wc -l < "$name-web.txt") trace lines, identical"
    else
        echo "$name: traces differ"; diff "$name-linux.txt" "$name-web.txt" | head -5; status=1
    fi
done
exit $status
