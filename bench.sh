#!/usr/bin/env bash
# Builds, then runs every benchmark and prints its figures beside their targets:
#   ohe_bench         start-up, preview, paste, typing (and the editor paths), figures as
#                     median [min..max]
#   ohe_draft_bench   drafts: what keeping them costs typing, also while typing goes on
#   ohe_find_bench    查找 / 替换 on 100 MB and 5 MB
#   ohe_follow_bench  跟随预览 following a 50 KB post, and what it costs typing
#   ohe_forumcode_bench 论坛代码: converting a 1 MB post, the window's update after a key
# and at the end which ran, which were skipped and why.
# They run on a virtual X server of their own (xvfb-run): they watch the windows they start on
# that server and move its pointer, which they must not do on a desktop.
# Options: --no-start, --no-preview, --no-paste, --no-typing (ohe_bench's parts), --no-drafts,
# --no-find, --no-follow, --no-forumcode, --runs N (for all); others go to ohe_bench (see bench/ohe_bench.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
bench_dir="${BUILD_DIR:-$root/build}/bench"

ohe_bench_args=()
common_args=()
declare -A skip_reason=()
while (($#)); do
    arg="$1"
    shift
    case "$arg" in
    --no-drafts | --no-find | --no-follow | --no-forumcode)
        part="${arg#--no-}"
        [ "$part" != follow ] || part=跟随预览
        [ "$part" != forumcode ] || part=论坛代码
        skip_reason[$part]="$arg"
        continue ;;
    --no-start | --no-preview | --no-paste | --no-typing) skip_reason[${arg#--no-}]="$arg" ;;
    --only-keys-after-paste)
        for part in start preview typing; do skip_reason[$part]="$arg"; done ;;
    --runs)
        common_args+=(--runs "$1")
        ohe_bench_args+=(--runs "$1")
        shift
        continue ;;
    esac
    ohe_bench_args+=("$arg")
done

ran=()
failed=()
run() { # name, program, arguments...
    local name="$1" program="$2"
    shift 2
    if [ ! -x "$program" ]; then
        skip_reason[$name]="$(basename "$program") was not built"
        return
    fi
    echo
    echo "=== $name: $(basename "$program") $*"
    if xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"; then
        ran+=("$name")
    else
        failed+=("$name (exit $?)")
    fi
}

# ohe_bench measures start, preview, paste and typing in one run; its own options skip parts.
parts=()
for part in start preview paste typing; do
    [ -n "${skip_reason[$part]:-}" ] || parts+=("$part")
done
if ((${#parts[@]})); then
    run "${parts[*]}" "$bench_dir/ohe_bench" "${ohe_bench_args[@]}"
fi
for part in drafts find 跟随预览 论坛代码; do
    [ -z "${skip_reason[$part]:-}" ] || continue
    case "$part" in
    drafts) run drafts "$bench_dir/ohe_draft_bench" "${common_args[@]}" ;;
    find) run find "$bench_dir/ohe_find_bench" "${common_args[@]}" ;;
    跟随预览) run 跟随预览 "$bench_dir/ohe_follow_bench" "${common_args[@]}" ;;
    论坛代码) run 论坛代码 "$bench_dir/ohe_forumcode_bench" "${common_args[@]}" ;;
    esac
done

echo
echo "benchmarks run: ${ran[*]:-none}"
if ((${#skip_reason[@]})); then
    for part in start preview paste typing drafts find 跟随预览 论坛代码; do
        [ -z "${skip_reason[$part]:-}" ] || echo "skipped: $part (${skip_reason[$part]})"
    done
else
    echo "skipped: none"
fi
if ((${#failed[@]})); then
    echo "failed: ${failed[*]}"
    exit 1
fi
