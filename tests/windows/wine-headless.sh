#!/bin/bash
# wine-headless.sh WINDOWS_BUILD_DIR LINUX_VANTOR IGFCONV
# The headless scripted run from the menu into level 1 gives the same trace and the same shot
# pixels from vantor.exe under Wine as from the Linux build. The files have non-ASCII names, which
# the Windows program must open by their UTF-16 names.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
linux="$2"
igfconv="$3"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/win" "$root/linux"
cat > "$root/script.txt" <<'SCRIPT'
wait 100
shot menü.png
tap Enter
wait 50
down Right
down RControl
wait 500
up Right
down Up
wait 150
up Up
wait 200
shot level1-é.png
SCRIPT
(cd "$root/win" && timeout 120 "$wine" "$windir/vantor.exe" --headless --script ../script.txt --trace trace-ü.txt \
    < /dev/null > out.txt 2>&1)
winstatus=$?
(cd "$root/linux" && timeout 120 "$linux" --headless --script ../script.txt --trace trace-ü.txt > out.txt 2>&1)
linuxstatus=$?
echo "vantor.exe exit $winstatus, Linux exit $linuxstatus; trace of vantor.exe:"
cat "$root/win/trace-ü.txt"
status=0
[ $winstatus -eq 0 ] && [ $linuxstatus -eq 0 ] || { cat "$root/win/out.txt" "$root/linux/out.txt"; status=1; }
grep -q "state=GSGame" "$root/win/trace-ü.txt" && grep -q "level=1" "$root/win/trace-ü.txt" ||
    { echo "the run did not reach level 1"; status=1; }
cmp "$root/win/trace-ü.txt" "$root/linux/trace-ü.txt" || { diff "$root/win/trace-ü.txt" "$root/linux/trace-ü.txt" | head; status=1; }
for shot in menü level1-é; do
    # Both pictures through the engine's own image code, as 32-bit pixels.
    for side in win linux; do
        "$igfconv" from-png "$root/$side/$shot.png" "$root/$side/$shot.igf" --depth 32 > /dev/null ||
            { echo "no picture $side/$shot.png"; status=1; }
    done
    cmp -s "$root/win/$shot.igf" "$root/linux/$shot.igf" || { echo "$shot.png pixels differ"; status=1; }
done
[ $status -eq 0 ] && echo "ok: same trace and same pictures on Windows and Linux"
exit $status
