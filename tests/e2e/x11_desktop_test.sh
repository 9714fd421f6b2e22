#!/bin/bash
# End-to-end checks of the X11 desktop layer on a virtual desktop, one scenario per run:
#   x11_desktop_test.sh stacking|passthrough|dblclick|dblclick_root|covered|wallpaper_pcmanfm|wallpaper_root|wallpaper_xfdesktop|wallpaper_gsettings|no_compositor|pixels_giveback
# FW_PROBE names the x11_layer_probe program; FW_COMPOSITOR=none|xcompmgr replaces picom where
# a scenario does not choose. Exit 77 when the desktop programs are missing.
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox picom tint2 pcmanfm dbus-launch xdotool import convert wmctrl xprop; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$here/harness.sh"
trap harness_stop EXIT

pass=0
fail=0
check() {  # check NAME COMMAND...
    if eval "$2"; then
        pass=$((pass + 1)); echo "ok   - $1"
    else
        fail=$((fail + 1)); echo "FAIL - $1"
    fi
}
wait_for() { _h_wait "$1" grep -q "$2" "$3"; }
count() { grep -c "$1" "$2"; }

# pixel X Y -> "r,g,b" of the last screenshot
shot() { import -window root "$H_DIR/shot.png"; }
pixel() {
    convert "$H_DIR/shot.png" -format \
        "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}
eventually() {  # eventually NAME COMMAND : a screenshot check given up to 8 s to come true
    local end=$((SECONDS + 8))
    until shot && eval "$2" 2> /dev/null; do
        [ $SECONDS -ge $end ] && break
        sleep 0.3
    done
    check "$1" "$2"
}
near() {  # near "r,g,b" "r,g,b": equal within 12 per channel
    local IFS=,
    read -r a1 a2 a3 <<< "$1"
    read -r b1 b2 b3 <<< "$2"
    for d in $((a1 - b1)) $((a2 - b2)) $((a3 - b3)); do
        [ ${d#-} -le 12 ] || { echo "  (pixel $1, expected $2)" >&2; return 1; }
    done
}

ordered() {  # ordered PATTERN... : each window (a line of `probe stack`) below the next
    local stack prev=-1 p
    stack=$("$FW_PROBE" stack)
    for pattern in "$@"; do
        p=$(grep -m1 "$pattern" <<< "$stack" | awk '{print $1}')
        [ -n "$p" ] && [ "$p" -gt "$prev" ] || return 1
        prev=$p
    done
}
mapped() { "$FW_PROBE" stack | grep -q "client=$HOST_WIN "; }

start_host() {  # start_host shown|covered ARGS... : the probe's host window
    "$FW_PROBE" host "$@" --control "$H_DIR/dblclick-off" > "$H_DIR/host.out" 2>&1 &
    harness_track $!
    wait_for 10 READY "$H_DIR/host.out" || { cat "$H_DIR/host.out"; return 1; }
    HOST_WIN=$(sed -n 's/^READY win=\(0x[0-9a-f]*\).*/\1/p' "$H_DIR/host.out")
    sleep 0.5
}
start_normal() {
    "$FW_PROBE" normal "$@" > "$H_DIR/normal.out" 2>&1 &
    harness_track $!
    wait_for 10 NORMAL "$H_DIR/normal.out"
    NORMAL_WIN=$(sed -n 's/^NORMAL win=\(0x[0-9a-f]*\).*/\1/p' "$H_DIR/normal.out")
    sleep 0.5
}
desktop_icons() {  # two files on the desktop; FIRST_* and SECOND_*: where their icons are
    harness_add_icon alpha.txt || return 1
    FIRST_X=$ICON_X FIRST_Y=$ICON_Y FIRST_GEOM=$ICON_GEOM
    harness_add_icon beta.txt || return 1
    SECOND_X=$ICON_X SECOND_Y=$ICON_Y SECOND_GEOM=$ICON_GEOM
}
# 1280x800 picture, four quadrants, 160-pixel magenta bands left and right that a fill
# (crop) onto 1280x800 cuts off when the picture is 1600x800
make_wall() {
    convert -size 640x400 xc:'rgb(200,40,40)' xc:'rgb(40,200,40)' +append \
        \( -size 640x400 xc:'rgb(40,40,200)' xc:'rgb(200,200,40)' +append \) -append \
        -resize 1280x800\! -bordercolor magenta -border 160x0 -resize 1600x800\! "$1"
}
check_wall_pixels() {
    check "wallpaper top left" 'near "$(pixel 300 200)" 200,40,40'
    check "wallpaper top right" 'near "$(pixel 900 200)" 40,200,40'
    check "wallpaper bottom left" 'near "$(pixel 300 600)" 40,40,200'
    check "wallpaper bottom right" 'near "$(pixel 900 600)" 200,200,40'
    check "wallpaper cropped to fill, not stretched" 'near "$(pixel 1275 300)" 40,200,40'
}

case_stacking() {
    harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    desktop_icons || return 1
    start_host shown --fish 400,300,120,80 || return 1
    start_normal 700,500,300,200
    check "desktop < host < normal window" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "skipped by taskbar and pager" 'xprop -id $HOST_WIN _NET_WM_STATE | grep -q SKIP_TASKBAR.*SKIP_PAGER'
    xdotool mousemove 450 330 click 1
    sleep 0.5
    check "click on the fish reaches the host" 'grep -q "FISH_PRESS 450,330" "$H_DIR/host.out"'
    check "host did not rise after the click" 'ordered "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "host did not take focus" '! "$FW_PROBE" active | grep -q "^$HOST_WIN "'
    xdotool windowactivate $HOST_WIN 2> /dev/null
    sleep 0.5
    check "host stays below after activation" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
    # a window manager that lifts the window out of the bottom layer: the keeper lowers it again
    wmctrl -i -r $HOST_WIN -b remove,below
    xdotool windowraise $HOST_WIN
    sleep 0.7
    check "host lowered again after a forced raise" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "the keeper corrected it" 'grep -q RESTACKED "$H_DIR/host.out"'
}

case_passthrough() {
    harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    desktop_icons || return 1
    start_host shown --fish 400,300,120,80 || return 1
    xdotool mousemove 450 330 click 1
    sleep 0.5
    check "click on the fish reaches the host" 'grep -q FISH_PRESS "$H_DIR/host.out"'
    check "no icon selected by the fish click" '[ "$("$FW_PROBE" selected)" = 0 ]'
    n=$(count FISH_PRESS "$H_DIR/host.out")
    xdotool mousemove $FIRST_X $FIRST_Y click 1  # the first desktop icon
    sleep 0.5
    check "click beside the fish selects a desktop icon" '[ "$("$FW_PROBE" selected)" = 1 ]'
    check "click beside the fish does not reach the host" '[ "$(count FISH_PRESS "$H_DIR/host.out")" = $n ]'
    check "the desktop window took the click" '"$FW_PROBE" active | grep -q class=Pcmanfm'
}

case_dblclick() {
    harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    desktop_icons || return 1
    start_host shown --fish 400,300,120,80 || return 1
    start_normal 700,500,300,200  # active: the first press must activate the desktop
    xdotool mousemove 1000 250 click --repeat 2 --delay 80 1
    wait_for 3 "TOGGLE 1" "$H_DIR/host.out"
    sleep 0.2
    check "desktop double click hides" 'grep -q "TOGGLE 1 hide" "$H_DIR/host.out" && ! mapped'
    xdotool mousemove 1000 250 mousedown 1 sleep 0.1 mouseup 1 sleep 0.08 mousedown 1 sleep 0.1 mouseup 1
    wait_for 3 "TOGGLE 2" "$H_DIR/host.out"
    sleep 0.3
    check "a second one shows" 'grep -q "TOGGLE 2 show" "$H_DIR/host.out" && mapped'
    check "shown again below the normal window" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
    xdotool mousemove 450 330 click 1
    xdotool mousemove 300 600 click 1
    sleep 0.5
    check "input shape applied again after the show" '[ "$(count FISH_PRESS "$H_DIR/host.out")" = 1 ]'
    xdotool mousemove 1000 250 click 1 sleep 0.6 click 1
    sleep 0.7
    check "two presses 600 ms apart do nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
    xdotool mousemove 450 330 click --repeat 2 --delay 80 1
    sleep 0.7
    check "double click on the fish does nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
    xdotool mousemove 800 550 click --repeat 2 --delay 80 1
    sleep 0.7
    check "double click on a normal window does nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
    xdotool mousemove $SECOND_X $SECOND_Y click 1  # select an icon, then double-click it
    sleep 0.5
    xdotool mousemove $SECOND_X $SECOND_Y click --repeat 2 --delay 80 1
    sleep 0.7
    check "double click on a selected icon does nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
    touch "$H_DIR/dblclick-off"
    wait_for 5 "DBLCLICK off" "$H_DIR/host.out"
    xdotool mousemove 1000 250 click --repeat 2 --delay 80 1
    sleep 0.7
    check "switched off, a desktop double click does nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
}

# no desktop manager: the root window is the desktop
case_dblclick_root() {
    FW_DESKTOP_MGR=none harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    start_host shown --fish 400,300,120,80 || return 1
    start_normal 700,500,300,200
    xdotool mousemove 1000 250 click --repeat 2 --delay 80 1
    wait_for 3 "TOGGLE 1" "$H_DIR/host.out"
    sleep 0.2
    check "root double click hides" 'grep -q "TOGGLE 1 hide" "$H_DIR/host.out" && ! mapped'
    xdotool mousemove 1000 250 click --repeat 2 --delay 80 1
    wait_for 3 "TOGGLE 2" "$H_DIR/host.out"
    sleep 0.3
    check "a second one shows" 'grep -q "TOGGLE 2 show" "$H_DIR/host.out" && mapped'
    # nothing has the focus now: the window must still not count as full-screen
    check "shown again below the normal window and the panel" 'ordered "client=$HOST_WIN " "client=$NORMAL_WIN " "class=Tint2"'
    xdotool mousemove 1000 250 click 1 sleep 0.6 click 1
    sleep 0.7
    check "two presses 600 ms apart do nothing" '[ "$(count TOGGLE "$H_DIR/host.out")" = 2 ]'
}

case_covered() {
    harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    desktop_icons || return 1  # seen drawn there before the host covers them
    start_host covered --color 0,128,128 --fish 400,300,120,80 || return 1
    start_normal 700,500,300,200
    shot
    check "icons covered (first icon's pixels)" '[ "$(harness_off_colour "$H_DIR/shot.png" $FIRST_GEOM 0,128,128)" = 0 ]'
    check "icons covered (second icon's pixels)" '[ "$(harness_off_colour "$H_DIR/shot.png" $SECOND_GEOM 0,128,128)" = 0 ]'
    check "fish painted" 'near "$(pixel 450 330)" 255,0,0'
    check "normal window above the cover" 'near "$(pixel 850 600)" 40,40,200'
    check "desktop < cover < normal window" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "skipped by taskbar and pager" 'xprop -id $HOST_WIN _NET_WM_STATE | grep -q SKIP_TASKBAR.*SKIP_PAGER'
    # a restarted desktop manager maps its window anew: the cover goes back above it
    kill "$(cat "$H_DIR/desktop.pid")"
    _h_wait 10 sh -c '! "$FW_PROBE" desktop | grep -q class=Pcmanfm'
    GTK_MODULES=gail:atk-bridge _h_bg desktop pcmanfm --desktop
    _h_wait 15 harness_has_desktop_manager
    eventually "icons still covered after the desktop manager restarted" '[ "$(harness_off_colour "$H_DIR/shot.png" $FIRST_GEOM 0,128,128)" = 0 ]'
    check "desktop < cover < normal window after the restart" 'ordered "class=Pcmanfm" "client=$HOST_WIN " "client=$NORMAL_WIN "'
}

case_wallpaper_pcmanfm() {
    harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    make_wall "$H_DIR/wall.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall.png" 10 | tee "$H_DIR/wallpaper.out"
    check "setter reports success" 'grep -q "ok=1" "$H_DIR/wallpaper.out"'
    sleep 1
    shot
    check_wall_pixels
    check "no helper process left behind" '[ -z "$(pgrep -f -- "--set-wallpaper")" ]'
    check "missing picture refused" '! "$FW_PROBE" wallpaper "$H_DIR/none.png" 10 > /dev/null'
}

case_wallpaper_root() {
    FW_DESKTOP_MGR=none harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    make_wall "$H_DIR/wall.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall.png" 10 | tee "$H_DIR/wallpaper.out"
    check "setter reports success" 'grep -q "ok=1" "$H_DIR/wallpaper.out"'
    check "root pixmap published" 'xprop -root _XROOTPMAP_ID | grep -q "pixmap id"'
    sleep 1
    shot
    check_wall_pixels
    # a second picture replaces the first
    convert -size 1280x800 xc:'rgb(30,160,160)' "$H_DIR/wall2.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall2.png" 10 > /dev/null
    sleep 1
    shot
    check "second wallpaper replaces the first" 'near "$(pixel 300 200)" 30,160,160'
}

case_wallpaper_xfdesktop() {
    command -v xfdesktop > /dev/null || { echo "skipped: xfdesktop is not installed"; exit 77; }
    FW_DESKTOP_MGR=xfdesktop harness_start 1280x800x24 "${FW_COMPOSITOR:-picom}" || return 1
    make_wall "$H_DIR/wall.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall.png" 10 | tee "$H_DIR/wallpaper.out"
    check "setter reports success" 'grep -q "ok=1" "$H_DIR/wallpaper.out"'
    check "every workspace's picture set" '! xfconf-query -c xfce4-desktop -l -v | grep last-image | grep -v -q "$H_DIR/wall.png"'
    eventually "wallpaper shown" 'near "$(pixel 300 200)" 200,40,40'
    check_wall_pixels
}

# a GNOME-family session without a desktop manager window: the picture goes to GSettings
# (kept in a key file, so that it can be read back)
case_wallpaper_gsettings() {
    command -v gsettings > /dev/null || { echo "skipped: gsettings is not installed"; exit 77; }
    FW_DESKTOP_MGR=none harness_start 1280x800x24 none || return 1
    export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile
    make_wall "$H_DIR/wall.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall.png" 10 | tee "$H_DIR/wallpaper.out"
    check "setter reports success" 'grep -q "ok=1" "$H_DIR/wallpaper.out"'
    check "picture set" '[ "$(gsettings get org.gnome.desktop.background picture-uri)" = "'"'"'file://$H_DIR/wall.png'"'"'" ]'
    check "fill style set" '[ "$(gsettings get org.gnome.desktop.background picture-options)" = "'"'"'zoom'"'"'" ]'
    check "root background left alone" '! xprop -root _XROOTPMAP_ID | grep -q "pixmap id"'
}

case_no_compositor() {
    harness_start 1280x800x24 none || return 1
    make_wall "$H_DIR/wall.png"
    "$FW_PROBE" wallpaper "$H_DIR/wall.png" 10 > /dev/null
    desktop_icons || return 1
    start_host shown --fish 400,300,120,80 --wall "$H_DIR/wall.png" || return 1
    check "no compositor seen" 'grep -q "compositing=0" "$H_DIR/host.out"'
    shot
    check "fish on screen" 'near "$(pixel 450 330)" 255,0,0'
    check "translucent fish part blends with the wallpaper" 'near "$(pixel 500 330)" 228,20,20'
    check "wallpaper beside the fish, not black" 'near "$(pixel 395 330)" 200,40,40'
    check_wall_pixels
    check "icons visible" '[ "$(harness_off_colour "$H_DIR/shot.png" $FIRST_GEOM 200,40,40)" -gt 100 ]'
    xdotool mousemove $FIRST_X $FIRST_Y click 1
    sleep 0.5
    check "click beside the fish selects a desktop icon" '[ "$("$FW_PROBE" selected)" = 1 ]'
    _h_bg compositor picom --backend xrender
    wait_for 10 "COMPOSITING 1" "$H_DIR/host.out"
    check "compositor start noticed" 'grep -q "COMPOSITING 1" "$H_DIR/host.out"'
    eventually "with the compositor: wallpaper through the window" 'near "$(pixel 395 330)" 200,40,40'
    check "with the compositor: fish on screen" 'near "$(pixel 450 330)" 255,0,0'
    check "with the compositor: translucent fish part blends" 'near "$(pixel 500 330)" 228,20,20'
    kill "$(cat "$H_DIR/compositor.pid")"
    wait_for 10 "COMPOSITING 0" "$H_DIR/host.out"
    check "compositor end noticed" 'grep -q "COMPOSITING 0" "$H_DIR/host.out"'
    eventually "compositor gone: wallpaper beside the fish, not black" 'near "$(pixel 395 330)" 200,40,40'
    check "compositor gone: translucent fish part blends" 'near "$(pixel 500 330)" 228,20,20'
    check "compositor gone: wallpaper elsewhere" 'near "$(pixel 900 600)" 200,200,40'
}

# The shared buffer the aquarium paints through gives back the memory of rows that only an
# exposure needed, and those rows still work afterwards; frames of varying size do not make it
# give rows back and fault them in again.
case_pixels_giveback() {
    FW_DESKTOP_MGR=none harness_start 1280x800x24 none || return 1
    "$FW_PROBE" pixels > "$H_DIR/pixels.out" 2>&1 &
    harness_track $!
    wait_for 10 PIXELS "$H_DIR/pixels.out" || { cat "$H_DIR/pixels.out"; return 1; }
    cat "$H_DIR/pixels.out"
    eval "$(sed -n 's/^PIXELS //p' "$H_DIR/pixels.out")"
    check "the full half was resident" '[ "$before" -ge 2400 ]'
    check "its rows beyond the frames' given back" '[ "$after" -le $((before - 1500)) ]'
    check "frames of 300 and 100 rows by turns keep 300 rows" '[ "$steady" -ge 300 ]'
    shot
    check "rows given back paint again" 'near "$(pixel 500 150)" 255,255,0'
    check "rows below them untouched since" 'near "$(pixel 500 400)" 0,0,255'
}

if ! declare -F "case_$1" > /dev/null; then
    echo "usage: $0 stacking|passthrough|dblclick|dblclick_root|covered|wallpaper_pcmanfm|wallpaper_root|wallpaper_xfdesktop|wallpaper_gsettings|no_compositor|pixels_giveback"
    exit 2
fi
started=$(date +%s%N)
"case_$1" || { fail=$((fail + 1)); echo "FAIL - set-up"; }
echo "time: $((($(date +%s%N) - started) / 1000000)) ms"
echo "$pass passed, $fail failed"
[ $fail = 0 ]
