#!/bin/bash
# The whole program on a headless GNOME: mutter as the Wayland compositor (no layer shell) with
# XWayland. The program finds no layer shell, runs as an X11 client of XWayland and covers the
# desktop's icons with a desktop-type window that paints the wallpaper, whatever the setting
# says; mutter keeps that window below every normal one, and the fish take clicks.
# FW_PROGRAM names the finnwick program, FW_PROBE the x11_layer_probe program. Exit 77 when
# mutter, XWayland or the X tools are missing.
set -euo pipefail
for tool in mutter Xwayland dbus-daemon xdotool import convert compare python3; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "${FW_PROGRAM:-}" ] || { echo "FW_PROGRAM not set to the finnwick program" >&2; exit 2; }
[ -x "${FW_PROBE:-}" ] || { echo "FW_PROBE not set to the x11_layer_probe program" >&2; exit 2; }

T=$(mktemp -d /tmp/fw-gnome.XXXXXX)
PIDS=()
stop() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2> /dev/null || true; done
    for p in "${PIDS[@]}"; do wait "$p" 2> /dev/null || true; done
    rm -rf "$T"
}
trap stop EXIT
CHECK_DIR=$T
. "$(dirname "$0")/checks.sh"

# ---- the session ----------------------------------------------------------------------
export HOME=$T/home XDG_RUNTIME_DIR=$T/rt XDG_CONFIG_HOME=$T/home/.config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM FINNWICK_DESKTOP
export DBUS_SESSION_BUS_ADDRESS=unix:path=$T/bus
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" > "$T/dbus.log" 2>&1 &
PIDS+=($!)
until_true 5 '[ -S "$T/bus" ]' || { echo "no session bus"; exit 1; }
mutter --headless --wayland --virtual-monitor 1280x800 > "$T/mutter.log" 2>&1 &
PIDS+=($!)
until_true 15 '[ -S "$XDG_RUNTIME_DIR/wayland-0" ] && grep -q "Using public X11 display" "$T/mutter.log"' ||
    { echo "mutter did not start"; tail "$T/mutter.log"; exit 1; }
export WAYLAND_DISPLAY=wayland-0
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$T/mutter.log")
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth* 2> /dev/null | head -n 1)
export DISPLAY XAUTHORITY
echo "mutter: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"

# ---- the program's data: one plain fish of two frames over a known wallpaper ------------
WALL=30,120,90 FISH=40,60,220
DATA=$HOME/Documents/Finnwick
THEME=$DATA/Themes/E2E/theme.fwkt
mkdir -p "$DATA/Themes/E2E" "$DATA/Widgets/Blue"
# the icons shown, as the setting says: GNOME has them covered all the same
printf '[Root]\nisFirstRun=0\nAutoRun=0\nThemeName=E2E\nIsDisplayDesktopIcons=1\n' > "$DATA/settings.ini"
convert -size 1280x800 xc:"rgb($WALL)" -quality 95 "$DATA/Themes/E2E/wall.jpg"
convert -size 200x100 xc:"rgb($FISH)" "$T/blue.png"
convert "$T/blue.png" "$T/blue.png" +append "$DATA/Widgets/Blue/right.png"
printf '[skin]\nname=Blue\nFrameCount=2\nsrc=right.png\nInterval=100\n' > "$DATA/Widgets/Blue/skin.ini"
cat > "$THEME" << EOF
{"info": {"name": "E2E", "folder": "E2E", "author": "tests", "email": "", "url": "",
          "ver": "1.0", "description": "one plain fish"},
 "wdgs": [{"name": "Blue", "folder": "Blue", "x": 500, "y": 300, "zoom": 1.0}]}
EOF

"$FW_PROGRAM" > "$T/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
until_true 20 '"$FW_PROBE" stack | grep -q class=Finnwick' || { echo "no host window"; cat "$T/app.log"; exit 1; }
HOST=$("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p')
sleep 1

# ---- checks -----------------------------------------------------------------------------
# XWayland has no root picture here: the host window's own pixels are read.
grab() { import -window "$HOST" "$1"; }
count() { colour_count "$1" 1280x800+0+0 "$2"; }  # count IMAGE r,g,b : in the whole window
fish_middle() {  # "X Y" of the fish in IMAGE
    convert "$1" -fuzz 8% -fill black +opaque "rgb($FISH)" -format '%@' info: |
        python3 -c 'import re, sys
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", sys.stdin.read()).groups())
print(x + w // 2, y + h // 2)'
}

check "the host window is of the desktop type, over the whole monitor (icons covered)" \
    '"$FW_PROBE" stack | grep -q "client=$HOST class=Finnwick type=DESKTOP geom=1280x800+0+0"'
grab "$T/a.png"
check "it paints the wallpaper" '[ "$(count "$T/a.png" $WALL)" -gt 900000 ]'
check "and the fish over it" '[ "$(count "$T/a.png" $FISH)" -ge 19000 ]'
sleep 1
grab "$T/b.png"
check "the fish moves" '[ "$(differing "$T/a.png" "$T/b.png")" -gt 500 ]'

QT_QPA_PLATFORM=xcb "$FW_PROBE" normal 760,560,280,100 > "$T/normal.out" 2>&1 &
PIDS+=($!)
until_true 10 'grep -q "^NORMAL win=" "$T/normal.out"'
NORMAL=$(sed -n 's/^NORMAL win=\(0x[0-9a-f]*\).*/\1/p' "$T/normal.out")
check "a normal window stays above it" 'until_true 5 "\"\$FW_PROBE\" stack | awk -v h=\"client=$HOST \" -v n=\"client=$NORMAL \" \"index(\\\$0, h) {hi = NR} index(\\\$0, n) {ni = NR} END {exit !(hi && ni > hi)}\""'

# The fish takes clicks: its menu opens on a right click.
grab "$T/c.png"
read -r fx fy <<< "$(fish_middle "$T/c.png")"
before=$(xdotool search --onlyvisible --class finnwick 2> /dev/null | wc -l)
xdotool mousemove "$fx" "$fy" click 3
check "a right click on the fish opens its menu" 'until_true 5 "[ \$(xdotool search --onlyvisible --class finnwick 2> /dev/null | wc -l) -gt $before ]"'
xdotool key Escape

kill -TERM $APP_PID
rc=0
wait $APP_PID || rc=$?
check "the program ends on SIGTERM with status 0 (was $rc)" '[ $rc = 0 ]'
echo "$pass passed, $fail failed"
[ $fail = 0 ]
