#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libqscintilla2-qt6-dev
    qt6-webengine-dev
    libicu-dev
    libtidy-dev
    qt6-translations-l10n
    fonts-noto-cjk fontconfig
    # The packaging tests: validators, the .deb's dependencies, lintian, the manual pages.
    desktop-file-utils appstream dpkg-dev lintian man-db file
    # The start test and the benchmark run on a virtual X server, which the benchmark
    # watches through the X Damage extension.
    xvfb xauth libxcb-damage0-dev
    # The program asks the X server whether a clipboard manager runs; the clipboard test
    # reads the clipboard after the program's end as another program would.
    libxcb1-dev xclip
    # The AT-SPI walk: a session bus, the accessibility bus and a screen reader's client library.
    dbus at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        # A fresh Debian whose installer was given a root password has no sudo.
        if ! command -v sudo >/dev/null; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Installing them needs root, and sudo is not installed. Either run this as root" >&2
            echo "(su -), or install sudo once and log in again:" >&2
            echo "    su - -c 'apt-get install sudo && adduser $(id -un) sudo'" >&2
            exit 1
        fi
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
launcher=()
# ccache, where it is installed, shares compiled objects between build folders and clones.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    ${CMAKE_EXTRA_ARGS:-}
cmake --build "$build_dir"
