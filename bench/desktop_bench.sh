#!/bin/bash
# What the aquarium costs on a desktop: CPU (% of one core) of the program, the X server and the
# compositor, and the program's resident memory, on a virtual 1920x1080 desktop with picom
# (tests/e2e/harness.sh). Medians of three 20 s windows, for the Default theme's wallpaper with
# 20 and with 100 fish of the bundled kinds, for `xfishtank -f 20` in the same run, for an idle
# desktop, and with IsHighPerformanceMode on (no memory trimming). xfishtank moves its fish 5
# times a second on the root background, under the desktop manager's window. Then wake-ups of
# the program while it is hidden (voluntary context switches over 10 s).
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
        c+=("$(percent $(($(cpu_ticks "$comp") - c0)))")
    done
    local row
    row=$(printf '%-34s %8s %8s %8s %9s' "$label" \
        "$([ -n "$pid" ] && echo "${app[*]}" | median || echo -)" \
        "$(echo "${x[*]}" | median)" "$(echo "${c[*]}" | median)" \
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
switches() {  # voluntary context switches: main thread, and all threads
    local p=$1 t sum=0
    for t in /proc/$p/task/*/status; do
        sum=$((sum + $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$t" 2> /dev/null || echo 0)))
    done
    echo "$(awk '/^voluntary_ctxt_switches:/ {print $2}' "/proc/$p/status") $sum"
}
wakeups() {  # wakeups LABEL : per second over 10 s

    read -r a0 s0 <<< "$(switches "$APP_PID")"
    sleep 10
    read -r a1 s1 <<< "$(switches "$APP_PID")"
    printf '%-34s main thread %6.1f/s   all %d threads %6.1f/s\n' "$1" \
        "$(awk -v d=$((a1 - a0)) 'BEGIN {print d / 10}')" "$(ls /proc/$APP_PID/task | wc -l)" \
        "$(awk -v d=$((s1 - s0)) 'BEGIN {print d / 10}')"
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
WAKE_VISIBLE=$(wakeups "finnwick, 20 fish, shown")
hide_by_tray || echo "could not hide the aquarium" >&2
WAKE_HIDDEN=$(wakeups "finnwick, 20 fish, hidden")
stop_app

write_theme 100
start_app || exit 1
measure "finnwick, 100 fish" $APP_PID
stop_app

write_theme 20
write_settings IsHighPerformanceMode=1
start_app || exit 1
measure "finnwick, 20 fish, high performance" $APP_PID
stop_app
write_settings

"$XFISHTANK" -f 20 > "$H_DIR/xfishtank.log" 2>&1 &
XFT_PID=$!
harness_track $XFT_PID
sleep 3
measure "xfishtank -f 20" $XFT_PID
kill $XFT_PID 2> /dev/null

echo
printf '%-34s %8s %8s %8s %9s\n' "1920x1080, picom, ${WINDOW_S} s x $RUNS" "program" "X" "picom" "RSS MiB"
printf '%s\n' "${RESULTS[@]}"
ratio() {  # ratio ROW-A ROW-B COLUMN
    awk -v a="$(printf '%s\n' "${RESULTS[@]}" | grep -F "$1" | head -1 | awk -v c="$3" '{print $(NF - 4 + c)}')" \
        -v b="$(printf '%s\n' "${RESULTS[@]}" | grep -F "$2" | head -1 | awk -v c="$3" '{print $(NF - 4 + c)}')" \
        'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'
}
echo
echo "finnwick 20 fish / xfishtank -f 20: program CPU x$(ratio "finnwick, 20 fish " "xfishtank" 1)," \
    "X server CPU x$(ratio "finnwick, 20 fish " "xfishtank" 2), RSS x$(ratio "finnwick, 20 fish " "xfishtank" 4)"
echo
echo "Wake-ups (voluntary context switches):"
echo "$WAKE_VISIBLE"
echo "$WAKE_HIDDEN"
