#!/bin/bash
# wine-waveout.sh WINDOWS_BUILD_DIR
# vantor.exe in its Win32 window, driven by a script: the scripted P reaches the window and starts
# the game, and the effects and the music (tunara.dll) come out of waveOut. Wine plays through
# ALSA, whose default device is pointed, for this run only, at a file.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
[ -n "${DISPLAY:-}" ] || { echo "the Wine session has no X server (run the wine_prefix test first)"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cd "$root"
mkdir home
cat > home/.asoundrc <<ALSA
pcm.!default {
    type file
    slave.pcm "null"
    file "$root/played.raw"
    format "raw"
}
ALSA
printf 'wait 200\ntap P\nwait 300\nquit\n' > script.txt
HOME="$root/home" timeout 120 "$wine" "$windir/vantor.exe" --script script.txt --trace trace.txt \
    < /dev/null > out.txt 2>&1
status=$?
echo "vantor.exe exit $status; trace:"
cat trace.txt
[ $status -eq 0 ] || { cat out.txt; exit 1; }
grep -q state=GSGame trace.txt || { echo "the scripted P did not reach the window"; exit 1; }
[ -s played.raw ] || { echo "nothing was played through waveOut"; cat out.txt; exit 1; }
# Wine writes 16-bit stereo; the level does not depend on the rate.
stats=$(sox -t raw -e signed -b 16 -c 2 -r 48000 played.raw -n stat 2>&1)
echo "$stats" | grep -E "RMS +amplitude|Maximum amplitude"
rms=$(echo "$stats" | awk '/^RMS +amplitude/ {print $3}')
awk -v r="$rms" 'BEGIN { exit !(r > 0.002) }' || { echo "waveOut played silence"; exit 1; }
echo "ok: a scripted key reaches the Win32 window, and waveOut plays the game's sound"
