#!/bin/bash
# End-to-end checks of the whole program on a headless sway (wayland_harness.sh), one scenario
# per run:
#   wayland_app_test.sh fishmove|above|passthrough|tray_quit|unseen|monitors|hide_show|scale|
#                       fishmenu|options
# FW_PROGRAM names the finnwick program, FW_WL_PROBE the wayland_probe program, FW_DIALOGS_TEST
# the dialogs' test program (case options). Each scenario
# starts its own desktop, writes the settings and a small theme into a private data folder,
# runs the program without any input but the probe's pointer, and stops all of it.
# Exit 77 when the desktop programs are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in sway swaymsg grim foot waybar dbus-daemon dbus-send gdbus python3 setpriv convert \
    compare; do
    command -v $tool > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "${FW_WL_PROBE:-}" ] || { echo "FW_WL_PROBE not set to the wayland_probe program" >&2; exit 2; }
[ -x "${FW_PROGRAM:-}" ] || { echo "FW_PROGRAM not set to the finnwick program" >&2; exit 2; }
. "$here/wayland_harness.sh"
. "$here/checks.sh"
trap wl_harness_stop EXIT


# ---- screenshots ----------------------------------------------------------------------
shot() { wl_shot "${1:-$WL_DIR/shot.png}"; }
# box_middle IMAGE GEOMETRY r,g,b : "X Y" (layout) of the middle of what is not that colour in
# the region, nothing when all of it is (a border of that colour: a fish at the region's corner
# is not taken for the background)
box_middle() {
    local box
    box=$(convert "$1" -crop "$2" +repage -fuzz 8% -fill black -opaque "rgb($3)" \
        -fill white +opaque black -bordercolor black -border 1 -format '%@' info:)
    python3 -c '
import re, sys
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", sys.argv[1]).groups())
ox, oy = map(int, re.match(r"\d+x\d+\+(\d+)\+(\d+)", sys.argv[2]).groups())
if w > 1 and h > 1:
    print(ox + x - 1 + w // 2, oy + y - 1 + h // 2)' "$box" "$2"
}

# ---- cost ---------------------------------------------------------------------------------

moving() {  # the screen above the bar changes within half a second (nothing but the fish moves)
    shot "$WL_DIR/m1.png"
    sleep 0.5
    shot "$WL_DIR/m2.png"
    [ "$(differing "$WL_DIR/m1.png" "$WL_DIR/m2.png" $SCREEN)" -gt 200 ]
}

# ---- the program's data ---------------------------------------------------------------
# The data root in the documented place; one theme "E2E" with one large shark, placed at
# (250,150) with zoom 3 (780x336 px).
FISH_X=250 FISH_Y=150
BAND=1280x336+0+150  # the rows the fish swims in
SCREEN=1280x776+0+0  # the screen above the bar
DESK=200,40,40       # the probe's desktop
TERM_BG=40,160,80    # foot's background
BLUE=40,60,220 GOLD=230,200,40  # plain fish (far from the desktop's colour)
bundled_dir() { echo "$(dirname "$FW_PROGRAM")/bundled"; }
setup_data() {  # settings.ini and the E2E theme
    DATA=$HOME/Documents/Finnwick
    THEME=$DATA/Themes/E2E/theme.fwkt
    mkdir -p "$DATA/Themes/E2E"
    {
        echo "[Root]"
        echo "isFirstRun=0"
        echo "AutoRun=0"
        echo "ThemeName=E2E"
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
    # swaybg runs as sway's user (nobody when we are root) and reads the picture itself
    chmod a+rX "$HOME" "$HOME/Documents"
    chmod -R a+rX "$DATA"
}
solid_fish() {  # solid_fish FOLDER r,g,b : a plain 200x100 fish of two frames
    mkdir -p "$DATA/Widgets/$1"
    convert -size 200x100 xc:"rgb($2)" "$WL_DIR/$1.png"
    convert "$WL_DIR/$1.png" "$WL_DIR/$1.png" +append "$DATA/Widgets/$1/right.png"
    printf '[skin]\nname=%s\nFrameCount=2\nsrc=right.png\nInterval=100\n' "$1" \
        > "$DATA/Widgets/$1/skin.ini"
    chmod -R a+rX "$DATA"
}
# the wallpaper as sway's `fill` shows it on a WxH monitor: scaled to cover it, the middle kept
expected_wall() { convert "$DATA/Themes/E2E/wall.jpg" -resize "$1^" -gravity center -extent "$1" "$2"; }
start_app() {  # the program, until its tray icon is registered
    "$FW_PROGRAM" > "$WL_DIR/app.log" 2>&1 &
    APP_PID=$!
    wl_harness_track $APP_PID
    until_true 15 '[ -n "$(wl_sni_items)" ]' || { echo "  (no tray icon)"; cat "$WL_DIR/app.log"; return 1; }
    sleep 0.7
}
start_foot() {  # a foot window all of TERM_BG, app id fw-test, in the tree
    local bg
    bg=$(printf '%02x%02x%02x' ${TERM_BG//,/ })
    # (the cursor in that colour too: the window is one colour)
    foot --app-id=fw-test -o "colors.background=$bg" -o "cursor.color=$bg $bg" sleep 600 > "$WL_DIR/foot.log" 2>&1 &
    wl_harness_track $!
    until_true 10 'wl_windows | grep " fw-test " > /dev/null'
}
presses() { wl_desktop_presses | wc -l; }
pressed() { until_true 5 "wl_desktop_presses | grep -x \"press $1 $2\" > /dev/null"; }  # pressed X Y

# ---- scenarios ------------------------------------------------------------------------
case_fishmove() {
    wl_harness_start || return 1
    setup_data
    expected_wall 1280x800 "$WL_DIR/expected.png"
    start_app || return 1
    local r regions="200x100+300+560 200x100+800+560 200x80+900+30 150x100+1100+620"
    eventually "wallpaper shown by sway" 'near "$(average "$WL_DIR/shot.png" 200x100+300+560)" "$(average "$WL_DIR/expected.png" 200x100+300+560)" 10'
    for r in $regions; do
        check "wallpaper region $r matches wall.jpg" 'near "$(average "$WL_DIR/shot.png" $r)" "$(average "$WL_DIR/expected.png" $r)" 10'
    done
    eventually "the fish is on screen" '[ "$(differing "$WL_DIR/shot.png" "$WL_DIR/expected.png" $BAND)" -gt 20000 ]'
    cp "$WL_DIR/shot.png" "$WL_DIR/a.png"
    sleep 1
    shot "$WL_DIR/b.png"
    check "the fish moved within a second" '[ "$(differing "$WL_DIR/a.png" "$WL_DIR/b.png" $BAND)" -gt 500 ]'
    check "nothing moves away from the fish" '[ "$(differing "$WL_DIR/a.png" "$WL_DIR/b.png" 1000x200+0+540)" -lt 50 ]'
}

# A window across the screen over the shark's middle rows, moved there at once (it swims fast
# and drifts up and down): in screenshots taken over 2 s the window is all its own colour while
# the fish's outline meets the window's edge (it goes on under it), in the first one on both
# sides. Over the probe's desktop, so that whatever is not its colour is the fish or the window.
case_above() {
    wl_harness_start || return 1
    setup_data
    wl_desktop $DESK || return 1
    start_app || return 1
    start_foot || return 1
    # (sway's smallest floating height is 50)
    wl_place '[app_id="fw-test"]' 0 700 1280 50
    check "the window waits at the bottom" 'until_true 5 "wl_windows | grep \"^0 700 1280 50 fw-test \" > /dev/null" || { wl_windows >&2; false; }'
    local fish y
    check "the fish shows over the desktop" 'until_true 8 "shot && fish=\$(box_middle \"\$WL_DIR/shot.png\" 1280x690+0+0 $DESK) && [ -n \"\$fish\" ]"'
    [ -n "$fish" ] || return 1
    y=$((${fish#* } - 25))
    wl_place '[app_id="fw-test"]' 0 $y 1280 50
    local win=1280x50+0+$y
    check "the window is moved over the fish ($win)" 'until_true 5 "wl_windows | grep \"^0 $y 1280 50 fw-test \" > /dev/null" || { wl_windows >&2; false; }'
    local i n off=0 touching=0 above below
    for i in 1 2 3 4 5 6 7 8 9; do
        shot "$WL_DIR/s$i.png"
        sleep 0.25
    done
    for i in 1 2 3 4 5 6 7 8 9; do
        n=$((1280 * 50 - $(colour_count "$WL_DIR/s$i.png" $win $TERM_BG)))
        [ $n -le $off ] || off=$n
        # the fish's pixels in the three rows above the window and in the three below
        above=$((1280 * 3 - $(colour_count "$WL_DIR/s$i.png" 1280x3+0+$((y - 3)) $DESK)))
        below=$((1280 * 3 - $(colour_count "$WL_DIR/s$i.png" 1280x3+0+$((y + 50)) $DESK)))
        [ $i != 1 ] || check "at first the fish shows on both sides of the window ($above, $below px)" '[ $above -gt 20 ] && [ $below -gt 20 ]'
        [ $above -le 20 ] && [ $below -le 20 ] || touching=$((touching + 1))
    done
    check "the fish meets the window's edge in every screenshot ($touching of 9)" '[ $touching = 9 ]'
    check "and moved" '[ "$(differing "$WL_DIR/s1.png" "$WL_DIR/s9.png" $SCREEN)" -gt 500 ]'
    check "the window's rectangle shows its own colour in every screenshot (at most $off px off)" '[ $off = 0 ]'
}

case_passthrough() {
    wl_harness_start || return 1
    setup_data
    wl_desktop $DESK || return 1
    start_app || return 1
    local fish empty_x=1150 empty_y=700
    check "the fish shows over the desktop" 'until_true 8 "shot && fish=\$(box_middle \"\$WL_DIR/shot.png\" $BAND $DESK) && [ -n \"\$fish\" ]"'
    check "the empty place is clear of the fish" '[ "$(colour_count "$WL_DIR/shot.png" 200x120+$((empty_x - 100))+$((empty_y - 60)) $DESK)" = 24000 ]'
    # where the fish is now (it swims on)
    shot
    fish=$(box_middle "$WL_DIR/shot.png" $BAND $DESK)
    echo "  (fish's middle at ${fish:-none})"
    [ -n "$fish" ] || return 1
    wl_click $fish
    wl_click $empty_x $empty_y
    # the second press is seen after the first would have been
    check "a click on the empty desktop reaches it" 'pressed $empty_x $empty_y'
    check "the click on the fish does not" '[ "$(presses)" = 1 ] || { wl_desktop_presses >&2; false; }'
    check "the program goes on" '! exited $APP_PID'
}

# An entry of the tray icon's menu chosen as a tray host does it: the item's dbusmenu object,
# its layout, and a "clicked" event on the entry whose label matches LABEL (a Python regex).
sni_menu_click() {  # sni_menu_click LABEL
    local item service path menu layout id
    item=$(wl_sni_items | head -n 1)
    service=${item%%/*}
    path=/${item#*/}
    [ "$item" != "$service" ] || path=/StatusNotifierItem
    menu=$(gdbus call --session -d "$service" -o "$path" -m org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierItem Menu | sed -n "s/^(<objectpath '\([^']*\)'>,)$/\1/p")
    echo "  (item $service $path, menu ${menu:-none})"
    [ -n "$menu" ] || return 1
    gdbus call --session -d "$service" -o "$menu" -m com.canonical.dbusmenu.AboutToShow 0 > /dev/null
    layout=$(gdbus call --session -d "$service" -o "$menu" -m com.canonical.dbusmenu.GetLayout 0 'int32 -1' '[]')
    id=$(python3 -c '
import re, sys
for m in re.finditer(r"\((\d+), \{([^{}]*)\}", sys.argv[1]):
    if re.search(r"'"'"'label'"'"': <'"'"'(" + sys.argv[2] + r")'"'"'>", m.group(2)):
        print(m.group(1))
        break' "$layout" "$1")
    echo "  ($1 is entry ${id:-none})"
    [ -n "$id" ] || { echo "$layout" >&2; return 1; }
    gdbus call --session -d "$service" -o "$menu" -m com.canonical.dbusmenu.Event \
        "$id" clicked '<int32 0>' "$(($(date +%s) % 4294967296))" > /dev/null
}
sni_menu_quit() { sni_menu_click '_?Quit'; }

case_tray_quit() {
    wl_harness_start || return 1
    setup_data
    start_app || return 1
    check "one item is registered with the watcher" '[ "$(wl_sni_items | wc -l)" = 1 ]'
    sleep 1.5  # the fish swims away from its saved place
    check "Quit is chosen from the tray menu" 'sni_menu_quit'
    check "Quit ends the program" 'until_true 10 "exited $APP_PID"'
    local rc=0
    wait $APP_PID || rc=$?
    check "exit status 0 (was $rc)" '[ $rc = 0 ]'
    check "theme file parses" 'json_ok "$THEME"'
    local places
    places=$(fish_places "$THEME")
    echo "  (fish saved at $places)"
    check "Quit saved the fish's current place" '[ -n "$places" ] && [ "$places" != "$FISH_X,$FISH_Y" ]'
}

case_unseen() {
    wl_harness_start || return 1
    setup_data
    start_app || return 1
    # (a fish turns only once it is wholly beyond the screen's side: it may be out of view for
    # many seconds)
    check "the fish move while they can be seen" 'until_true 20 moving'
    local w
    w=$(wakeups 3)
    echo "  (seen: $w wake-ups a second)"
    start_foot || return 1
    # floating in a corner first: out of full screen it goes back there, the fish's rows clear
    wl_place '[app_id="fw-test"]' 900 600 300 150
    swaymsg '[app_id="fw-test"] fullscreen enable' > /dev/null
    check "the window is full screen" 'until_true 5 "wl_windows | grep \"^0 0 1280 800 fw-test \" > /dev/null"'
    eventually "it covers the monitor" 'near "$(average "$WL_DIR/shot.png" 1280x700+0+100)" $TERM_BG 4'
    sleep 3  # (the aquarium counts as unseen 1.5 s after its last frame)
    w=$(wakeups 5)
    check "under a full-screen window: at most 1 wake-up a second (were $w)" 'at_most $w 1'
    swaymsg '[app_id="fw-test"] fullscreen disable' > /dev/null
    check "the window is back in its corner" 'until_true 5 "wl_windows | grep \"^900 600 300 150 fw-test \" > /dev/null"'
    check "out of full screen, the fish move again" 'until_true 20 moving'
    check "the program goes on" '! exited $APP_PID'
}

# Two monitors of 1024x768 side by side: a blue fish on the first, a gold one on the second,
# over the probe's desktop.
case_monitors() {
    wl_harness_start 1024x768 2 || return 1
    setup_data
    solid_fish Blue $BLUE
    solid_fish Gold $GOLD
    python3 - "$THEME" << 'EOF'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8-sig"))
d["wdgs"] = [{"name": "Blue", "folder": "Blue", "x": 300, "y": 200, "zoom": 1.0},
             {"name": "Gold", "folder": "Gold", "x": 1400, "y": 300, "zoom": 1.0}]
json.dump(d, open(sys.argv[1], "w"))
EOF
    wl_desktop $DESK || return 1
    start_app || return 1
    local around=800x400+1124+150 fish
    eventually "the second monitor's fish is drawn around its place" '[ "$(colour_count "$WL_DIR/shot.png" $around $GOLD)" -gt 15000 ]'
    check "the first monitor's fish on the first" '[ "$(colour_count "$WL_DIR/shot.png" 1024x768+0+0 $BLUE)" -gt 15000 ]'
    check "the rest of the second monitor is the desktop" '[ "$(colour_count "$WL_DIR/shot.png" 1024x240+1024+500 $DESK)" = 245760 ]'
    shot
    fish=$(box_middle "$WL_DIR/shot.png" $around $DESK)
    echo "  (gold fish's middle at ${fish:-none})"
    [ -n "$fish" ] || return 1
    local bx=${fish% *} by=$((${fish#* } + 250))
    wl_click $fish
    wl_click $bx $by
    check "a click beside it reaches the desktop (its monitor's coordinates)" 'pressed $((bx - 1024)) $by'
    check "the click on it does not" '[ "$(presses)" = 1 ] || { wl_desktop_presses >&2; false; }'
}

# Hidden from the tray menu: the surfaces go (the desktop shows whole) and nothing runs; shown
# again by the tray icon's activation (a left click in the tray), the fish are back.
case_hide_show() {
    wl_harness_start || return 1
    setup_data
    wl_desktop $DESK || return 1
    start_app || return 1
    check "the fish shows over the desktop" 'until_true 8 "shot && [ -n \"\$(box_middle \"\$WL_DIR/shot.png\" $SCREEN $DESK)\" ]"'
    check "Hide is chosen from the tray menu" "sni_menu_click '_?Hide Finnwick'"
    eventually "hidden: the desktop shows whole" '[ "$(colour_count "$WL_DIR/shot.png" $SCREEN $DESK)" = $((1280 * 776)) ]'
    sleep 1
    local w item
    w=$(wakeups 4)
    check "hidden: at most 1 wake-up a second (were $w)" 'at_most $w 1'
    item=$(wl_sni_items | head -n 1)
    gdbus call --session -d "${item%%/*}" -o "/${item#*/}" \
        -m org.kde.StatusNotifierItem.Activate 0 0 > /dev/null
    eventually "shown again by the tray icon: the fish is back" '[ -n "$(box_middle "$WL_DIR/shot.png" $SCREEN $DESK)" ]'
    check "and moves" 'until_true 20 moving'
}

# one plain fish in the theme: one_fish FOLDER X Y ZOOM
one_fish() {
    python3 - "$THEME" "$@" << 'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8-sig"))
name, x, y, zoom = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
d["wdgs"] = [{"name": name, "folder": name, "x": x, "y": y, "zoom": zoom}]
json.dump(d, open(sys.argv[1], "w"))
PY
}

# A monitor of scale 2 (1280x800 pixels, 640x400 in the layout): the plain fish is painted at the
# monitor's pixels, twice its size in the screenshot, and its clickable area is where it shows.
case_scale() {
    wl_harness_start || return 1
    swaymsg 'output * scale 2' > /dev/null
    until_true 5 'swaymsg -t get_outputs | grep -q "\"scale\": 2"' || return 1
    setup_data
    solid_fish Blue $BLUE
    one_fish Blue 100 100 1.0
    wl_desktop $DESK || return 1
    start_app || return 1
    local blue fish
    # 200x100 in the layout: 400x200 pixels
    eventually "the fish is painted at twice its size" 'blue=$(colour_count "$WL_DIR/shot.png" 1280x740+0+0 $BLUE) && [ $blue -ge 78000 ] && [ $blue -le 81000 ]'
    echo "  (the fish's pixels: $blue)"
    shot
    fish=$(box_middle "$WL_DIR/shot.png" 1280x740+0+0 $DESK)  # (the bar: its last 48 rows)
    echo "  (fish's middle at ${fish:-none} px)"
    [ -n "$fish" ] || return 1
    # the pointer goes in layout coordinates, half the pixels'
    local fx=$((${fish% *} / 2)) fy=$((${fish#* } / 2))
    local ex=$fx ey=$((fy > 200 ? fy - 120 : fy + 120))
    wl_click $fx $fy
    wl_click $ex $ey
    check "a click beside it reaches the desktop" 'pressed $ex $ey || { wl_desktop_presses >&2; false; }'
    check "the click on it does not" '[ "$(presses)" = 1 ] || { wl_desktop_presses >&2; false; }'
}

# With XWayland the fish's menu is a popup at the pointer, not a window of its own: a right
# click on the fish opens it there, and its Close entry closes the fish.
case_fishmenu() {
    FW_WL_XWAYLAND=1 wl_harness_start || return 1
    setup_data
    solid_fish Blue $BLUE
    one_fish Blue 500 300 2.0
    wl_desktop $DESK || return 1
    start_app || return 1
    local fish
    check "the fish shows over the desktop" 'until_true 8 "shot && fish=\$(box_middle \"\$WL_DIR/shot.png\" $SCREEN $DESK) && [ -n \"\$fish\" ]"'
    [ -n "$fish" ] || return 1
    local x=${fish% *} y=${fish#* }
    wl_click $x $y right
    sleep 1
    shot "$WL_DIR/menu.png"
    # right below and beside the pointer the menu's own colours, neither fish nor desktop
    local menu=80x60+$((x + 10))+$((y + 5))
    check "the menu opens at the pointer" '[ "$(colour_count "$WL_DIR/menu.png" $menu $BLUE)" -lt 200 ] && [ "$(colour_count "$WL_DIR/menu.png" $menu $DESK)" -lt 200 ]'
    check "it is no window of the layout" '[ -z "$(wl_windows)" ] || { wl_windows >&2; false; }'
    wl_click $((x + 40)) $((y + 54))  # Close: the third entry
    eventually "its Close entry closes the fish" '[ "$(colour_count "$WL_DIR/shot.png" $SCREEN $DESK)" -ge $((1280 * 776 - 600)) ]'
    check "the program goes on" '! exited $APP_PID'
}

# The Options dialog on this desktop: its double-click switch is disabled, with the reason (the
# dialog test's own case, run in this session; it fails when it did not see the compositor).
case_options() {
    [ -x "${FW_DIALOGS_TEST:-}" ] || { echo "FW_DIALOGS_TEST not set to the test_dialogs program" >&2; return 1; }
    wl_harness_start || return 1
    check "the double-click switch is disabled with the reason" \
        'FW_EXPECT_WAYLAND=1 FINNWICK_DESKTOP= QT_QPA_PLATFORM=offscreen "$FW_DIALOGS_TEST" --gtest_filter=OptionsTest.TheDoubleClickSwitchSaysWhereItCannotWork > "$WL_DIR/options.log" 2>&1 || { tail -20 "$WL_DIR/options.log" >&2; false; }'
}

cases="fishmove|above|passthrough|tray_quit|unseen|monitors|hide_show|scale|fishmenu|options"
if ! declare -F "case_${1:-}" > /dev/null; then
    echo "usage: $0 $cases"
    exit 2
fi
started=$(date +%s%N)
"case_$1" || { fail=$((fail + 1)); echo "FAIL - set-up"; }
echo "time: $((($(date +%s%N) - started) / 1000000)) ms"
echo "$pass passed, $fail failed"
[ $fail = 0 ]
