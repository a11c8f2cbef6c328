#!/usr/bin/env bash
# Installs the built program into a temporary prefix, checks what the desktop needs is
# there, and starts the installed copy: it must come up and stay up.
set -euo pipefail
build_dir="$1"
icon_sizes="$2" # the sizes the build installs, separated by ";"
version="$3"
prefix="$(mktemp -d)"
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/ostrelhtml" ] || fail "no program in bin/"
desktop="$prefix/share/applications/ostrelhtml.desktop"
[ -f "$desktop" ] || fail "no .desktop entry"
grep -qx 'Exec=ostrelhtml %f' "$desktop" || fail ".desktop: Exec"
grep -qx 'MimeType=text/html;text/plain;' "$desktop" || fail ".desktop: MimeType"
grep -qx 'Icon=ostrelhtml' "$desktop" || fail ".desktop: Icon"
grep -qx 'Categories=Development;WebDevelopment;' "$desktop" || fail ".desktop: Categories"
grep -qx 'Name=OstrelHTML简易代码编辑器' "$desktop" || fail ".desktop: Name"
for size in ${icon_sizes//;/ }; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/ostrelhtml.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "${size}px icon: $(file -b "$icon")"
done
[ -f "$prefix/share/ostrelhtml/fonts.conf" ] || fail "no fontconfig file"
# The check helper, where the installed program looks for it, answers.
helper="$prefix/libexec/ostrelhtml/ostrelhtml-check"
[ -x "$helper" ] || fail "no check helper in libexec/ostrelhtml/"
[ "$(printf '<foo>x' | "$helper" | head -c 18)" = "ostrelhtml-check 1" ] ||
    fail "the installed check helper gives no answer"
# The clipboard helper, where the installed program looks for it, refuses what is not ours.
clipboard_helper="$prefix/libexec/ostrelhtml/ostrelhtml-clipboard"
[ -x "$clipboard_helper" ] || fail "no clipboard helper in libexec/ostrelhtml/"
refused=0
printf 'not ours' | "$clipboard_helper" 2>/dev/null || refused=$?
[ "$refused" -eq 2 ] || fail "the installed clipboard helper takes what is not the program's"
[ -f "$prefix/share/metainfo/com.example.ostrel.ostrelhtml.metainfo.xml" ] ||
    fail "no AppStream metainfo"
for page in man1 zh_CN/man1; do
    [ -f "$prefix/share/man/$page/ostrelhtml.1.gz" ] || fail "no $page manual page"
done
[ -f "$prefix/share/doc/ostrelhtml/copyright" ] || fail "no copyright file"
[ "$("$prefix/bin/ostrelhtml" --version)" = "ostrelhtml $version" ] ||
    fail "--version of the installed program: $("$prefix/bin/ostrelhtml" --version)"

# Started from a folder away from the build tree.
workdir="$(mktemp -d -p "$prefix")"
cd "$workdir"
# Drafts, settings and the member's own files stay in the temporary prefix.
env -u FONTCONFIG_FILE HOME="$workdir" XDG_CONFIG_HOME="$workdir/config" \
    XDG_STATE_HOME="$workdir/state" XDG_DATA_HOME="$workdir/data" "$prefix/bin/ostrelhtml" &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the installed program did not stay up"; }
echo "installed program up after 2 s"
