#!/bin/bash
# The Debian package as a user gets it: made from the build folder's install (CPack), checked
# with desktop-file-validate, appstreamcli and lintian (an error fails, warnings are shown),
# installed with apt-get, the installed program run on a virtual desktop in a fresh home
# (app_desktop_test.sh installed), then purged: nothing of it may stay in /usr.
# FW_BUILD_DIR: the build folder; FW_PROBE: the x11_layer_probe program; FW_APP_ID: the
# desktop entry's id. Exit 77 (skipped) without root, without the tools, or when a finnwick
# package is installed already: a test never replaces or removes one it did not install.
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
for tool in cpack dpkg-shlibdeps file lintian appstreamcli desktop-file-validate xdg-mime \
    xdg-open mimetype zip apt-get; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if dpkg-query -W -f='${Status}' finnwick 2> /dev/null | grep -q ' installed$'; then
    echo "skipped: a finnwick package is installed on this machine"
    exit 77
fi
[ -d "$FW_BUILD_DIR" ] && [ -n "$FW_APP_ID" ] || { echo "FW_BUILD_DIR, FW_APP_ID not set" >&2; exit 2; }

pass=0
fail=0
check() {  # check NAME COMMAND...
    if eval "$2"; then
        pass=$((pass + 1)); echo "ok   - $1"
    else
        fail=$((fail + 1)); echo "FAIL - $1"
    fi
}
work=$(mktemp -d "${TMPDIR:-/tmp}/fw-package.XXXXXX")
installed=0
apt() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" \
        > "$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log"; return 1; }
}
finish() {
    # whatever failed, the package does not stay on the machine
    [ $installed = 1 ] && apt purge finnwick
    rm -rf "$work"
}
trap finish EXIT
started=$(date +%s)

# ---- the package ---------------------------------------------------------------------
rm -f "$FW_BUILD_DIR"/package/finnwick_*.deb
(cd "$FW_BUILD_DIR" && cpack -G DEB) > "$work/cpack.log" 2>&1 || cat "$work/cpack.log"
deb=$(ls "$FW_BUILD_DIR"/package/finnwick_*.deb 2> /dev/null | head -n1)
check "CPack made the package" '[ -f "$deb" ]'
[ -f "$deb" ] || { echo "$pass passed, $fail failed"; exit 1; }
echo "  ($(basename "$deb"): $(($(stat -c %s "$deb") / 1024)) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "  (Depends: $depends)"
check "Depends names the Qt, xcb (dpkg-shlibdeps) and zip libraries" \
    '(for l in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libzip4 libxcb1 libxcb-shape0 libc6; do grep -q "\b$l\b" <<< "$depends" || { echo "  (no $l)"; exit 1; }; done)'
dpkg-deb -x "$deb" "$work/root"
r=$work/root/usr/share
check "program, bundled art, language files, guide, desktop files, icons, manual page, copyright" \
    '(for f in ../bin/finnwick finnwick/bundled/Themes/Default/theme.fwkt finnwick/lang/de_DE.txt \
        finnwick/doc/index.html finnwick/res/Images/tray.png applications/$FW_APP_ID.desktop \
        metainfo/$FW_APP_ID.metainfo.xml mime/packages/$FW_APP_ID.xml \
        icons/hicolor/48x48/apps/$FW_APP_ID.png icons/hicolor/512x512/apps/$FW_APP_ID.png \
        icons/hicolor/256x256/mimetypes/application-x-finnwick-theme-pkg.png \
        icons/hicolor/scalable/mimetypes/application-x-finnwick-widget-pkg.svg \
        man/man1/finnwick.1.gz doc/finnwick/copyright doc/finnwick/changelog.gz; do
        [ -s "$r/$f" ] || { echo "  (missing: $f)"; exit 1; }; done)'
# desktop-file-utils 0.26 (Debian 12) predates version 1.5 of the desktop entry format and so
# calls its Version and its SingleMainWindow key errors; every other error fails.
check "desktop-file-validate" 'desktop-file-validate "$r/applications/$FW_APP_ID.desktop" > "$work/dfv.log" 2>&1; sed "s/^/  /" "$work/dfv.log"; ! grep "error:" "$work/dfv.log" | grep -v -e "value \"1.5\" for key \"Version\"" -e "key \"SingleMainWindow\"" | grep -q .'
check "appstreamcli validate --no-net" 'appstreamcli validate --no-net "$r/metainfo/$FW_APP_ID.metainfo.xml" > "$work/as.log" 2>&1; rc=$?; sed "s/^/  /" "$work/as.log"; [ $rc = 0 ]'
check "lintian: no errors" 'lintian --fail-on error --display-info "$deb" > "$work/lintian.log" 2>&1; rc=$?; sed "s/^/  /" "$work/lintian.log"; [ $rc = 0 ]'

# ---- installed for every user --------------------------------------------------------
before=$(find /usr -iname '*finnwick*' 2> /dev/null | sort)
installed=1  # also a failed install is purged at the end
check "apt-get install ./$(basename "$deb")" 'apt install --no-install-recommends "$deb"'
dpkg -L finnwick > "$work/files" 2> /dev/null
version=$(dpkg-deb -f "$deb" Version)
check "finnwick --version from the installed program" '[ "$(/usr/bin/finnwick --version)" = "Finnwick $version" ]'
check "the system's MIME database knows *.fwtp and *.fwwp" 'grep -q "application/x-finnwick-theme-pkg:\*\.fwtp" /usr/share/mime/globs2 && grep -q "application/x-finnwick-widget-pkg:\*\.fwwp" /usr/share/mime/globs2'
check "the desktop database opens both types with $FW_APP_ID.desktop" 'grep -q "^application/x-finnwick-theme-pkg=.*$FW_APP_ID\.desktop" /usr/share/applications/mimeinfo.cache && grep -q "^application/x-finnwick-widget-pkg=.*$FW_APP_ID\.desktop" /usr/share/applications/mimeinfo.cache'
check "the manual page opens" 'man -l /usr/share/man/man1/finnwick.1.gz 2> /dev/null | grep -q "finnwick - fish swimming"'
if [ -x /usr/bin/finnwick ]; then
    echo "-- the installed program on a virtual desktop --"
    FW_PROGRAM=/usr/bin/finnwick bash "$here/../e2e/app_desktop_test.sh" installed > "$work/e2e.log" 2>&1
    rc=$?
    sed 's/^/  /' "$work/e2e.log"
    check "on the desktop (exit $rc)" '[ $rc = 0 ]'
fi

# ---- purged: nothing left ------------------------------------------------------------
check "apt-get purge finnwick" 'apt purge finnwick && installed=0 && ! dpkg -s finnwick > /dev/null 2>&1'
check "none of its files is left" 'left=$(while read -r f; do [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done < "$work/files"); [ -z "$left" ] || { echo "$left" | sed "s/^/  /"; false; }'
check "nothing named finnwick is left in /usr" 'after=$(find /usr -iname "*finnwick*" 2> /dev/null | sort); [ "$after" = "$before" ] || { comm -13 <(echo "$before") <(echo "$after") | sed "s/^/  /"; false; }'
check "the MIME and desktop databases forgot the types" '! grep -qi finnwick /usr/share/mime/globs2 /usr/share/applications/mimeinfo.cache'
if [ -f /usr/share/icons/hicolor/icon-theme.cache ] && command -v gtk-update-icon-cache > /dev/null; then
    check "the icon cache forgot the icons" '! grep -qa "$FW_APP_ID" /usr/share/icons/hicolor/icon-theme.cache'
fi
echo "time: $(($(date +%s) - started)) s"
echo "$pass passed, $fail failed"
[ $fail = 0 ]
