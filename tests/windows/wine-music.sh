#!/bin/bash
# wine-music.sh WINDOWS_BUILD_DIR
# vantor.exe loads tunara.dll and the menu track plays: with the headless audio capture the module
# writes what it plays into music.wav, which must hold sound.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cd "$root"
printf 'wait 6000\n' > script.txt
# The module paces its capture in real time: drawing every pass (--draw-all) keeps a few thousand
# headless passes long enough to hear the track.
VANTOR_AUDIO_CAPTURE="$root/capture" timeout 120 "$wine" "$windir/vantor.exe" --headless --draw-all --script script.txt \
    --trace trace.txt < /dev/null > out.txt 2>&1
echo "vantor.exe exit $?"
if [ ! -s capture/music.wav ]; then
    echo "no music was captured: tunara.dll did not play"
    ls -la capture 2>&1
    cat out.txt
    exit 1
fi
stats=$(sox capture/music.wav -n stat 2>&1)
echo "$stats" | grep -E "Length|RMS +amplitude|Maximum amplitude"
length=$(echo "$stats" | awk '/^Length/ {print $3}')
rms=$(echo "$stats" | awk '/^RMS +amplitude/ {print $3}')
awk -v l="$length" -v r="$rms" 'BEGIN { exit !(l > 0.02 && r > 0.002) }' ||
    { echo "the captured music is silent or empty"; exit 1; }
echo "ok: tunara.dll plays the menu track"
