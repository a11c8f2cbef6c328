#!/usr/bin/env bash
# Builds the Debian package as a user would (cpack -G DEB) into a temporary folder and checks
# it: exactly the files a user needs, dependencies that cover what the program needs at run
# time beyond its linked libraries, no maintainer scripts, manual pages that render without
# warnings, and no error from lintian.
#   package_deb.sh <build folder> <version> <multiarch triplet> <icon sizes, ";" between>
set -euo pipefail
build_dir="$1"
version="$2"
triplet="$3"
icon_sizes="$4"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack"; }
deb="$out/ostrelhtml_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$out")"

[ "$(dpkg-deb -f "$deb" Package)" = ostrelhtml ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"

# The files, exactly: nothing missing, and nothing of the build (tests, tools, static
# libraries) slipping in.
expected="$out/expected"
{
    echo ./usr/bin/ostrelhtml
    echo "./usr/lib/$triplet/ostrelhtml/libostrelhtml_webengine.so"
    echo ./usr/libexec/ostrelhtml/ostrelhtml-check
    echo ./usr/libexec/ostrelhtml/ostrelhtml-clipboard
    echo ./usr/share/applications/ostrelhtml.desktop
    echo ./usr/share/doc/ostrelhtml/changelog.gz
    echo ./usr/share/doc/ostrelhtml/copyright
    echo ./usr/share/doc/ostrelhtml/mainwindow.png
    echo ./usr/share/doc/ostrelhtml/使用说明.md
    for size in ${icon_sizes//;/ }; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/ostrelhtml.png"
    done
    echo ./usr/share/man/man1/ostrelhtml.1.gz
    echo ./usr/share/man/zh_CN/man1/ostrelhtml.1.gz
    echo ./usr/share/metainfo/com.example.ostrel.ostrelhtml.metainfo.xml
    echo ./usr/share/ostrelhtml/fonts.conf
} | sort >"$expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$out/actual"
diff -u "$expected" "$out/actual" >&2 || fail "the package's files differ (- expected, + packaged)"

# What no linked library brings: Qt's Chinese translations (else Qt's dialogs speak English),
# the CJK fonts and fontconfig; and what the linked libraries are: the browser module's too.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in qt6-translations-l10n fonts-noto-cjk fontconfig libqt6widgets6 \
    libqscintilla2-qt6-[0-9]+ libicu[0-9]+ libqt6webenginewidgets6 libqt6webenginecore6-bin; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# Qt's X11 platform plugin, whichever package holds it here (with the Gui library on Debian 12,
# elsewhere qt6-qpa-plugins): without it no window opens.
plugin_package="$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' | head -n1 | sed 's/[:,].*//')"
[ -n "$plugin_package" ] || fail "no installed package holds Qt's X11 platform plugin"
grep -Eq "(^|, )$plugin_package( |,|$)" <<<"$depends" ||
    fail "Depends lacks $plugin_package, which holds Qt's X11 platform plugin: $depends"

# Nothing runs at install or removal (a private module needs no ldconfig).
mkdir "$out/control"
dpkg-deb -e "$deb" "$out/control"
for script in preinst postinst prerm postrm; do
    [ ! -e "$out/control/$script" ] || fail "unexpected maintainer script $script"
done

# The manual pages as man renders them for lintian: no warning from groff.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
for page in "$out"/root/usr/share/man/man1/ostrelhtml.1.gz \
    "$out"/root/usr/share/man/zh_CN/man1/ostrelhtml.1.gz; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
        >/dev/null)"
    [ -z "$warnings" ] || fail "$page: $warnings"
done

# lintian refuses nothing it calls an error; its warnings are printed for the log.
status=0
report="$(lintian --fail-on error "$deb" 2>&1)" || status=$?
grep -v "running with root" <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package $(basename "$deb") checked"
