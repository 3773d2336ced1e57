#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. As root it runs apt-get itself;
# otherwise it prints the one command to run and fails, so the build stops with a clear message.
set -e
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev fonts-liberation2
          libvorbis-dev libogg-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool imagemagick sox clang libclang-rt-14-dev
          dpkg-dev file lintian desktop-file-utils appstream man-db x11-utils)
# The Windows build and its tests under Wine (VANTOR_NO_WINDOWS=1 leaves them out; `make test` then
# skips the Windows tests).
if [ "${VANTOR_NO_WINDOWS:-0}" != 1 ]; then
    packages+=(g++-mingw-w64-x86-64-posix libstb-dev wine wine64 x11-apps icoutils)
fi
# The browser build and its tests under node and in headless chromium (VANTOR_NO_WEB=1 leaves them
# out; `make test` then skips the web tests); googletest is GoogleTest's sources, compiled with em++
# for the suites under node. puppeteer-core comes from npm, as pinned in tests/web.
if [ "${VANTOR_NO_WEB:-0}" != 1 ]; then
    packages+=(emscripten chromium libstb-dev googletest)
fi
web_modules() {
    [ "${VANTOR_NO_WEB:-0}" = 1 ] && return 0
    local dir
    dir="$(dirname "$0")/../tests/web"
    [ -d "$dir/node_modules/puppeteer-core" ] && return 0
    command -v npm > /dev/null || { echo "npm is needed for the browser tests (tests/web)"; return 1; }
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    web_modules
    exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
fi
web_modules
