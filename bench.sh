#!/usr/bin/env bash
# Builds, then prints the benchmark's figures (median [min..max]) beside their targets.
# The benchmark always runs on a virtual X server of its own (xvfb-run): it watches the
# windows it starts on that server and moves its pointer, which it must not do on a desktop.
# Extra arguments go to the benchmark (e.g. --runs 5, --no-paste; see bench/ohe_bench.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
bench="${BUILD_DIR:-$root/build}/bench/ohe_bench"
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$@"
