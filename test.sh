#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest; then builds a second
# tree (build-asan) with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# there as well. OHE_SANITIZE=0 skips the second run.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
(cd "$root/build" && ctest --output-on-failure)

if [ "${OHE_SANITIZE:-1}" != 0 ]; then
    BUILD_DIR="$root/build-asan" CMAKE_EXTRA_ARGS="-DOSTREL_SANITIZE=ON" \
        bash "$root/scripts/setup.sh"
    # Undefined behaviour stops the test (the build does not recover) with a stack trace.
    export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
    (cd "$root/build-asan" && ctest --output-on-failure)
fi
