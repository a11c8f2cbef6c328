#!/usr/bin/env bash
# Runs the clipboard test (tst_clipboardkeeper) on a virtual X server of its own with no
# clipboard manager: the clipboard after the program's end is an X11 matter, and the
# offscreen platform keeps its clipboard in-process. Exits 77 (skipped) with the reason where
# a piece is missing; scripts/setup.sh installs them.
set -uo pipefail
test_program="$1"

missing=()
command -v xvfb-run >/dev/null || missing+=("xvfb-run (xvfb)")
command -v Xvfb >/dev/null || missing+=("Xvfb (xvfb)")
command -v xclip >/dev/null || missing+=("xclip")
if ((${#missing[@]})); then
    echo "SKIP: the clipboard cannot be tested here, missing: ${missing[*]}"
    exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$test_program"
