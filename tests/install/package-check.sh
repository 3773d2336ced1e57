#!/bin/bash
# The package as a distribution checks it: lintian finds no error and no warning; the desktop
# entry and the AppStream metadata pass their validators; the manual page documents every option
# and exit status of `vantor --help` and the keys and files; the versions of the package, its
# changelog and the metadata's newest release agree. Validators that are not installed are left
# out (tools/install-deps.sh installs them).
# Usage: package-check.sh BUILD_DIR. Exits 77 (skipped) without dpkg-deb or cpack.
set -u
build="$1"
command -v dpkg-deb >/dev/null 2>&1 && command -v cpack >/dev/null 2>&1 || exit 77

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

version=$("$build/vantor" --version | sed -n 's/^Vantor //p')
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/pkg" > "$root/cpack.txt" 2>&1 ||
    { cat "$root/cpack.txt"; exit 1; }
deb="$root/pkg/vantor_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$root/pkg"; exit 1; }
fs="$root/fs"
dpkg-deb -x "$deb" "$fs" || { echo "dpkg-deb -x failed"; exit 1; }

if command -v lintian >/dev/null 2>&1; then
    # Every tag from warnings up counts (lintian's note about running as root goes to stderr).
    lintian --display-info --fail-on error,warning "$deb" > "$root/lintian.txt" 2> "$root/lintian-err.txt"
    rc=$?
    grep -E '^[EW]: ' "$root/lintian.txt" && fail "lintian found errors or warnings"
    [ $rc -eq 0 ] || { cat "$root/lintian.txt" "$root/lintian-err.txt"; fail "lintian failed ($rc)"; }
    echo "lintian: $(grep -c '^[IPX]: ' "$root/lintian.txt") notes below warnings"
else
    echo "lintian is not installed: left out"
fi

entry="$fs/usr/share/applications/org.vantor.Vantor.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "the desktop entry does not validate"
else
    echo "desktop-file-validate is not installed: left out"
fi
metainfo="$fs/usr/share/metainfo/org.vantor.Vantor.metainfo.xml"
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata does not validate"
else
    echo "appstreamcli is not installed: left out"
fi
grep -q '^Exec=vantor$' "$entry" || fail "the desktop entry does not start vantor"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metadata does not state the licence"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
[ "$(zcat "$fs/usr/share/doc/vantor/changelog.gz" | head -1 | sed -n 's/^vantor (\([^)]*\)).*/\1/p')" = "$version" ] ||
    fail "the changelog's newest entry is not $version"
# The screenshots the metadata names are the ones in dist/screenshots/, at the size it states.
shots="$(dirname "$0")/../../dist/screenshots"
while read -r width height name; do
    [ -f "$shots/$name" ] || { fail "dist/screenshots/$name is missing"; continue; }
    file "$shots/$name" | grep -q "PNG image data, $width x $height" || fail "$name is not $width x $height"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/]*\)</image>.*|\1 \2 \3|p' "$metainfo")
grep -q '<screenshot type="default">' "$metainfo" || fail "the metadata has no default screenshot"
grep -q '^License: Expat' "$fs/usr/share/doc/vantor/copyright" || fail "the copyright file names no licence"

# The manual page against the program's own help: every option and exit status with the start of
# its text (rendered as plain ASCII, spaces squeezed).
command -v man > /dev/null || { echo "man is not installed: the manual page is not read"; exit $status; }
man=$(MANWIDTH=200 LC_ALL=C man -l "$fs/usr/share/man/man6/vantor.6.gz" 2> "$root/man-err.txt" | tr -s ' ')
[ -s "$root/man-err.txt" ] && { cat "$root/man-err.txt"; fail "man reports problems"; }
for section in SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section\$" <<< "$man" || fail "the manual page has no $section section"
done
"$build/vantor" --help | sed -n '/^Options:$/,/^$/p; /^Exit status:$/,/^$/p' |
    sed -n 's/^  \([^ ]\(.*[^ ]\)\?\)  \+\(.*\)$/\1\t\3/p' > "$root/entries.txt"
[ "$(wc -l < "$root/entries.txt")" -ge 15 ] || fail "too few options and exit statuses read from --help"
while IFS=$'\t' read -r term text; do
    for word in $term; do
        grep -qF -- "${word%,}" <<< "$man" || fail "the manual page lacks $word"
    done
    grep -qF -- "${text:0:30}" <<< "$man" || fail "the manual page lacks \"${text:0:30}\" ($term)"
done < "$root/entries.txt"
[ $status -eq 0 ] && echo "ok: the package passes lintian and the validators, and its manual page matches --help"
exit $status
