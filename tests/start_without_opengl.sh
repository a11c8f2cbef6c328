#!/usr/bin/env bash
# Starts the program on a virtual X server and checks that the idle process has mapped no
# OpenGL driver: no Mesa, no LLVM, no Qt xcb OpenGL integration. (libGLX, libEGL and
# libOpenGL are the vendor-neutral dispatch libraries Qt's GUI library links; they load no
# driver by themselves.) The same start in the benchmark's old mode, with the shared OpenGL
# contexts attribute, must map Mesa: that shows the check can see it on this machine.
# Linux only (it reads /proc); skipped where there is no /proc or no xvfb-run.
set -uo pipefail
program="$1"
[ -r /proc/self/maps ] && command -v xvfb-run >/dev/null || { echo "SKIP: needs /proc and xvfb-run"; exit 77; }

opengl='/(libGLX_mesa|libEGL_mesa|libglapi|libgallium[^/]*|libLLVM[^/]*|libqxcb-(glx|egl)-integration)\.so|/dri/'
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# Prints the OpenGL libraries the idle program maps, after its window has drawn its text.
mapped_opengl() {
    env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
            "$1" 2>/dev/null & pid=$!
            # The Chinese captions are drawn once a CJK font is mapped; then let it settle.
            for _ in $(seq 200); do
                grep -q "NotoSansCJK\|NotoSerifCJK" /proc/$pid/maps 2>/dev/null && break
                sleep 0.1
            done
            sleep 1
            if ! kill -0 $pid 2>/dev/null; then echo "program exited" >&2; exit 2; fi
            grep -q "libQt6XcbQpa" /proc/$pid/maps || { echo "not on xcb" >&2; kill $pid; exit 2; }
            grep -oE "$2" /proc/$pid/maps | sort -u
            kill $pid
            wait $pid 2>/dev/null
            exit 0' _ "$program" "$opengl"
}

mkdir -p -m 700 "$home/runtime"
found="$(mapped_opengl)" || { echo "FAIL: the program did not start on the virtual X server"; exit 1; }
if [ -n "$found" ]; then
    echo "FAIL: the idle program maps OpenGL libraries:"
    echo "$found"
    exit 1
fi
old="$(OSTRELHTML_SHARE_OPENGL_CONTEXTS=1 mapped_opengl)" || { echo "FAIL: old-mode start failed"; exit 1; }
if [ -z "$old" ]; then
    echo "FAIL: even the old mode maps no Mesa here, so the check proves nothing"
    exit 1
fi
echo "idle program maps no OpenGL driver (old mode maps: $(echo $old))"
