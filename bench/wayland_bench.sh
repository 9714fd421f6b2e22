#!/bin/bash
# What the aquarium costs on a Wayland desktop: CPU (% of one core) of the program and of the
# compositor (sway with software rendering and XWayland, tests/e2e/wayland_harness.sh,
# 1920x1080) for 20 fish with the icons shown (the theme's wallpaper drawn by sway's background
# client) and with the icons covered (the program paints the wallpaper), against the bare
# desktop; medians of three windows of FW_BENCH_WINDOW (20) seconds, the program's wake-ups a
# second while shown and its resident memory (the surfaces' shared buffers included).
# Set beside bench/desktop_bench.sh's rows of the same fish on X11.
#   bench/wayland_bench.sh [FINNWICK [PROBE]]
# Defaults: build/finnwick and build/tests/e2e/wayland_probe. Packages: FINNWICK_WAYLAND_PACKAGES.
root=$(cd "$(dirname "$0")/.." && pwd)
FW_PROGRAM=$(readlink -f "${1:-${FW_PROGRAM:-$root/build/finnwick}}")
export FW_WL_PROBE=$(readlink -f "${2:-${FW_WL_PROBE:-$root/build/tests/e2e/wayland_probe}}")
WINDOW_S=${FW_BENCH_WINDOW:-20}
RUNS=3
for f in "$FW_PROGRAM" "$FW_WL_PROBE"; do
    [ -x "$f" ] || { echo "not found: $f" >&2; exit 2; }
done
. "$root/tests/e2e/wayland_harness.sh"
trap wl_harness_stop EXIT

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
percent() { awk -v d="$1" -v t="$TICKS" -v s="$WINDOW_S" 'BEGIN {printf "%.2f", 100 * d / t / s}'; }
# every thread's voluntary context switches, summed
switches() { cat /proc/"$1"/task/*/status 2> /dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'; }

RESULTS=()
measure() {  # measure LABEL PID : three windows of WINDOW_S seconds; one row of the table
    local label=$1 pid=$2 app=() comp=() wake=() rss=() i a0 c0 w0
    for ((i = 0; i < RUNS; i++)); do
        a0=$([ -n "$pid" ] && cpu_ticks "$pid" || echo 0)
        w0=$([ -n "$pid" ] && switches "$pid" || echo 0)
        c0=$(cpu_ticks "$SWAY_PID")
        sleep "$WINDOW_S"
        if [ -n "$pid" ]; then
            app+=("$(percent $(($(cpu_ticks "$pid") - a0)))")
            wake+=("$(awk -v d=$(($(switches "$pid") - w0)) -v s="$WINDOW_S" 'BEGIN {printf "%.0f", d / s}')")
            rss+=("$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")")
        fi
        comp+=("$(percent $(($(cpu_ticks "$SWAY_PID") - c0)))")
    done
    local row
    row=$(printf '%-32s %8s %8s %8s %9s' "$label" \
        "$([ -n "$pid" ] && echo "${app[*]}" | median || echo -)" "$(echo "${comp[*]}" | median)" \
        "$([ -n "$pid" ] && echo "${wake[*]}" | median || echo -)" \
        "$([ -n "$pid" ] && awk -v k="$(echo "${rss[*]}" | median)" 'BEGIN {printf "%.1f", k / 1024}' || echo -)")
    RESULTS+=("$row")
    echo "$row   (windows: program ${app[*]:-} | sway ${comp[*]})" >&2
}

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
run_with() {  # run_with LABEL [KEY=VALUE...] : 20 fish with these settings, measured
    local label=$1
    shift
    { echo "[Root]"; echo "isFirstRun=0"; echo "AutoRun=0"; echo "ThemeName=Default"
      for kv in "$@"; do echo "$kv"; done; } > "$DATA/settings.ini"
    write_theme 20
    "$FW_PROGRAM" > "$WL_DIR/app.log" 2>&1 &
    local pid=$!
    wl_harness_track $pid
    sleep 5  # theme loaded, wallpaper set
    measure "$label" $pid
    kill -TERM $pid
    wait $pid 2> /dev/null
}

# with XWayland, as most sessions have it: the toolkit's windows then go through it (see README)
FW_WL_XWAYLAND=1 wl_harness_start 1920x1080 || exit 1
SWAY_PID=$(cat "$WL_DIR/sway.pid")
# the program's first start installs the bundled theme and fish
DATA=$HOME/Documents/Finnwick
mkdir -p "$DATA"
THEME=$DATA/Themes/Default/theme.fwkt
"$FW_PROGRAM" > "$WL_DIR/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do [ -f "$THEME" ] && break; sleep 0.1; done
sleep 2
kill -TERM $first
wait $first 2> /dev/null
chmod -R a+rX "$HOME"  # sway's background client (run as nobody under root) reads wall.jpg

measure "desktop, no program" ""
run_with "finnwick, 20 fish"
run_with "finnwick, 20 fish, icons covered" IsDisplayDesktopIcons=0

echo
echo "Wayland (sway $(sway --version | awk '{print $3}'), software rendering, 1920x1080:" \
    "CPU % of one core, medians of $RUNS x ${WINDOW_S} s"
printf '%-32s %8s %8s %8s %9s\n' "" "program" "sway" "wakes/s" "RSS MiB"
printf '%s\n' "${RESULTS[@]}"
