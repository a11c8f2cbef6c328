#!/usr/bin/env bash
# Runs the AT-SPI walk (tst_atspi) on a session bus of its own with the accessibility bus and a
# screen reader's flag set, on a virtual X server: Qt's AT-SPI bridge needs the xcb platform.
# Exits 77 (skipped) with the reason where a piece is missing; scripts/setup.sh installs them.
set -uo pipefail
test_program="$1"
walker="$2"

missing=()
command -v dbus-run-session >/dev/null || missing+=("dbus-run-session (dbus)")
command -v dbus-send >/dev/null || missing+=("dbus-send (dbus)")
command -v xvfb-run >/dev/null || missing+=("xvfb-run (xvfb)")
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing+=("at-spi-bus-launcher (at-spi2-core)")
# Debian's python, where pyatspi is, even when another python3 comes first on the PATH.
python=""
for p in /usr/bin/python3 python3; do
    if "$p" -c 'import pyatspi' 2>/dev/null; then
        python="$p"
        break
    fi
done
[ -n "$python" ] || missing+=("pyatspi (python3-pyatspi)")
if ((${#missing[@]})); then
    echo "SKIP: no accessibility bus can be started here, missing: ${missing[*]}"
    exit 77
fi

# The accessibility bus keeps the flag in the user's settings (dconf): a home of its own keeps
# it from the developer's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The flag a screen reader sets when it starts; Qt reads it when the program starts.
# dbus-send activates the accessibility bus launcher on the way.
dbus-run-session -- bash -c '
    if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled variant:boolean:true >/dev/null; then
        echo "SKIP: the accessibility bus did not start"
        exit 77
    fi
    OHE_ATSPI_PYTHON="$2" OHE_ATSPI_WALKER="$1" QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0"
' "$test_program" "$walker" "$python"
