#!/bin/bash
# End-to-end checks of the whole program on a virtual desktop, one scenario per run:
#   app_desktop_test.sh stacking|passthrough|fishmove|compositor_at_start|tray|dblclick|covered|reload|sigterm|close|
#                       pause|battery|restarts|monitors|monitors_covered|dpr|dpr_clicks|wallpaper_unknown_desktop
#   app_desktop_test.sh wallpaper|dblclick_icon MANAGER   (a desktop icon manager of harness.sh)
#   app_desktop_test.sh installed   (FW_PROGRAM installed from the Debian package, FW_APP_ID its
#                                    desktop entry's id; started by tests/package/package_test.sh)
# FW_PROGRAM names the finnwick program, FW_PROBE the x11_layer_probe program. Each scenario
# starts its own desktop (harness.sh), writes the settings and a small theme into a private
# data folder, runs the program without any input but xdotool's, and stops all of it.
# Exit 77 when the desktop programs are missing.
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox picom tint2 pcmanfm dbus-launch xdotool xwininfo import convert compare \
    python3; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$FW_PROGRAM" ] || { echo "FW_PROGRAM not set to the finnwick program" >&2; exit 2; }
. "$here/harness.sh"
. "$here/checks.sh"
trap harness_stop EXIT


# ---- screenshots ----------------------------------------------------------------------
shot() { import -window root "${1:-$H_DIR/shot.png}"; }
pixel() {  # pixel X Y [IMAGE] -> "r,g,b"
    convert "${3:-$H_DIR/shot.png}" -format \
        "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}

# ---- windows --------------------------------------------------------------------------
ordered() {  # ordered PATTERN... : each window (a line of `probe stack`) below the next
    local stack prev=-1 p
    stack=$("$FW_PROBE" stack)
    for pattern in "$@"; do
        p=$(grep -m1 -- "$pattern" <<< "$stack" | awk '{print $1}')
        [ -n "$p" ] && [ "$p" -gt "$prev" ] || { echo "$stack" | sed 's/^/  /' >&2; return 1; }
        prev=$p
    done
}
mapped() { xwininfo -id "$HOST_WIN" 2> /dev/null | grep -q "Map State: IsViewable"; }
unmapped() { xwininfo -id "$HOST_WIN" 2> /dev/null | grep -q "Map State: IsUnMapped"; }
pointer_window() {  # the window that receives a click at X Y (frame or client)
    xdotool mousemove "$1" "$2" sleep 0.1
    eval "$(xdotool getmouselocation --shell)"
    printf '0x%x\n' "$WINDOW"
}
# The aquarium's clicks are taken by an input-only window right above its host window; the
# host's own input shape is empty.
click_window() { "$FW_PROBE" stack | awk -v top="top=$HOST_TOP" '$2 == top {getline; sub(/top=/, "", $2); print $2}'; }
aquarium_window() { [ "$1" = "$HOST_TOP" ] || [ "$1" = "$HOST_WIN" ] || [ "$1" = "$(click_window)" ]; }
fish_middle() {  # "X Y": the middle of the fish's click area (the input shape's first rectangle)
    "$FW_PROBE" shape "$(click_window)" | awk '/^input / {print $2 + int($4 / 2), $3 + int($5 / 2); exit}'
}
clear_of_fish() {  # clear_of_fish X Y : the fish's click area is 60 px or more from X Y
    "$FW_PROBE" shape "$(click_window)" | awk -v x="$1" -v y="$2" -v m=60 '/^input / {
        if (x + m >= $2 && x - m < $2 + $4 && y + m >= $3 && y - m < $3 + $5) near = 1 }
        END {exit near}'
}
# The fish lower on the screen, its click area (its rows and a margin) below the row of desktop
# icons at the top left however far it swims, and above EMPTY: a busy machine may let seconds
# pass between the start and a click.
fish_below_icons() { sed -i "s/\"y\": $FISH_Y,/\"y\": 260,/" "$THEME"; }
selected_is() { [ "$("$FW_PROBE" selected)" = "$1" ]; }
below_normal() { ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "; }
desktop_active() { "$FW_PROBE" active | grep -q class=Pcmanfm; }
new_clients() {  # new_clients BEFORE : the clients in the stack now that are not in BEFORE
    local w
    for w in $("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) .*/\1/p'); do
        grep -qx "$w" <<< "$1" || echo "$w"
    done
}
desktop_icons() {  # one file on the desktop; ICON_X ICON_Y ICON_GEOM: where its icon is
    harness_add_icon alpha.txt
}
start_normal() {  # an ordinary window below the fish's band, its size in pixels (no font's)
    "$FW_PROBE" normal 760,560,280,100 > "$H_DIR/normal.out" 2>&1 &
    harness_track $!
    until_true 10 'grep -q "^NORMAL win=" "$H_DIR/normal.out"' || return 1
    NORMAL_WIN=$(sed -n 's/^NORMAL win=\(0x[0-9a-f]*\).*/\1/p' "$H_DIR/normal.out")
    until_true 10 '"$FW_PROBE" stack | grep -q "client=$NORMAL_WIN "'
    sleep 0.3
}

# ---- cost ---------------------------------------------------------------------------------

moving() {  # the fish's rows change within half a second
    shot "$H_DIR/m1.png"
    sleep 0.5
    shot "$H_DIR/m2.png"
    [ "$(differing "$H_DIR/m1.png" "$H_DIR/m2.png" $BAND)" -gt 200 ]
}

# ---- the program's data ---------------------------------------------------------------
# The data root in the documented place; one theme "E2E" with one large shark, placed at
# (250,150) with zoom 3 (780x336 px).
FISH_X=250 FISH_Y=150
BAND=1280x336+0+150  # the rows the fish swims in
EMPTY="1150 640"     # empty desktop, below those rows and beside the normal window
bundled_dir() { echo "$(dirname "$FW_PROGRAM")/bundled"; }
setup_data() {  # setup_data [KEY=VALUE...] : settings.ini and the E2E theme
    DATA=$HOME/Documents/Finnwick
    THEME=$DATA/Themes/E2E/theme.fwkt
    mkdir -p "$DATA/Themes/E2E"
    {
        echo "[Root]"
        echo "isFirstRun=0"
        echo "AutoRun=0"
        echo "ThemeName=E2E"
        for kv in "$@"; do echo "$kv"; done
    } > "$DATA/settings.ini"
    cp "$(bundled_dir)/Themes/Default/wall.jpg" "$DATA/Themes/E2E/wall.jpg"
    cat > "$THEME" << EOF
{
  "info": {"name": "E2E", "folder": "E2E", "author": "tests", "email": "", "url": "",
           "ver": "1.0", "description": "one shark"},
  "wdgs": [
    {"name": "Reef Shark", "folder": "ReefShark", "x": $FISH_X, "y": $FISH_Y, "zoom": 3.0}
  ]
}
EOF
}
start_app() {  # the program, until its host window is mapped and the fish painted
    "$FW_PROGRAM" > "$H_DIR/app.log" 2>&1 &
    APP_PID=$!
    harness_track $APP_PID
    until_true 15 '"$FW_PROBE" stack | grep -q class=Finnwick' || { cat "$H_DIR/app.log"; return 1; }
    HOST_TOP=$("$FW_PROBE" stack | sed -n 's/.* top=\(0x[0-9a-f]*\) client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p')
    HOST_WIN=$("$FW_PROBE" stack | sed -n 's/.* top=\(0x[0-9a-f]*\) client=\(0x[0-9a-f]*\) class=Finnwick.*/\2/p')
    sleep 0.7
}
# processes of the program that belong to this desktop (a Reload starts one we did not)
app_pids() {
    local exe p
    exe=$(readlink -f "$FW_PROGRAM")
    for p in $(pgrep -x finnwick); do
        [ "$(readlink "/proc/$p/exe" 2> /dev/null)" = "$exe" ] &&
            grep -qz "^FW_HARNESS_DIR=$H_DIR\$" "/proc/$p/environ" 2> /dev/null && echo "$p"
    done
}

# ---- tray menu ------------------------------------------------------------------------
tray_icon() {  # "X Y" of the middle of the program's icon in the tray
    local w
    for w in $(xdotool search --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$WIDTH" -gt 4 ] && [ "$Y" -ge 700 ]; then
            echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
            return 0
        fi
    done
    return 1
}
menu_geometry() {  # WxH+X+Y of the open tray menu
    local w
    for w in $(xdotool search --onlyvisible --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$HEIGHT" -gt 64 ] && [ "$WIDTH" -lt 1000 ]; then
            echo "${WIDTH}x${HEIGHT}+$X+$Y"
            return 0
        fi
    done
    return 1
}
open_menu() {  # right press on the tray icon; MENU_GEOM set once the menu is up
    local pos
    pos=$(tray_icon) || { echo "  (no tray icon)" >&2; return 1; }
    xdotool mousemove 600 700 sleep 0.2 mousemove $pos sleep 0.3 click 3
    until_true 5 'MENU_GEOM=$(menu_geometry)' || { echo "  (no menu)" >&2; return 1; }
    sleep 0.3
}
# The entries are reached with the keyboard from the bottom (Up from none selects the last):
# Exit, Reload, Hide/Show Finnwick are always enabled whatever the dialogs do.
menu_pick() {  # menu_pick N : the Nth entry from the bottom
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Up); done
    xdotool key --delay 100 "${keys[@]}"
    sleep 0.3
}

# ---- scenarios ------------------------------------------------------------------------
case_stacking() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    desktop_icons || return 1
    start_app || return 1
    start_normal
    check "desktop < aquarium < normal window" 'ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "skipped by taskbar and pager" 'xprop -id $HOST_WIN _NET_WM_STATE | grep -q "SKIP_TASKBAR.*SKIP_PAGER\|SKIP_PAGER.*SKIP_TASKBAR"'
    # where the fish is now (it swims on: a loaded machine may take seconds to get here)
    local fish
    fish=$(fish_middle)
    check "the aquarium takes the click over the fish" 'aquarium_window "$(pointer_window $fish)"'
    check "an input-only window above it takes the clicks; the window itself takes none" '[ -n "$(click_window)" ] && "$FW_PROBE" shape $HOST_WIN | grep -q " input=0$"'
    fish=$(fish_middle)
    xdotool mousemove $fish click 1
    sleep 0.5
    check "aquarium did not rise after the click on the fish" 'ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "aquarium did not take the focus" '! "$FW_PROBE" active | grep -q "^$HOST_WIN "'
    check "the click did not reach the desktop" '! "$FW_PROBE" active | grep -q class=Pcmanfm'
    fish=$(fish_middle)
    xdotool mousemove $fish click --repeat 2 --delay 80 1
    sleep 0.5
    check "still below after a double click on the fish" 'ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "'
    check "still shown after a double click on the fish" 'mapped'
    xdotool windowactivate "$HOST_WIN" 2> /dev/null
    sleep 0.5
    check "stays below after activation" 'ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "'
}

case_passthrough() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    fish_below_icons
    desktop_icons || return 1
    start_app || return 1
    local fish
    fish=$(fish_middle)
    check "the fish has a click area" '[ -n "$fish" ]'
    xdotool mousemove $fish click 1
    sleep 0.5
    check "click on the fish selects no icon" 'selected_is 0'
    check "the desktop did not take the fish click" '! desktop_active'
    check "the aquarium does not take a click beside the fish" '! aquarium_window "$(pointer_window $ICON_X $ICON_Y)"'
    xdotool mousemove $ICON_X $ICON_Y click 1  # the text file's icon
    check "click beside the fish selects a desktop icon" 'until_true 10 "selected_is 1"'
    check "the desktop window took the click" 'until_true 10 desktop_active'
    xdotool mousemove $EMPTY click 1  # empty desktop: clears the selection
    check "click on the empty desktop beside the fish reaches it" 'until_true 10 "selected_is 0"'
}

case_fishmove() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    # "wall.jpg" as pcmanfm shows it: scaled to cover the screen, the middle kept
    convert "$DATA/Themes/E2E/wall.jpg" -resize '1280x800^' -gravity center -extent 1280x800 \
        "$H_DIR/expected.png"
    local regions="200x100+300+560 200x100+800+560 200x80+900+30 150x100+1100+620"
    eventually "wallpaper shown by the desktop" 'near "$(average "$H_DIR/shot.png" 200x100+300+560)" "$(average "$H_DIR/expected.png" 200x100+300+560)" 10'
    for r in $regions; do
        check "wallpaper region $r matches wall.jpg" 'near "$(average "$H_DIR/shot.png" $r)" "$(average "$H_DIR/expected.png" $r)" 10'
    done
    # (a loaded machine may show the window a while before its first fish)
    eventually "the fish is on screen" '[ "$(differing "$H_DIR/shot.png" "$H_DIR/expected.png" $BAND)" -gt 20000 ]'
    cp "$H_DIR/shot.png" "$H_DIR/a.png"
    sleep 1
    shot "$H_DIR/b.png"
    check "the fish moved within a second" '[ "$(differing "$H_DIR/a.png" "$H_DIR/b.png" $BAND)" -gt 500 ]'
    check "nothing moves away from the fish" '[ "$(differing "$H_DIR/a.png" "$H_DIR/b.png" 1000x200+0+540)" -lt 50 ]'
}

# The program started while a compositor runs already, as in every real session: the window is
# transparent, not clipped to the fish with the theme's wallpaper painted under them. A "glass"
# fish, a 1000x200 frame transparent but for a small square at its right end, swims over a
# desktop icon moved into its band: the icon must stay visible through it.
case_compositor_at_start() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    convert -size 1280x800 xc:'rgb(30,120,90)' -quality 95 "$DATA/Themes/E2E/wall.jpg"
    mkdir -p "$DATA/Widgets/Glass"
    convert -size 1000x200 xc:none -fill 'rgb(220,40,40)' -draw 'rectangle 940,80 990,120' \
        "$H_DIR/glass.png"
    convert "$H_DIR/glass.png" "$H_DIR/glass.png" +append "$DATA/Widgets/Glass/right.png"
    printf '[skin]\nname=Glass\nFrameCount=2\nsrc=right.png\nInterval=100\n' \
        > "$DATA/Widgets/Glass/skin.ini"
    sed -i 's/"name": "Reef Shark", "folder": "ReefShark", "x": [0-9]*, "y": [0-9]*, "zoom": 3.0/"name": "Glass", "folder": "Glass", "x": 140, "y": 220, "zoom": 1.0/' "$THEME"
    desktop_icons || return 1
    # into the middle of the band: the fish's rectangle stays over it for seconds either way
    harness_move_icon alpha.txt 640 300 || return 1
    start_app || return 1
    check "the window has no bounding shape" '"$FW_PROBE" shape $HOST_WIN | grep -q "^bounding=0 "'
    shot
    check "the icon under the fish's band stays visible" '[ "$(harness_off_colour "$H_DIR/shot.png" $ICON_GEOM 30,120,90)" -gt 100 ]'
    check "the fish is painted" '[ "$(harness_off_colour "$H_DIR/shot.png" 1280x200+0+220 30,120,90)" -gt 1500 ]'
}

case_tray() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    check "tray menu opens on a right press" 'open_menu'
    menu_pick 3
    shot "$H_DIR/menu-visible.png"
    local geom_visible=$MENU_GEOM
    xdotool key Return
    sleep 0.5
    check "Hide Finnwick unmaps the aquarium" 'until_true 3 unmapped'
    check "the program still runs while hidden" '! exited $APP_PID'
    check "tray menu opens while hidden" 'open_menu'
    menu_pick 3
    shot "$H_DIR/menu-hidden.png"
    check "the menu has the same place and size" '[ "$MENU_GEOM" = "$geom_visible" ]'
    convert "$H_DIR/menu-visible.png" -crop "$MENU_GEOM" +repage "$H_DIR/mv.png"
    convert "$H_DIR/menu-hidden.png" -crop "$MENU_GEOM" +repage "$H_DIR/mh.png"
    # only the caption of the Hide/Show entry differs (Hide Finnwick / Show Finnwick)
    convert "$H_DIR/mv.png" "$H_DIR/mh.png" -compose difference -composite -threshold 10% \
        "$H_DIR/mdiff.png"
    local box
    box=$(convert "$H_DIR/mdiff.png" -format '%@' info: 2> /dev/null)
    echo "  (menu difference $box in $MENU_GEOM)"
    check "Hide/Show caption changed" '[ "$(differing "$H_DIR/mv.png" "$H_DIR/mh.png")" -gt 20 ]'
    check "nothing else in the menu changed" '[ "${box%%+*}" != "" ] && h=${box#*x} && h=${h%%+*} && [ "$h" -le 30 ]'
    xdotool key Return
    check "Show Finnwick maps the aquarium again" 'until_true 3 mapped'
    sleep 0.5
    check "shown again above the desktop" 'ordered class=Pcmanfm "client=$HOST_WIN "'
    sleep 1  # let the fish swim away from its first place
    check "tray menu opens for Exit" 'open_menu'
    menu_pick 1
    xdotool key Return
    check "Exit ends the program" 'until_true 10 "exited $APP_PID"'
    wait $APP_PID
    local rc=$?
    check "exit status 0 (was $rc)" '[ $rc = 0 ]'
    check "theme file parses after Exit" 'json_ok "$THEME"'
    local places
    places=$(fish_places "$THEME")
    echo "  (fish saved at $places)"
    check "Exit saved the fish's current place" '[ -n "$places" ] && [ "$places" != "$FISH_X,$FISH_Y" ]'
    check "tray icon gone" '! tray_icon > /dev/null'
}

case_dblclick() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    fish_below_icons
    desktop_icons || return 1
    start_app || return 1
    start_normal  # active: the first press must activate the desktop
    xdotool mousemove $EMPTY click --repeat 2 --delay 80 1
    check "desktop double click hides" 'until_true 10 unmapped'
    sleep 0.3
    xdotool mousemove $EMPTY mousedown 1 sleep 0.1 mouseup 1 sleep 0.08 mousedown 1 sleep 0.1 mouseup 1
    check "a second one shows" 'until_true 10 mapped'
    check "shown again below the normal window" 'until_true 10 below_normal'
    xdotool mousemove $EMPTY click 1 sleep 0.6 click 1
    sleep 1
    check "two presses 600 ms apart do nothing" 'mapped'
    xdotool mousemove $ICON_X $ICON_Y click 1  # select an icon, then double-click it
    sleep 0.5
    local before
    before=$("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) .*/\1/p')
    xdotool mousemove $ICON_X $ICON_Y click --repeat 2 --delay 80 1
    sleep 1
    check "double click on a selected icon does not hide" 'mapped'
    # the double click opens the file in an application: close its window once it is up (a
    # loaded machine may take seconds), and go on once it is gone and the desktop is active
    local opened=""
    until_true 10 'opened=$(new_clients "$before"); [ -n "$opened" ]'
    local w
    for w in $opened; do wmctrl -ic "$w"; done
    until_true 10 '[ -z "$(new_clients "$before")" ]'
    xdotool mousemove $EMPTY click 1  # clears the selection
    until_true 10 "selected_is 0"
    until_true 10 desktop_active
    sleep 0.5
    xdotool mousemove $EMPTY click --repeat 2 --delay 80 1
    check "desktop double click hides once more" 'until_true 10 unmapped'
}

case_covered() {
    harness_start 1280x800x24 picom || return 1
    setup_data IsDisplayDesktopIcons=0
    # a plain wallpaper: whatever the wrap mode, the pixel at an icon is this colour
    convert -size 1280x800 xc:'rgb(30,120,90)' -quality 95 "$DATA/Themes/E2E/wall.jpg"
    desktop_icons || return 1  # seen drawn there before the program covers it
    start_app || return 1
    start_normal
    eventually "icons covered (the icon's pixels are the wallpaper's)" '[ "$(harness_off_colour "$H_DIR/shot.png" $ICON_GEOM 30,120,90)" = 0 ]'
    # and not just for a moment (the desktop redraws itself when the wallpaper changes)
    sleep 1
    shot
    check "icons stay covered" '[ "$(harness_off_colour "$H_DIR/shot.png" $ICON_GEOM 30,120,90)" = 0 ]'
    check "fish painted over the wallpaper" '! near "$(average "$H_DIR/shot.png" 500x200+390+210)" 30,120,90 4 2> /dev/null'
    check "normal window above the cover" '! near "$(pixel 850 600)" 30,120,90 2> /dev/null'
    check "desktop < cover < normal window" 'ordered class=Pcmanfm "client=$HOST_WIN " "client=$NORMAL_WIN "'
    xdotool mousemove $EMPTY click --repeat 2 --delay 80 1
    check "double click on the wallpaper hides the cover" 'until_true 3 unmapped'
    eventually "icons visible again" '[ "$(harness_off_colour "$H_DIR/shot.png" $ICON_GEOM 30,120,90)" -gt 100 ]'
    sleep 0.3
    xdotool mousemove $EMPTY click --repeat 2 --delay 80 1
    check "double click on the uncovered desktop shows it again" 'until_true 3 mapped'
    eventually "icons covered again" '[ "$(harness_off_colour "$H_DIR/shot.png" $ICON_GEOM 30,120,90)" = 0 ]'
}

# The theme's wallpaper on screen with each desktop icon manager, whoever draws it: the
# manager (handed the picture as its session would) or, where it would not take it, the
# program under the fish.
case_wallpaper() {
    export FW_DESKTOP_MGR=$1
    harness_desktop_manager_installed || { echo "skipped: $1 is not installed"; exit 77; }
    harness_start 1280x800x24 picom || return 1
    setup_data
    convert "$DATA/Themes/E2E/wall.jpg" -resize '1280x800^' -gravity center -extent 1280x800 \
        "$H_DIR/expected.png"
    start_app || return 1
    # away from the fish's rows, the panel and the icons managers put at the left
    local r regions="200x100+300+560 200x100+800+560 200x80+900+30 150x100+1100+620"
    eventually "wallpaper shown with $1" 'near "$(average "$H_DIR/shot.png" 200x100+300+560)" "$(average "$H_DIR/expected.png" 200x100+300+560)" 10'
    sleep 1  # and it stays (a desktop redraws itself when its wallpaper setting changes)
    shot
    for r in $regions; do
        check "wallpaper region $r matches wall.jpg" 'near "$(average "$H_DIR/shot.png" $r)" "$(average "$H_DIR/expected.png" $r)" 10'
    done
    # drawn by the desktop itself, not by the program in its stead: it stays after an exit
    kill -TERM $APP_PID
    until_true 10 "exited $APP_PID"
    sleep 0.5
    shot
    for r in $regions; do
        check "$1 keeps region $r after the program ended" 'near "$(average "$H_DIR/shot.png" $r)" "$(average "$H_DIR/expected.png" $r)" 10'
    done
}

# A desktop window of a manager the program does not know (the probe's cover, plain teal):
# the picture cannot be handed to it, so the program paints it under the fish itself.
case_wallpaper_unknown_desktop() {
    FW_DESKTOP_MGR=none harness_start 1280x800x24 picom || return 1
    "$FW_PROBE" host covered > "$H_DIR/cover.out" 2>&1 &
    harness_track $!
    until_true 10 '"$FW_PROBE" desktop | grep -q class=x11_layer_probe' || return 1
    setup_data
    convert "$DATA/Themes/E2E/wall.jpg" -resize '1280x800^' -gravity center -extent 1280x800 \
        "$H_DIR/expected.png"
    start_app || return 1
    local r regions="200x100+300+560 200x100+800+560 200x80+900+30 150x100+1100+620"
    eventually "wallpaper painted over the unknown desktop" 'near "$(average "$H_DIR/shot.png" 200x100+300+560)" "$(average "$H_DIR/expected.png" 200x100+300+560)" 10'
    for r in $regions; do
        check "wallpaper region $r matches wall.jpg" 'near "$(average "$H_DIR/shot.png" $r)" "$(average "$H_DIR/expected.png" $r)" 10'
    done
}

# Each desktop manager as its session starts it (pcmanfm without the accessibility bridge; only
# caja and nemo tell their selection over AT-SPI): a double click on an icon opens it and leaves
# the aquarium shown; one on the empty desktop hides it.
case_dblclick_icon() {
    export FW_DESKTOP_MGR=$1 FW_DESKTOP_A11Y=0
    harness_desktop_manager_installed || { echo "skipped: $1 is not installed"; exit 77; }
    harness_start 1280x800x24 picom || return 1
    setup_data
    # the fish low on the screen, away from the icons at the top left; empty desktop above it
    sed -i "s/\"y\": $FISH_Y,/\"y\": 420,/" "$THEME"
    local EMPTY="1150 80"
    # text files open in a program that takes a second to show its window, as a real editor
    # may: the aquarium must not be hidden meanwhile
    mkdir -p "$XDG_DATA_HOME/applications"
    printf '#!/bin/sh\nsleep 1\nexec "%s" normal 100,300,200,100\n' "$FW_PROBE" > "$H_DIR/viewer"
    chmod +x "$H_DIR/viewer"
    cat > "$XDG_DATA_HOME/applications/fw-viewer.desktop" << EOF
[Desktop Entry]
Type=Application
Name=Viewer
Exec=$H_DIR/viewer %f
MimeType=text/plain;
EOF
    printf '[Default Applications]\ntext/plain=fw-viewer.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
    convert "$DATA/Themes/E2E/wall.jpg" -resize '1280x800^' -gravity center -extent 1280x800 \
        "$H_DIR/expected.png"
    desktop_icons || return 1  # found before the fish swim
    start_app || return 1
    # the theme's wallpaper handed to the desktop (what an icon is told from)
    eventually "wallpaper shown" 'near "$(average "$H_DIR/shot.png" 200x80+900+30)" "$(average "$H_DIR/expected.png" 200x80+900+30)" 10'
    start_normal
    local before w
    before=$("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) .*/\1/p')
    # the desktop active first (a press that activates it is not counted), no icon selected
    xdotool mousemove $EMPTY click 1
    until_true 5 '"$FW_PROBE" active | grep -qi "class=$1"'
    sleep 0.6
    # icons in a column (xfdesktop's) reach the fish's band: it may swim over the icon
    until_true 30 "clear_of_fish $ICON_X $ICON_Y"
    xdotool mousemove $ICON_X $ICON_Y click --repeat 2 --delay 80 1
    sleep 1
    check "double click on an icon does not hide" 'mapped'
    # a window that was not there before: the viewer's, or the desktop's own answer where it
    # cannot open files by itself (xfdesktop without a file manager service says so)
    opened() {
        "$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) class=\(x11_layer_probe\|Xfdesktop\) .*/\1/p' |
            grep -vxF "$before" | grep -q .
    }
    check "the icon was opened" 'until_true 20 opened'
    check "still shown after the icon opened" 'mapped'
    sleep 1
    for w in $("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) .*/\1/p'); do
        grep -qx "$w" <<< "$before" || wmctrl -ic "$w"
    done
    sleep 0.5
    xdotool mousemove $EMPTY click 1  # clears the selection
    sleep 1
    until_true 30 "clear_of_fish $EMPTY"
    xdotool mousemove $EMPTY click --repeat 2 --delay 80 1
    check "double click on the empty desktop hides" 'until_true 3 unmapped'
}

case_reload() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    sleep 1
    # read the theme document without pause while the old process saves and the new one loads
    python3 - "$THEME" "$H_DIR/poll.out" << 'EOF' &
import json, sys, time
path, out = sys.argv[1], sys.argv[2]
reads = bad = 0
end = time.monotonic() + 8
while time.monotonic() < end:
    try:
        with open(path, encoding="utf-8-sig") as f:
            json.load(f)
    except Exception as e:
        bad += 1
        print("BAD", type(e).__name__, e, flush=True)
    reads += 1
    time.sleep(0.002)
with open(out, "w") as f:
    f.write("%d %d\n" % (reads, bad))
EOF
    local poller=$!
    harness_track $poller
    check "tray menu opens" 'open_menu'
    menu_pick 2
    xdotool key Return
    check "the old process ends" 'until_true 10 "exited $APP_PID"'
    wait $APP_PID
    local rc=$?
    check "old process exit status 0 (was $rc)" '[ $rc = 0 ]'
    check "a new aquarium comes up" 'until_true 10 "\"$FW_PROBE\" stack | grep -q class=Finnwick"'
    local p
    for p in $(app_pids); do harness_track "$p"; done
    sleep 2
    local pids
    pids=$(app_pids | tr '\n' ' ')
    echo "  (running: $pids)"
    check "exactly one instance runs" '[ $(wc -w <<< "$pids") = 1 ]'
    check "it is a new process" '! grep -qw "$APP_PID" <<< "$pids"'
    check "started with the single argument reload" 'p=${pids%% *}; [ "$(tr "\0" " " < /proc/$p/cmdline)" = "$(readlink -f "$FW_PROGRAM") reload " ] || [ "$(tr "\0" " " < /proc/$p/cmdline)" = "$FW_PROGRAM reload " ]'
    wait $poller
    local reads bad
    read -r reads bad < "$H_DIR/poll.out"
    echo "  (theme file read $reads times during the reload)"
    check "the theme file parsed at every read" '[ "$bad" = 0 ] && [ "$reads" -gt 100 ]'
    local places
    places=$(fish_places "$THEME")
    check "the old process saved the fish's place" '[ "$places" != "$FISH_X,$FISH_Y" ]'
    HOST_WIN=$("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p')
    check "new aquarium on the desktop" 'mapped && ordered class=Pcmanfm "client=$HOST_WIN "'
    check "one tray icon" '[ $(xdotool search --class finnwick 2> /dev/null | while read -r w; do xdotool getwindowgeometry --shell $w; done | grep -c "^WIDTH=22") -le 1 ] && tray_icon > /dev/null'
}

case_sigterm() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    sleep 1.5
    kill -TERM $APP_PID
    check "SIGTERM ends the program" 'until_true 10 "exited $APP_PID"'
    wait $APP_PID
    local rc=$?
    check "exit status 0 (was $rc)" '[ $rc = 0 ]'
    check "theme file parses" 'json_ok "$THEME"'
    local places
    places=$(fish_places "$THEME")
    echo "  (fish saved at $places)"
    check "SIGTERM saved the fish's current place" '[ -n "$places" ] && [ "$places" != "$FISH_X,$FISH_Y" ]'
}

case_close() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    sleep 1.5
    local win
    win=$("$FW_PROBE" stack | sed -n 's/.*client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p' | head -n 1)
    check "the aquarium's window found (${win:-none})" '[ -n "$win" ]'
    "$FW_PROBE" close "$win"
    check "a close request from the window manager ends the program" 'until_true 10 "exited $APP_PID"'
    wait $APP_PID
    local rc=$?
    check "exit status 0 (was $rc)" '[ $rc = 0 ]'
    local places
    places=$(fish_places "$THEME")
    echo "  (fish saved at $places)"
    check "closing saved the fish's current place" '[ -n "$places" ] && [ "$places" != "$FISH_X,$FISH_Y" ]'
}

# Nothing of the aquarium can be seen: under a maximized window, while the screen saver or the
# monitors' power saving is on. The clock stops; the fish go on once they can be seen again.
case_pause() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    local w
    w=$(wakeups 3)
    echo "  (seen: $w wake-ups a second)"
    check "the fish move while they can be seen" 'moving'
    start_normal || return 1
    wmctrl -i -r "$NORMAL_WIN" -b add,maximized_vert,maximized_horz
    sleep 1.5
    w=$(wakeups 5)
    check "under a maximized window: at most 1 wake-up a second (were $w)" 'at_most $w 1'
    wmctrl -i -r "$NORMAL_WIN" -b remove,maximized_vert,maximized_horz
    check "unmaximized, the fish move again" 'until_true 5 moving'

    xset s activate
    sleep 1.5
    w=$(wakeups 5)
    check "screen saver on: at most 1 wake-up a second (were $w)" 'at_most $w 1'
    xset s reset
    check "screen saver off, the fish move again" 'until_true 5 moving'

    if xdpyinfo -queryExtensions | grep -q '^ *DPMS'; then
        xset dpms force off
        sleep 1.5
        w=$(wakeups 5)
        check "monitors off: at most 1 wake-up a second (were $w)" 'at_most $w 1'
        xset dpms force on
        xset s reset
        check "monitors on, the fish move again" 'until_true 5 moving'
    else
        echo "  (this X server has no power saving: monitors off not tried)"
    fi
    check "still shown (Hide/Show unchanged by the pauses)" 'mapped'
}

# On battery (UPower's OnBattery, here a stand-in on a system bus of the test's own) the frame
# pace halves while "Slower animation on battery" is on (the default).
case_battery() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$H_DIR/sysbus.txt" || return 1
    echo "$(sed -n 2p "$H_DIR/sysbus.txt")" >> "$H_DIR/pids"
    export DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p "$H_DIR/sysbus.txt")
    "$FW_PROBE" upower "$H_DIR/on-battery" > "$H_DIR/upower.out" 2>&1 &
    harness_track $!
    until_true 10 'grep -q "UPOWER ready" "$H_DIR/upower.out"' || { cat "$H_DIR/upower.out"; return 1; }
    start_app || return 1
    sleep 1
    local mains battery again
    mains=$(wakeups 4)
    touch "$H_DIR/on-battery"
    sleep 1
    battery=$(wakeups 4)
    rm "$H_DIR/on-battery"
    sleep 1
    again=$(wakeups 4)
    echo "  (wake-ups a second: on mains $mains, on battery $battery, on mains again $again)"
    check "on battery the frame pace halves" \
        'awk -v a=$mains -v b=$battery "BEGIN {exit !(b < 0.75 * a && b > 0.3 * a)}"'
    check "back on mains, the full pace" 'awk -v a=$mains -v c=$again "BEGIN {exit !(c > 0.8 * a)}"'
    touch "$H_DIR/on-battery"
    check "the fish move on battery too" 'until_true 5 moving'

    # the option off: full pace on battery
    kill -TERM $APP_PID
    until_true 10 "exited $APP_PID"
    setup_data IsSlowerOnBattery=0
    start_app || return 1
    sleep 1
    battery=$(wakeups 4)
    check "option off: the full pace on battery ($battery against $mains)" \
        'awk -v a=$mains -v b=$battery "BEGIN {exit !(b > 0.8 * a)}"'
}

# The desktop changes under the running aquarium: the icon manager restarts, the compositor
# stops and starts, another window manager with its own compositor replaces the first. After
# each, the aquarium lies between the desktop and the normal windows and the theme's
# wallpaper is on the desktop.
case_restarts() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    start_normal || return 1
    convert "$DATA/Themes/E2E/wall.jpg" -resize '1280x800^' -gravity center -extent 1280x800 \
        "$H_DIR/expected.png"
    local spot=200x100+300+560
    in_place() {  # the stacking and the wallpaper
        until_true 10 'ordered "class=Pcmanfm" "class=Finnwick" "client=$NORMAL_WIN "' &&
            until_true 10 'shot && near "$(average "$H_DIR/shot.png" $spot)" "$(average "$H_DIR/expected.png" $spot)" 10'
    }
    check "at start: in place, with the theme's wallpaper" 'in_place'

    kill "$(cat "$H_DIR/desktop.pid")"
    until_true 10 '! harness_has_desktop_manager'
    GTK_MODULES=gail:atk-bridge _h_bg desktop pcmanfm --desktop
    until_true 20 harness_has_desktop_manager
    check "the desktop icon manager restarted: in place, with the wallpaper" 'in_place'

    kill "$(cat "$H_DIR/compositor.pid")"
    until_true 10 '! "$FW_PROBE" compositing'
    check "the compositor stopped: in place" 'in_place'
    check "without a compositor the fish still move" 'until_true 5 moving'
    _h_bg compositor picom --backend xrender
    until_true 15 '"$FW_PROBE" compositing'
    check "the compositor started again: in place" 'in_place'
    check "with the compositor the fish move" 'until_true 5 moving'

    if command -v xfwm4 > /dev/null; then
        kill "$(cat "$H_DIR/compositor.pid")"
        until_true 10 '! "$FW_PROBE" compositing'
        _h_bg wm2 xfwm4 --replace --compositor=on
        until_true 20 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && "$FW_PROBE" compositing'
        sleep 1
        check "xfwm4 with its own compositor replaced openbox: in place" 'in_place'
        # xfwm4 takes a while on a loaded machine before it composites
        check "the fish move under xfwm4" 'until_true 15 moving'
    else
        echo "  (xfwm4 is not installed: window manager replacement not tried)"
    fi
}
# ---- monitors -------------------------------------------------------------------------
# Solid fish of one colour, 200x100 (two frames), in the data folder as FOLDER.
solid_fish() {  # solid_fish FOLDER r,g,b [EXTRA-DRAW]
    mkdir -p "$DATA/Widgets/$1"
    convert -size 200x100 xc:"rgb($2)" ${3:+-fill 'rgb(240,230,40)' -draw "$3"} "$H_DIR/$1.png"
    convert "$H_DIR/$1.png" "$H_DIR/$1.png" +append "$DATA/Widgets/$1/right.png"
    printf '[skin]\nname=%s\nFrameCount=2\nsrc=right.png\nInterval=100\n' "$1" \
        > "$DATA/Widgets/$1/skin.ini"
}
within_monitor() {  # within_monitor W H X,Y X,Y : two 200x100 fish on a WxH monitor or at its sides
    local p x y w=$1 h=$2
    shift 2
    [ $# = 2 ] || return 1
    for p in "$@"; do
        x=${p%,*} y=${p#*,}
        [ "$x" -ge -202 ] && [ "$x" -le $((w + 2)) ] && [ "$y" -ge 0 ] && [ "$y" -le $((h - 100)) ] ||
            return 1
    done
}
host_size() { xwininfo -id "$HOST_WIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
RED=220,40,40 GOLD=230,200,40
# Two 1280x800 monitors side by side (the dummy X server's outputs DUMMY0 and DUMMY1), a red
# fish on the left one and a gold one on the right.
two_monitors() {  # two_monitors [KEY=VALUE...] : desktop, data, second monitor, program
    export FW_X_SERVER=dummy
    harness_start 1280x800x24 picom || return 1
    setup_data "$@"
    convert -size 1280x800 xc:'rgb(30,120,90)' -quality 95 "$DATA/Themes/E2E/wall.jpg"
    solid_fish Red $RED
    solid_fish Gold $GOLD
    python3 - "$THEME" << 'EOF'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8-sig"))
d["wdgs"] = [{"name": "Red", "folder": "Red", "x": 500, "y": 200, "zoom": 1.0},
             {"name": "Gold", "folder": "Gold", "x": 1800, "y": 400, "zoom": 1.0}]
json.dump(d, open(sys.argv[1], "w"))
EOF
    xrandr --addmode DUMMY1 1280x800 && xrandr --output DUMMY1 --mode 1280x800 --right-of DUMMY0 ||
        { echo "  (the second monitor could not be switched on)" >&2; return 1; }
    until_true 10 'xdpyinfo | grep -q "dimensions: *2560x800"' ||
        { xrandr >&2; return 1; }
}
dummy_server_ready() {
    for tool in Xorg xrandr; do
        command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
        { echo "skipped: the X dummy driver is not installed"; exit 77; }
    [ "$(id -u)" = 0 ] || { echo "skipped: the X server with the dummy driver needs root"; exit 77; }
}

case_monitors() {
    dummy_server_ready
    two_monitors || return 1
    start_app || return 1
    check "the window covers both monitors" 'until_true 10 "[ \"\$(host_size)\" = 2560x801 ]"'
    eventually "a fish on the left monitor" '[ "$(colour_count "$H_DIR/shot.png" 1280x800+0+0 $RED)" -gt 15000 ]'
    check "a fish on the right monitor" '[ "$(colour_count "$H_DIR/shot.png" 1280x800+1280+0 $GOLD)" -gt 15000 ]'
    # the right monitor goes away
    xrandr --output DUMMY1 --off --fb 1280x800
    check "the window follows at once" 'until_true 5 "[ \"\$(host_size)\" = 1280x801 ]"'
    check "the window still lies above the desktop" 'ordered class=Pcmanfm "client=$HOST_WIN "'
    eventually "the right monitor's fish came back into view" '[ "$(colour_count "$H_DIR/shot.png" 1280x800+0+0 $GOLD)" -gt 2000 ]'
    check "the left monitor's fish stayed" '[ "$(colour_count "$H_DIR/shot.png" 1280x800+0+0 $RED)" -gt 2000 ]'
    check "the input shape is still the fish's" '"$FW_PROBE" shape "$(click_window)" | grep -q "input=[1-9]"'
    check "a click beside the fish does not reach the aquarium" '! aquarium_window "$(pointer_window 150 700)"'
    # the remaining monitor at a lower resolution
    xrandr --output DUMMY0 --mode 1024x768 --fb 1024x768
    check "the window follows a new resolution" 'until_true 5 "[ \"\$(host_size)\" = 1024x769 ]"'
    eventually "both fish in view at the new resolution" '[ "$(colour_count "$H_DIR/shot.png" 1024x768+0+0 $RED)" -gt 2000 ] && [ "$(colour_count "$H_DIR/shot.png" 1024x768+0+0 $GOLD)" -gt 2000 ]'
    kill -TERM $APP_PID
    check "the program ends" 'until_true 10 "exited $APP_PID"'
    local places
    places=$(fish_places "$THEME")
    echo "  (fish saved at $places)"
    # (a fish may be just beyond a side edge, where it turns)
    check "the theme document has both fish on the remaining monitor" 'within_monitor 1024 768 $places'

}

# Icons covered: the window paints the wallpaper itself, on each monitor by itself. A picture
# whose left half is blue and right half orange, stretched: each monitor shows blue then orange.
case_monitors_covered() {
    dummy_server_ready
    two_monitors IsDisplayDesktopIcons=0 WallWrapMode=3 || return 1
    convert -size 640x800 xc:'rgb(40,60,200)' -size 640x800 xc:'rgb(240,140,30)' +append \
        -quality 95 "$DATA/Themes/E2E/wall.jpg"
    start_app || return 1
    local blue=40,60,200 orange=240,140,30
    check "the window covers both monitors" 'until_true 10 "[ \"\$(host_size)\" = 2560x800 ]"'
    eventually "left monitor: blue then orange" 'near "$(pixel 100 750)" $blue && near "$(pixel 1180 750)" $orange'
    check "right monitor: its own copy, blue then orange" 'near "$(pixel 1380 750)" $blue && near "$(pixel 2460 750)" $orange'
    xrandr --output DUMMY1 --off --fb 1280x800
    check "the window follows at once" 'until_true 5 "[ \"\$(host_size)\" = 1280x800 ]"'
    eventually "the remaining monitor keeps its copy" 'near "$(pixel 100 750)" $blue && near "$(pixel 1180 750)" $orange'
    check "the right monitor's fish came back into view" '[ "$(colour_count "$H_DIR/shot.png" 1280x800+0+0 $GOLD)" -gt 2000 ]'
    check "the cover still lies above the desktop" 'ordered class=Pcmanfm "client=$HOST_WIN "'
    # and a monitor added again
    xrandr --output DUMMY1 --mode 1280x800 --right-of DUMMY0
    check "the window follows a monitor added" 'until_true 5 "[ \"\$(host_size)\" = 2560x800 ]"'
    eventually "the added monitor has its own copy" 'near "$(pixel 1380 750)" $blue && near "$(pixel 2460 750)" $orange'
}

# ---- device-pixel ratio ---------------------------------------------------------------
# A red fish with a yellow line one picture pixel wide, shown at ratio 1 and then at ratio 2
# (QT_SCALE_FACTOR=2, a screen of twice the pixel density): at ratio 2 it has the same
# physical size, so twice as many screen pixels each way, and every picture pixel is a sharp
# 2x2 block (no colours in between: scaled once, not blurred).
fish_box() {  # fish_box IMAGE : "W H" of what is not the wallpaper in the fish's rows
    convert "$1" -crop 1280x700+0+0 +repage -fuzz 8% -fill black -opaque 'rgb(30,120,90)' \
        -trim -format '%w %h\n' info:
}
case_dpr() {
    harness_start 1280x800x24 picom || return 1
    setup_data IsDisplayDesktopIcons=0
    convert -size 1280x800 xc:'rgb(30,120,90)' -quality 95 "$DATA/Themes/E2E/wall.jpg"
    solid_fish Red $RED 'line 100,0 100,99'
    sed -i 's/"name": "Reef Shark", "folder": "ReefShark", "x": [0-9]*, "y": [0-9]*, "zoom": 3.0/"name": "Red", "folder": "Red", "x": 200, "y": 100, "zoom": 1.0/' "$THEME"
    start_app || return 1
    eventually "the fish is shown at ratio 1" '[ "$(colour_count "$H_DIR/shot.png" 1280x700+0+0 $RED)" -gt 15000 ]'
    local one
    one=$(fish_box "$H_DIR/shot.png")
    local line1
    line1=$(colour_count "$H_DIR/shot.png" 1280x700+0+0 240,230,40)
    kill -TERM $APP_PID
    check "the program ends" 'until_true 10 "exited $APP_PID"'
    QT_SCALE_FACTOR=2 start_app || return 1
    eventually "the fish is shown at ratio 2" '[ "$(colour_count "$H_DIR/shot.png" 1280x700+0+0 $RED)" -gt 60000 ]'
    check "ratio 1: the picture's own size ($one)" '[ "$one" = "200 100" ] && [ "$line1" = 100 ]'
    # (a shot taken while the fish is being redrawn is taken again)
    eventually "ratio 2: the same physical size, twice the pixels each way" '[ "$(fish_box "$H_DIR/shot.png")" = "400 200" ]'
    eventually "ratio 2: the one-pixel line is two pixels wide" '[ "$(colour_count "$H_DIR/shot.png" 1280x700+0+0 240,230,40)" = 400 ]'
    eventually "ratio 2: sharp, no colours between the picture's" '[ "$(( $(colour_count "$H_DIR/shot.png" 1280x700+0+0 $RED) + $(colour_count "$H_DIR/shot.png" 1280x700+0+0 240,230,40) ))" = 80000 ]'
    echo "  (fish at ratio 1: $one pixels; at ratio 2: $(fish_box "$H_DIR/shot.png") pixels)"
}

# Icons shown at ratio 2: the window takes clicks over the fish as it is on screen (the X
# server's pixels), not over a rectangle of half its size and place.
case_dpr_clicks() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    convert -size 1280x800 xc:'rgb(30,120,90)' -quality 95 "$DATA/Themes/E2E/wall.jpg"
    solid_fish Red $RED
    sed -i 's/"name": "Reef Shark", "folder": "ReefShark", "x": [0-9]*, "y": [0-9]*, "zoom": 3.0/"name": "Red", "folder": "Red", "x": 200, "y": 150, "zoom": 1.0/' "$THEME"
    QT_SCALE_FACTOR=2 start_app || return 1
    # the whole fish: 200x100 at twice the size
    eventually "the fish is shown" '[ "$(colour_count "$H_DIR/shot.png" 1280x700+0+0 $RED)" -ge 79000 ]'
    # Where the fish is now, seen on the screen, and where a click there goes; the fish swims on
    # meanwhile (a loaded machine may take a second between the two), so each look is taken
    # anew until it holds (a shape of the wrong size fails every look)
    local w h x y
    fish_box() {
        shot
        read -r w h x y <<< "$(convert "$H_DIR/shot.png" -crop 1280x700+0+0 +repage -fuzz 8% \
            -fill black +opaque "rgb($RED)" -trim -format '%w %h %X %Y' info: | tr -d +)"
        [ "$w" -ge 390 ] && [ "$h" -ge 195 ]
    }
    # the fish's lower right quarter: outside a shape of half the size and place
    lower_right_taken() {
        fish_box || return 1
        aquarium_window "$(pointer_window $((x + w * 3 / 4)) $((y + h * 3 / 4)))"
    }
    below_free() { fish_box && ! aquarium_window "$(pointer_window $((x + w / 2)) $((y + h + 60)))"; }
    check "a click on the fish's lower right part reaches the aquarium" 'until_true 8 lower_right_taken'
    echo "  (fish at ${w}x$h+$x+$y)"
    check "a click below the fish does not" 'until_true 8 below_free'
}

# ---- dialogs ------------------------------------------------------------------------------
dialog_window() {  # the client window of the open dialog (class finnwick, neither host nor tray)
    local w
    for w in $(xdotool search --onlyvisible --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -ge 300 ] && [ "$WIDTH" -lt 1200 ] && [ "$HEIGHT" -ge 300 ]; then
            printf '0x%x\n' "$w"
            return 0
        fi
    done
    return 1
}
dialog_geometry() {  # DX DY DW DH: where the dialog's window is
    eval "$(xdotool getwindowgeometry --shell "$DLG")"
    DX=$X DY=$Y DW=$WIDTH DH=$HEIGHT
}
dialog_at() { dialog_geometry; [ "$DX $DY $DW $DH" = "$1" ]; }  # dialog_at "X Y W H"
# Each dialog from the tray menu (entry N from the bottom): on top and focused, moved by its
# caption, clicks beside its frame reach the window below, Escape closes it. MARGIN: the
# frame's distance from the window's edge (12 with a compositor; 0 without: the window is the
# opaque frame, its corners cut by a shape, with nothing black around it). FW_SHOTS_DIR, when
# set, keeps a screenshot of each dialog.
dialogs_from_tray() {  # dialogs_from_tray MARGIN
    local margin=$1 entry name top inside
    shot "$H_DIR/before.png"
    for entry in 8:Themes 6:AddFish 5:ManageFishes 4:Options; do
        name=${entry#*:}
        open_menu || return 1
        menu_pick "${entry%%:*}"
        xdotool key Return
        until_true 5 'DLG=$(dialog_window)' || { check "$name opens" false; continue; }
        sleep 0.5
        dialog_geometry
        top=$("$FW_PROBE" stack | grep -v type=DOCK | tail -n 1)  # the panel stays above all
        check "$name on top" '[[ "$top" == *"client=$DLG "* ]]'
        check "$name focused" '"$FW_PROBE" active | grep -q "^$DLG "'
        inside=$((DX + margin + 20))
        check "$name takes a click on its frame" 'p=$(pointer_window $inside $((DY + DH / 2))); [ "$p" = "$DLG" ] || [ "$p" = "$(top_of "$DLG")" ]'
        check "$name: a click beside its frame reaches the window below" '! [[ " $DLG $(top_of "$DLG") " == *" $(pointer_window $((DX + margin - 4)) $((DY + DH / 2))) "* ]]'
        shot
        [ -n "${FW_SHOTS_DIR:-}" ] && cp "$H_DIR/shot.png" "$FW_SHOTS_DIR/$name-margin$margin.png"
        if [ "$margin" = 0 ]; then
            check "$name: opaque frame up to the window's edge" 'near "$(pixel $((DX + 2)) $((DY + DH - 40)))" 31,31,31 8'
            check "$name: the cut corner shows the desktop" 'near "$(pixel $((DX + 1)) $((DY + DH - 2)))" "$(pixel $((DX + 1)) $((DY + DH - 2)) "$H_DIR/before.png")" 12'
        fi
        xdotool mousemove $((DX + margin + 90)) $((DY + margin + 9)) sleep 0.2 mousedown 1 \
            sleep 0.2 mousemove $((DX + margin + 150)) $((DY + margin + 49)) sleep 0.2 \
            mousemove $((DX + margin + 190)) $((DY + margin + 69)) sleep 0.3 mouseup 1
        sleep 0.3
        local before="$DX $DY"
        dialog_geometry
        check "$name moved by its caption ($before -> $DX $DY)" '[ $((DX - ${before% *})) = 100 ] && [ $((DY - ${before#* })) = 60 ]'
        xdotool key Escape
        check "$name: Escape closes it" 'until_true 3 "! xwininfo -id $DLG 2> /dev/null | grep -q IsViewable"'
    done
}
top_of() { "$FW_PROBE" stack | sed -n "s/.* top=\(0x[0-9a-f]*\) client=$1 .*/\1/p"; }
case_dialogs() {
    harness_start 1280x800x24 picom || return 1
    setup_data
    start_app || return 1
    dialogs_from_tray 12
}
case_dialogs_no_compositor() {
    harness_start 1280x800x24 none || return 1
    setup_data
    start_app || return 1
    dialogs_from_tray 0
    # a compositor coming and going while a dialog is open: the margin comes and goes, the
    # frame stays in its place
    open_menu || return 1
    menu_pick 4
    xdotool key Return
    until_true 5 'DLG=$(dialog_window)' || return 1
    sleep 0.5
    dialog_geometry
    local opaque="$DX $DY $DW $DH"
    _h_bg compositor picom --backend xrender
    until_true 10 '"$FW_PROBE" compositing' || return 1
    local translucent
    translucent=$(echo "$opaque" | awk '{print $1 - 12, $2 - 12, $3 + 24, $4 + 24}')
    check "compositor started: the window gains its margin" 'until_true 5 "dialog_at \"$translucent\""'
    check "  and lets clicks beside its frame through" '! [[ " $DLG $(top_of "$DLG") " == *" $(pointer_window $((DX + 8)) $((DY + DH / 2))) "* ]]'
    kill "$(cat "$H_DIR/compositor.pid")"
    check "compositor gone: the window is the frame again" 'until_true 5 "dialog_at \"$opaque\""'
}

# The program installed from the Debian package, started in a fresh home as from the menu: the
# bundled theme's fish swim and the tray icon is there; the package types open with the installed
# desktop entry (xdg-mime, xdg-open), and the program writes no per-user types over it.
case_installed() {
    harness_start 1280x800x24 picom || return 1
    local entry=/usr/share/applications/$FW_APP_ID.desktop
    local data=$XDG_DATA_HOME/Finnwick  # a home without a Documents folder
    start_app || return 1
    # the first start opens the Options dialog: the lowest window of the program is the aquarium
    HOST_WIN=$(head -n1 <<< "$HOST_WIN") HOST_TOP=$(head -n1 <<< "$HOST_TOP")
    check "the window's class is the desktop entry's StartupWMClass" 'xprop -id "$HOST_WIN" WM_CLASS | grep -q "\"$(sed -n "s/^StartupWMClass=//p" "$entry")\"\$"'
    check "the bundled Default theme was copied into the fresh home" '[ -f "$data/Themes/Default/theme.fwkt" ]'
    # the first start's Options dialog stands still; the fish swim
    check "fish swim on screen" 'shot "$H_DIR/m1.png"; sleep 0.5; shot "$H_DIR/m2.png"; [ "$(differing "$H_DIR/m1.png" "$H_DIR/m2.png" 1280x760+0+0)" -gt 500 ]'
    check "tray icon" 'until_true 10 "tray_icon > /dev/null"'

    mkdir -p "$H_DIR/pkg/Themes"
    cp -r "$data/Themes/Default" "$H_DIR/pkg/Themes/Packaged Reef"
    (cd "$H_DIR/pkg" && zip -qr "$H_DIR/Packaged Reef.fwtp" Themes)
    local type
    type=$(xdg-mime query filetype "$H_DIR/Packaged Reef.fwtp")
    check "a .fwtp file is a theme package ($type)" '[ "$type" = application/x-finnwick-theme-pkg ]'
    check "xdg-mime: it opens with $FW_APP_ID.desktop" '[ "$(xdg-mime query default "$type")" = "$FW_APP_ID.desktop" ]'
    timeout 30 xdg-open "$H_DIR/Packaged Reef.fwtp" > "$H_DIR/open.log" 2>&1
    check "xdg-open installed the theme (exit $?)" 'until_true 10 "[ -f \"$data/Themes/Packaged Reef/theme.fwkt\" ]" || { cat "$H_DIR/open.log"; false; }'
    check "the running aquarium goes on" '! exited $APP_PID'
    check "no per-user MIME types, application entry or default handler" '[ ! -e "$XDG_DATA_HOME/mime" ] && [ ! -e "$XDG_DATA_HOME/applications" ] && [ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ]'
    check "the autostart entry starts the installed program, while it is there" 'grep -qx "Exec=\"$FW_PROGRAM\"" "$XDG_CONFIG_HOME/autostart/Finnwick.desktop" && grep -qx "TryExec=$FW_PROGRAM" "$XDG_CONFIG_HOME/autostart/Finnwick.desktop"'
    kill -TERM $APP_PID
    check "ends on SIGTERM" 'until_true 10 "exited $APP_PID"'
}

cases="stacking|passthrough|fishmove|compositor_at_start|tray|dblclick|covered|reload|sigterm|close|pause|battery|restarts|monitors|monitors_covered|dpr|dpr_clicks|wallpaper_unknown_desktop|dialogs|dialogs_no_compositor|installed|wallpaper MANAGER|dblclick_icon MANAGER"
if ! declare -F "case_$1" > /dev/null; then
    echo "usage: $0 $cases"
    exit 2
fi
started=$(date +%s%N)
"case_$1" "${@:2}" || { fail=$((fail + 1)); echo "FAIL - set-up"; }
echo "time: $((($(date +%s%N) - started) / 1000000)) ms"
echo "$pass passed, $fail failed"
[ $fail = 0 ]
