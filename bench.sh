#!/usr/bin/env bash
# Builds, then prints the benchmark's median figures with their targets. Start-up and memory
# need a display; without one the benchmark runs on a virtual X server (xvfb-run).
# Extra arguments go to the benchmark (e.g. --runs 5).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
bench="${BUILD_DIR:-$root/build}/bench/ohe_bench"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$bench" "$@"
fi
if ! command -v xvfb-run >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends xvfb xauth
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$@"
