#!/bin/bash
# An hour of the aquarium on a virtual 1920x1080 desktop (tests/e2e/harness.sh: Xvfb, openbox,
# picom, tint2, pcmanfm's icons) with 100 fish in each of two themes. Every FW_SOAK_PERIOD
# (30) seconds it switches theme through the Themes dialog, then hides and shows the aquarium
# from the tray menu, as a user would (xdotool). After each round it samples the program's
# resident memory, open files, threads and X resources (xrestop, over the X-Resource extension)
# and at the end reports the growth of each from minute 5 to the end: the last sample less the
# first one taken at minute 5 or later, and the least-squares slope over the same samples.
# Targets: under 1 MiB of memory growth, no growth of the rest.
#   bench/soak.sh [FINNWICK [PROBE]]
# Defaults: build/finnwick and build/tests/e2e/x11_layer_probe. FW_SOAK_MINUTES (60),
# FW_SOAK_FISH (100) and FW_SOAK_PERIOD (30) change the run; FW_SOAK_CSV names a file for every
# sample. Installs what it needs (the desktop tests' packages and xrestop) when missing.
root=$(cd "$(dirname "$0")/.." && pwd)
FW_PROGRAM=$(readlink -f "${1:-${FW_PROGRAM:-$root/build/finnwick}}")
export FW_PROBE=$(readlink -f "${2:-${FW_PROBE:-$root/build/tests/e2e/x11_layer_probe}}")
MINUTES=${FW_SOAK_MINUTES:-60}
FISH=${FW_SOAK_FISH:-100}
PERIOD=${FW_SOAK_PERIOD:-30}
BASELINE_S=$((MINUTES >= 10 ? 300 : MINUTES * 30))  # minute 5 (half a short run)
for f in "$FW_PROGRAM" "$FW_PROBE"; do
    [ -x "$f" ] || { echo "not found: $f" >&2; exit 2; }
done
. "$root/scripts/lib.sh"
# shellcheck disable=SC2046
finnwick_ensure_packages "${FINNWICK_DESKTOP_PACKAGES[@]}" xrestop $(finnwick_extra_packages) ||
    exit 2
. "$root/tests/e2e/harness.sh"
trap harness_stop EXIT

# ---- the program's data: two themes of FISH fish each ----------------------------------
write_theme() {  # write_theme FOLDER NAME : the theme's document with FISH fish of the bundled kinds
    local kinds i k
    kinds=($(ls "$DATA/Widgets"))
    {
        printf '{"info": {"name": "%s", "folder": "%s", "author": "soak", "email": "",' "$2" "$1"
        echo ' "url": "", "ver": "1.0", "description": "soak"}, "wdgs": ['
        for ((i = 0; i < FISH; i++)); do
            k=${kinds[i % ${#kinds[@]}]}
            printf '  {"name": "%s", "folder": "%s", "x": %d, "y": %d, "zoom": 1.0}%s\n' \
                "$k" "$k" $(((i * 397) % 1700)) $((60 + (i * 173) % 900)) \
                "$([ $i -lt $((FISH - 1)) ] && echo ,)"
        done
        echo ' ]}'
    } > "$DATA/Themes/$1/theme.fwkt"
}
theme_name() { sed -n 's/^ThemeName=//p' "$DATA/settings.ini" | tr -d '\r'; }

# ---- the program on screen ---------------------------------------------------------------
APP_PID=
start_app() {
    "$FW_PROGRAM" > "$H_DIR/app.log" 2>&1 &
    APP_PID=$!
    harness_track $APP_PID
    _h_wait 30 sh -c '"$FW_PROBE" stack | grep -q class=Finnwick' || return 1
    HOST_WIN=$("$FW_PROBE" stack | sed -n 's/.* client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p')
}
shown() { xwininfo -id "$HOST_WIN" 2> /dev/null | grep -q "Map State: IsViewable"; }
until_true() {  # until_true SECONDS COMMAND
    local end=$((SECONDS + $1))
    until eval "$2" 2> /dev/null; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}
tray_icon() {  # "X Y" of the middle of the program's icon in the tray
    local w
    for w in $(xdotool search --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$WIDTH" -gt 4 ] && [ "$Y" -ge 900 ]; then
            echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
            return 0
        fi
    done
    return 1
}
menu_up() {  # the tray menu is open
    local w
    for w in $(xdotool search --onlyvisible --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$HEIGHT" -gt 64 ] && [ "$WIDTH" -lt 1000 ] && return 0
    done
    return 1
}
menu_command() {  # menu_command KEY... : opens the tray menu and picks an entry with the keys
    local pos
    pos=$(tray_icon) || return 1
    xdotool mousemove 900 500 sleep 0.2 mousemove $pos sleep 0.3 click 3
    until_true 5 menu_up || return 1
    sleep 0.3
    xdotool key --delay 100 "$@" Return
}
themes_dialog() {  # the Themes dialog's window id, once it is shown
    xdotool search --onlyvisible --name '^Themes$' 2> /dev/null | head -1
}
# Switches to the other theme: its tile (the first two tiles hold the two themes) double-clicked
# in the Themes dialog, which is closed again afterwards.
switch_theme() {
    local before w tile
    before=$(theme_name)
    menu_command Down || return 1  # "Themes", the first entry
    until_true 5 'w=$(themes_dialog); [ -n "$w" ]' || return 1
    sleep 0.5  # the tiles are laid out
    eval "$(xdotool getwindowgeometry --shell "$w")"
    for tile in 0 1; do
        xdotool mousemove $((X + 150 + 250 * tile)) $((Y + 140)) click --repeat 2 --delay 80 1
        until_true 10 '[ "$(theme_name)" != "$before" ]' && break
    done
    sleep 1  # the preview of the theme now shown is written
    xdotool windowactivate --sync "$w" key Escape 2> /dev/null
    until_true 5 '[ -z "$(themes_dialog)" ]'
    [ "$(theme_name)" != "$before" ]
}
hide_show() {
    menu_command Up Up Up || return 1  # "Hide Finnwick", third from the bottom
    until_true 5 '! shown' || return 1
    sleep 2
    menu_command Up Up Up || return 1  # "Show Finnwick"
    until_true 5 shown
}

# ---- what the program holds ------------------------------------------------------------------
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
open_files() { ls "/proc/$APP_PID/fd" | wc -l; }
threads() { ls "/proc/$APP_PID/task" | wc -l; }
# "WINDOWS PIXMAPS GCS PICTURES OTHER TOTAL PIXMAP_KIB": the X resources of the program's
# connection (xrestop names a client by the _NET_WM_PID of its windows); OTHER counts fonts,
# cursors, colormaps, glyph sets, grabs and resources of other kinds
x_resources() {
    xrestop -b -m 1 2> /dev/null | awk -v pid="$APP_PID" '
        /^[0-9]+ - / { mine = ($0 ~ ("PID: *" pid " *\\)")); next }
        !mine { next }
        /^[ \t]*windows *:/ { w += $3 } /^[ \t]*pixmaps *:/ { p += $3 } /^[ \t]*GCs *:/ { g += $3 }
        /^[ \t]*pictures *:/ { r += $3 }
        /^[ \t]*(fonts|glyphsets|colormaps|cursors|unknowns) *:/ { o += $3 }
        /^[ \t]*passive grabs *:/ { o += $4 }
        /^[ \t]*pixmap bytes *:/ { b += $4 }
        END { printf "%d %d %d %d %d %d %d\n", w, p, g, r, o, w + p + g + r + o, b / 1024 }'
}

# ---- the run --------------------------------------------------------------------------------
harness_start 1920x1080x24 picom > /dev/null || exit 1
DATA=$HOME/Documents/Finnwick
mkdir -p "$DATA"
printf '[Root]\nisFirstRun=0\nAutoRun=0\nThemeName=Default\n' > "$DATA/settings.ini"
# a first start installs the bundled themes and fish; then the two themes get their fish
start_app || { cat "$H_DIR/app.log"; exit 1; }
kill -TERM "$APP_PID"
wait "$APP_PID"
write_theme Default "Sunlit Reef"
other=$(ls "$DATA/Themes" | grep -vx Default | head -1)
write_theme "$other" "$other"
start_app || { cat "$H_DIR/app.log"; exit 1; }
sleep 5
echo "finnwick: $FW_PROGRAM; $FISH fish in each of Default and $other; ${MINUTES} min," \
    "a round every $PERIOD s; machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
[ -n "$(x_resources | awk '$6 > 0')" ] ||
    echo "(xrestop does not see the program's connection: X resources read as 0)" >&2

CSV=${FW_SOAK_CSV:-$H_DIR/soak.csv}
echo "seconds,rss_kib,open_files,threads,x_windows,x_pixmaps,x_gcs,x_pictures,x_other,x_total,x_pixmap_kib" > "$CSV"
started=$SECONDS
rounds=0 switch_failed=0 hide_failed=0
while [ $((SECONDS - started)) -lt $((MINUTES * 60)) ]; do
    round_start=$SECONDS
    kill -0 "$APP_PID" 2> /dev/null || { echo "the program ended during the run" >&2; break; }
    switch_theme || switch_failed=$((switch_failed + 1))
    sleep 8
    hide_show || { hide_failed=$((hide_failed + 1)); shown || menu_command Up Up Up; }
    rounds=$((rounds + 1))
    # sampled at the same point of every round, the fish swimming for a while
    sleep $((PERIOD - (SECONDS - round_start) > 2 ? PERIOD - (SECONDS - round_start) : 2))
    read -r xw xp xg xr xo xt xb <<< "$(x_resources)"
    echo "$((SECONDS - started)),$(rss_kib),$(open_files),$(threads),$xw,$xp,$xg,$xr,$xo,$xt,$xb" >> "$CSV"
    echo "  $((SECONDS - started)) s: $(tail -1 "$CSV")" >&2
done
alive=$(kill -0 "$APP_PID" 2> /dev/null && echo yes || echo no)

echo
echo "Soak: $rounds rounds in $(((SECONDS - started) / 60)) min ($FISH fish a theme, a round every" \
    "$PERIOD s); theme switches that failed: $switch_failed; hide/show that failed: $hide_failed;" \
    "program still running: $alive"
awk -F, -v from="$BASELINE_S" '
    NR == 1 { for (i = 2; i <= NF; i++) name[i] = $i; n = NF; next }
    $1 < from { next }
    { k++; for (i = 2; i <= n; i++) { if (k == 1) first[i] = $i; last[i] = $i
          if (k == 1 || $i > max[i]) max[i] = $i
          sx[i] += $1; sy[i] += $i; sxx[i] += $1 * $1; sxy[i] += $1 * $i }
      t0 = (k == 1 ? $1 : t0); t1 = $1 }
    END {
        if (k < 2) { print "too few samples after minute 5"; exit 1 }
        printf "From %d s to %d s (%d samples):\n", t0, t1, k
        printf "  %-14s %10s %10s %10s %10s %14s\n", "", "first", "last", "growth", "max", "slope per hour"
        for (i = 2; i <= n; i++) {
            d = k * sxx[i] - sx[i] * sx[i]
            slope = d > 0 ? (k * sxy[i] - sx[i] * sy[i]) / d * 3600 : 0
            printf "  %-14s %10d %10d %+10d %10d %+14.1f\n", name[i], first[i], last[i], last[i] - first[i], max[i], slope
        }
    }' "$CSV"
rss_growth=$(awk -F, -v from="$BASELINE_S" 'NR > 1 && $1 >= from { if (!f) { f = $2; s = 1 } l = $2 } END { print l - f }' "$CSV")
others=$(awk -F, -v from="$BASELINE_S" 'NR > 1 && $1 >= from { if (!s) { for (i = 3; i <= NF; i++) f[i] = $i; s = 1 }
    for (i = 3; i <= NF; i++) l[i] = $i } END { g = 0; for (i in f) if (l[i] > f[i]) g++; print g }' "$CSV")
echo "Resident memory growth: $rss_growth KiB (target under 1024); counts that grew: $others (target 0)"
[ "$alive" = yes ] && [ "$rss_growth" -lt 1024 ] && [ "$others" = 0 ]
