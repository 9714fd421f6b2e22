#!/bin/bash
# Checks of the Wayland desktop the end-to-end tests run on (wayland_harness.sh), one case a run:
#   wayland_harness_test.sh desktop|window|tray
# desktop: wayland_probe's desktop surface on two monitors, seen on screen and taking clicks
# where they land; window: a foot window above it takes its own clicks; tray: waybar is the
# StatusNotifierWatcher and a host. FW_WL_PROBE names the wayland_probe program.
# Exit 77 when the desktop programs are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in sway swaymsg grim foot waybar dbus-daemon dbus-send python3 setpriv; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "${FW_WL_PROBE:-}" ] || { echo "FW_WL_PROBE not set to the wayland_probe program" >&2; exit 2; }
. "$here/wayland_harness.sh"
. "$here/checks.sh"
trap wl_harness_stop EXIT

shot() { wl_shot "${1:-$WL_DIR/shot.png}"; }
png_size() { python3 -c 'import struct, sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read()[16:24]))' "$1"; }

DESK=200,40,40   # the probe's desktop
TERM_BG=40,160,80  # foot's background
presses() { wl_desktop_presses | wc -l; }
pressed() { until_true 5 "wl_desktop_presses | grep -x \"press $1 $2\" > /dev/null"; }  # pressed X Y

case_desktop() {
    wl_harness_start 1280x800 2 || return 1
    wl_desktop $DESK || return 1
    check "the desktop surface covers the first monitor" 'near "$(wl_pixel 20 20)" $DESK'
    check "and the second" 'near "$(wl_pixel 2500 700)" $DESK'
    check "the bar stays above it" '! near "$(wl_pixel 640 790)" $DESK 2> /dev/null'
    wl_shot "$WL_DIR/all.png"
    check "a screenshot holds the whole layout" '[ "$(png_size "$WL_DIR/all.png")" = 2560x800 ]'
    wl_click 640 400
    check "a click reaches the desktop where it lands" 'pressed 640 400'
    wl_click 1380 300 right
    check "on the second monitor too (its own coordinates)" 'pressed 100 300'
}

case_window() {
    wl_harness_start || return 1
    wl_desktop $DESK || return 1
    foot --app-id=fw-test -o "colors.background=$(printf '%02x%02x%02x' ${TERM_BG//,/ })" \
        sleep 600 > "$WL_DIR/foot.log" 2>&1 &
    wl_harness_track $!
    check "the window is in the tree" 'until_true 10 "wl_windows | grep \" fw-test \" > /dev/null"'
    wl_place '[app_id="fw-test"]' 300 200 400 300
    check "it is where it was put" 'until_true 5 "wl_windows | grep \"^300 200 400 300 fw-test \" > /dev/null"'
    eventually "the window shows above the desktop" 'near "$(wl_pixel 500 350)" $TERM_BG'
    check "the desktop beside it" 'near "$(wl_pixel 200 100)" $DESK'
    wl_click 500 350
    wl_click 200 100
    # the second press is seen after the first would have been
    check "a click beside the window reaches the desktop" 'pressed 200 100'
    check "the click in the window does not" '[ "$(presses)" = 1 ]'
}

case_tray() {
    wl_harness_start || return 1
    local items
    check "the watcher is on the bus" '_wl_name_owned org.kde.StatusNotifierWatcher'
    check "a tray host is registered with it" 'dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered | grep "boolean true" > /dev/null'
    check "its items can be listed" 'items=$(wl_sni_items)'
    echo "  (items: ${items:-none})"
    check "the bar is at the bottom" 'near "$(wl_pixel 640 $((800 - WL_BAR_HEIGHT / 2)))" 48,48,48'
    check "the background above it" 'near "$(wl_pixel 640 $((800 - WL_BAR_HEIGHT - 2)))" $WL_BG_COLOUR'
}

if ! declare -F "case_${1:-}" > /dev/null; then
    echo "usage: $0 desktop|window|tray"
    exit 2
fi
started=$(date +%s%N)
"case_$1" || { fail=$((fail + 1)); echo "FAIL - set-up"; }
echo "time: $((($(date +%s%N) - started) / 1000000)) ms"
echo "$pass passed, $fail failed"
[ $fail = 0 ]
