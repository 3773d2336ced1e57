# Sourced by the Wine tests: the Windows build folder is $1; the run's Wine prefix lives in it, and
# the X server (Xvfb) that the run's Wine session draws on is named in it. Wine's start-up
# messages, Mono and Gecko installers stay out of the way.
windir=$(cd "$1" && pwd)
export WINEPREFIX="$windir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# File names pass between Linux and Windows as UTF-8.
export LC_ALL=C.UTF-8
unset DISPLAY
[ -s "$windir/wine-display" ] && export DISPLAY=":$(cat "$windir/wine-display")"
wine=$(command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } || command -v wine)
wineserver=$(command -v wineserver || { [ -x /usr/lib/wine/wineserver64 ] && echo /usr/lib/wine/wineserver64; })
if [ ! -x "$windir/vantor.exe" ] || [ ! -f "$windir/tunara.dll" ]; then
    echo "$windir/vantor.exe or tunara.dll is missing: build the Windows program first (make windows)"
    exit 1
fi
