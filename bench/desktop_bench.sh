#!/bin/bash
# What the aquarium costs on a desktop, against `xfishtank -f 20` in the same run: CPU (% of one
# core) of the program, the X server and the compositor, on a virtual 1920x1080 desktop with
# picom and pcmanfm's desktop icons (tests/e2e/harness.sh); medians of three windows of
# FW_BENCH_WINDOW (20) seconds. Rows: the idle desktop; 20 and 100 fish with the icons shown;
# 20 fish under a maximized window, with the screen saver on, on battery (a UPower stand-in);
# 20 fish with the icons covered; 20 fish with no compositor; xfishtank with the root window
# visible (pcmanfm stopped, or xfishtank would draw under its window for nothing); xfishtank and
# 20 fish again under xfwm4's own compositor instead of openbox and picom. Then the
# pixels a second that 20 fish and xfishtank have drawn (and the CPU per million of them), the
# program's wake-ups a second (voluntary context switches of all its threads) while shown and
# while hidden, its resident memory, how late the animation clock woke with 500 fish (p50/p99
# of each wake-up's delay past the time it was armed for, and timer firings a second), and the
# time from start to the first fish on screen (median of three warm starts). xfishtank's windows
# are three times as long as the others'.
# FINNWICK_TOOLKIT_PAINT=1 in the environment makes the program paint through Qt's backing
# store instead of its shared buffer (for a comparison in one build).
#   bench/desktop_bench.sh [FINNWICK [PROBE]]
# Defaults: build/finnwick and build/tests/e2e/x11_layer_probe. Packages: those of
# tests/e2e/packages.txt and xfishtank.
root=$(cd "$(dirname "$0")/.." && pwd)
FW_PROGRAM=$(readlink -f "${1:-${FW_PROGRAM:-$root/build/finnwick}}")
export FW_PROBE=$(readlink -f "${2:-${FW_PROBE:-$root/build/tests/e2e/x11_layer_probe}}")
WINDOW_S=${FW_BENCH_WINDOW:-20}
RUNS=3
XFISHTANK=$(command -v xfishtank || echo /usr/games/xfishtank)
for f in "$FW_PROGRAM" "$FW_PROBE"; do
    [ -x "$f" ] || { echo "not found: $f" >&2; exit 2; }
done
[ -x "$XFISHTANK" ] || { echo "xfishtank is not installed (Debian package xfishtank)" >&2; exit 2; }
. "$root/tests/e2e/harness.sh"
trap harness_stop EXIT

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2> /dev/null || echo 0; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
percent() { awk -v d="$1" -v t="$TICKS" -v s="$WINDOW_S" 'BEGIN {printf "%.2f", 100 * d / t / s}'; }

# drawn WINDOW|root : pixels a second drawn into the window, over 10 s
drawn() { [ -n "$1" ] && "$FW_PROBE" damage "$1" 10 | sed -n 's/.*per_second=//p'; }

RESULTS=()
# measure LABEL PID : three windows of WINDOW_S seconds; one row of the table
measure() {
    local label=$1 pid=$2 xs=$XSERVER comp=$COMPOSITOR
    local app=() x=() c=() rss=() i a0 x0 c0
    for ((i = 0; i < RUNS; i++)); do
        a0=$([ -n "$pid" ] && cpu_ticks "$pid" || echo 0)
        x0=$(cpu_ticks "$xs")
        c0=$(cpu_ticks "$comp")
        sleep "$WINDOW_S"
        if [ -n "$pid" ]; then
            app+=("$(percent $(($(cpu_ticks "$pid") - a0)))")
            rss+=("$(rss_kib "$pid")")
        fi
        x+=("$(percent $(($(cpu_ticks "$xs") - x0)))")
        [ -n "$comp" ] && c+=("$(percent $(($(cpu_ticks "$comp") - c0)))")
    done
    local row
    row=$(printf '%-34s %8s %8s %8s %9s' "$label" \
        "$([ -n "$pid" ] && echo "${app[*]}" | median || echo -)" \
        "$(echo "${x[*]}" | median)" "$([ -n "$comp" ] && echo "${c[*]}" | median || echo -)" \
        "$([ -n "$pid" ] && awk -v k="$(echo "${rss[*]}" | median)" 'BEGIN {printf "%.1f", k / 1024}' || echo -)")
    RESULTS+=("$row")
    echo "$row   (windows: program ${app[*]:-} | X ${x[*]} | compositor ${c[*]})" >&2
}

DATA= THEME=
write_theme() {  # write_theme N : the Default theme's document with N fish of the bundled kinds
    local n=$1 kinds i k x y
    kinds=($(ls "$DATA/Widgets"))
    {
        echo '{"info": {"name": "Sunlit Reef", "folder": "Default", "author": "Finnwick",'
        echo '  "email": "", "url": "", "ver": "1.0", "description": "benchmark"},'
        echo ' "wdgs": ['
        for ((i = 0; i < n; i++)); do
            k=${kinds[i % ${#kinds[@]}]}
            x=$(((i * 397) % 1700))
            y=$((60 + (i * 173) % 900))
            printf '  {"name": "%s", "folder": "%s", "x": %d, "y": %d, "zoom": 1.0}%s\n' \
                "$k" "$k" $x $y "$([ $i -lt $((n - 1)) ] && echo ,)"
        done
        echo ' ]}'
    } > "$THEME"
}
write_settings() {  # write_settings [KEY=VALUE...]
    { echo "[Root]"; echo "isFirstRun=0"; echo "AutoRun=0"; echo "ThemeName=Default"
      for kv in "$@"; do echo "$kv"; done; } > "$DATA/settings.ini"
}
APP_PID=
start_app() {
    "$FW_PROGRAM" > "$H_DIR/app.log" 2>&1 &
    APP_PID=$!
    harness_track $APP_PID
    _h_wait 20 sh -c '"$FW_PROBE" stack | grep -q class=Finnwick' || return 1
    sleep 3  # theme loaded, wallpaper set, catalogues built
}
stop_app() {
    kill -TERM "$APP_PID" 2> /dev/null
    wait "$APP_PID" 2> /dev/null
    APP_PID=
}
hide_by_tray() {  # Hide Finnwick from the tray menu (third entry from the bottom)
    local w pos=
    for w in $(xdotool search --class finnwick 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$WIDTH" -gt 4 ] &&
            pos="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
    done
    [ -n "$pos" ] || return 1
    xdotool mousemove 900 500 sleep 0.2 mousemove $pos sleep 0.3 click 3 sleep 0.8 \
        key --delay 100 Up Up Up sleep 0.3 key Return
    sleep 1
    ! "$FW_PROBE" stack | grep -q class=Finnwick
}
ctxt_switches() {  # "TID COUNT" for each thread: voluntary context switches
    local t
    for t in /proc/$1/task/*; do
        echo "${t##*/} $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$t/status" 2> /dev/null)"
    done
}
wakeups() {  # wakeups LABEL : per second over 10 s, the main thread and all threads (a thread
    # that ended meanwhile is not counted; one that started counts from 0)
    ctxt_switches "$APP_PID" > "$H_DIR/ctx0"
    sleep 10
    ctxt_switches "$APP_PID" > "$H_DIR/ctx1"
    awk -v main="$APP_PID" -v label="$1" 'NR == FNR {before[$1] = $2; next}
        {d = $2 - before[$1]; all += d; n++; if ($1 == main) m = d}
        END {printf "%-34s main thread %6.1f/s   all %d threads %6.1f/s\n", label, m / 10, n, all / 10}' \
        "$H_DIR/ctx0" "$H_DIR/ctx1"
}

harness_start 1920x1080x24 picom > /dev/null || exit 1
XSERVER=$(head -n 1 "$H_DIR/pids")
COMPOSITOR=$(cat "$H_DIR/compositor.pid")
mkdir -p "$HOME/Documents/Finnwick"
DATA=$HOME/Documents/Finnwick
THEME=$DATA/Themes/Default/theme.fwkt
write_settings
echo "finnwick: $FW_PROGRAM; xfishtank: $XFISHTANK ($(dpkg-query -W -f '${Version}' xfishtank 2> /dev/null))" >&2
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2

measure "idle desktop (no aquarium)" ""

# a first start installs the bundled themes and fish; the document is then replaced
start_app || exit 1
stop_app
write_theme 20
start_app || exit 1
measure "finnwick, 20 fish" $APP_PID
RSS_20=$(awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$APP_PID/status")
DRAWN_20=$(drawn "$("$FW_PROBE" stack | sed -n 's/.*client=\(0x[0-9a-f]*\) class=Finnwick.*/\1/p' | head -n 1)")
WAKE_VISIBLE=$(wakeups "finnwick, 20 fish, shown")
hide_by_tray || echo "could not hide the aquarium" >&2
WAKE_HIDDEN=$(wakeups "finnwick, 20 fish, hidden")
stop_app

# nothing of it to be seen: under a maximized window, then with the screen saver on
start_app || exit 1
"$FW_PROBE" normal > "$H_DIR/normal.out" 2>&1 &
NORMAL_PID=$!
harness_track $NORMAL_PID
_h_wait 10 grep -q "^NORMAL win=" "$H_DIR/normal.out" || exit 1
sleep 0.5
wmctrl -i -r "$(sed -n 's/^NORMAL win=\(0x[0-9a-f]*\).*/\1/p' "$H_DIR/normal.out")" \
    -b add,maximized_vert,maximized_horz
sleep 2
measure "finnwick, 20 fish, covered" $APP_PID
WAKE_COVERED=$(wakeups "finnwick, 20 fish, covered")
kill $NORMAL_PID
sleep 1
xset s activate
sleep 2
measure "finnwick, 20 fish, screen saver on" $APP_PID
WAKE_LOCKED=$(wakeups "finnwick, 20 fish, screen saver on")
xset s reset
stop_app

# on battery: a stand-in for UPower on a system bus of the bench's own
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$H_DIR/sysbus.txt" || exit 1
harness_track "$(sed -n 2p "$H_DIR/sysbus.txt")"
touch "$H_DIR/on-battery"
DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p "$H_DIR/sysbus.txt") "$FW_PROBE" upower "$H_DIR/on-battery" \
    > "$H_DIR/upower.out" 2>&1 &
harness_track $!
_h_wait 10 grep -q "UPOWER ready" "$H_DIR/upower.out" || exit 1
DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p "$H_DIR/sysbus.txt") start_app || exit 1
measure "finnwick, 20 fish, on battery" $APP_PID
WAKE_BATTERY=$(wakeups "finnwick, 20 fish, on battery")
stop_app

write_theme 100
start_app || exit 1
measure "finnwick, 100 fish" $APP_PID
stop_app

write_theme 20
write_settings IsDisplayDesktopIcons=0
start_app || exit 1
measure "finnwick, 20 fish, icons covered" $APP_PID
stop_app
write_settings

kill "$COMPOSITOR"
_h_wait 10 sh -c '! "$FW_PROBE" compositing'
COMPOSITOR=
start_app || exit 1
measure "finnwick, 20 fish, no compositor" $APP_PID
stop_app
_h_bg compositor picom --backend xrender
_h_wait 15 "$FW_PROBE" compositing
COMPOSITOR=$(cat "$H_DIR/compositor.pid")

# the clock's pace with 500 fish
write_theme 500
started=$(date +%s%N)
FINNWICK_CLOCK_STATS=$H_DIR/clock.txt start_app || exit 1
sleep "$WINDOW_S"
stop_app
LIFETIME_S=$(awk -v ns=$(($(date +%s%N) - started)) 'BEGIN {print ns / 1e9}')
read -r _ wakes _ steps _ firings _ late50 _ late99 < "$H_DIR/clock.txt"

# start to the first fish on screen (the first fish is placed at 0,60; Angelfish 128x196): from
# the launch, with the probe watching already, and nothing else started meanwhile
FIRST=()
for ((i = 0; i < RUNS; i++)); do
    write_theme 20  # each start from the same places (an exit saves where the fish swam)
    "$FW_PROBE" waitchange 0,60,128,196 20000 > "$H_DIR/first.txt" &
    probe=$!
    _h_wait 10 grep -q '^ready' "$H_DIR/first.txt" || exit 1
    launched=$(date +%s%3N)
    "$FW_PROGRAM" > "$H_DIR/app.log" 2>&1 &
    APP_PID=$!
    harness_track $APP_PID
    wait $probe
    seen=$(tail -n 1 "$H_DIR/first.txt")
    case $seen in
        *[!0-9]* | '') FIRST+=(timeout) ;;
        *) FIRST+=("$((seen - launched))") ;;
    esac
    sleep 3  # the start's work done before the exit
    stop_app
done

kill "$(cat "$H_DIR/desktop.pid")"
sleep 1
"$XFISHTANK" -f 20 > "$H_DIR/xfishtank.log" 2>&1 &
XFT_PID=$!
harness_track $XFT_PID
sleep 3
# (xfishtank's whole cost is some 15 ticks of the clock in a 20-s window, so that one tick more
# or less moves every ratio below by several percent: its windows are three times as long)
WINDOW_S=$((3 * WINDOW_S)) measure "xfishtank -f 20" $XFT_PID
DRAWN_XFT=$(drawn root)

# The same two under xfwm4, a window manager that composites itself (one process for both),
# in place of openbox and picom: compositors differ in what a repaint costs the X server.
if command -v xfwm4 > /dev/null; then
    kill "$COMPOSITOR"
    _h_wait 10 sh -c '! "$FW_PROBE" compositing'
    _h_bg wm2 xfwm4 --replace --compositor=on
    _h_wait 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && "$FW_PROBE" compositing' ||
        exit 1
    COMPOSITOR=$(cat "$H_DIR/wm2.pid")
    sleep 3
    WINDOW_S=$((3 * WINDOW_S)) measure "xfishtank -f 20, xfwm4" $XFT_PID
    kill $XFT_PID 2> /dev/null
    _h_bg desktop pcmanfm --desktop
    _h_wait 20 harness_has_desktop_manager || exit 1
    sleep 1
    start_app || exit 1
    measure "finnwick, 20 fish, xfwm4" $APP_PID
    stop_app
fi
kill $XFT_PID 2> /dev/null

echo
printf '%-34s %8s %8s %8s %9s %8s\n' "1920x1080, ${WINDOW_S} s x $RUNS" "program" "X" "compos." "RSS MiB" "total"
total() { awk '{t = 0; for (i = NF - 3; i < NF; i++) t += ($i == "-" ? 0 : $i); print t}' <<< "$1"; }
for row in "${RESULTS[@]}"; do printf '%s %8.2f\n' "$row" "$(total "$row")"; done
row_total() { total "$(printf '%s\n' "${RESULTS[@]}" | grep -F "$1" | head -1)"; }
XFT_TOTAL=$(row_total "xfishtank -f 20 ")
echo
echo "Program + X server + compositor, as a multiple of xfishtank -f 20's ($XFT_TOTAL % of a core):"
for label in "finnwick, 20 fish " "finnwick, 100 fish" "finnwick, 20 fish, icons covered" \
    "finnwick, 20 fish, no compositor" "finnwick, 20 fish, covered" \
    "finnwick, 20 fish, screen saver on" "finnwick, 20 fish, on battery"; do
    t=$(row_total "$label")
    printf '  %-34s x%s\n' "$label" "$(awk -v a="$t" -v b="$XFT_TOTAL" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')"
done
if printf '%s\n' "${RESULTS[@]}" | grep -qF "xfwm4"; then
    printf '  %-34s x%s (of xfishtank -f 20 under xfwm4: %s %% of a core)\n' "finnwick, 20 fish, xfwm4" \
        "$(awk -v a="$(row_total "finnwick, 20 fish, xfwm4")" -v b="$(row_total "xfishtank -f 20, xfwm4")" \
            'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')" "$(row_total "xfishtank -f 20, xfwm4")"
fi
t20=$(row_total "finnwick, 20 fish ")
# (xfishtank's figure is the whole screen about five times a second: at each step it has the
# server repaint the root window from its background, plain copies, no blending)
echo "Pixels drawn a second (the X server's damage reports):" \
    "finnwick, 20 fish ${DRAWN_20:--}, xfishtank -f 20 ${DRAWN_XFT:--};" \
    "% of a core per million a second: finnwick" \
    "$(awk -v t="$t20" -v p="$DRAWN_20" 'BEGIN {if (p > 0) printf "%.2f", t / p * 1e6; else print "-"}')," \
    "xfishtank $(awk -v t="$XFT_TOTAL" -v p="$DRAWN_XFT" 'BEGIN {if (p > 0) printf "%.2f", t / p * 1e6; else print "-"}')"
echo
echo "Wake-ups (voluntary context switches):"
echo "$WAKE_VISIBLE"
echo "$WAKE_HIDDEN"
echo "$WAKE_COVERED"
echo "$WAKE_LOCKED"
echo "$WAKE_BATTERY"
echo "Resident memory with 20 fish: $RSS_20 MiB"
echo "Clock with 500 fish, over the program's ${LIFETIME_S} s (loading included):" \
    "$(awk -v w="$wakes" -v s="$LIFETIME_S" 'BEGIN {printf "%.1f", w / s}') wake-ups/s," \
    "$(awk -v f="$firings" -v s="$LIFETIME_S" 'BEGIN {printf "%.0f", f / s}') timer firings/s," \
    "wake-up lateness p50 ${late50} ms, p99 ${late99} ms"
echo "First fish on screen after start: $(printf '%s\n' "${FIRST[@]}" | median) ms (runs: ${FIRST[*]})"
