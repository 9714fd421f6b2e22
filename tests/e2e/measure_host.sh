#!/bin/bash
# Resource use of the probe's host window on the virtual desktop (prints figures, no test).
# usage: measure_host.sh [SECONDS] [picom|xcompmgr|none] [idle|move]
#   idle: one still fish; move: the fish swims a pixel every 10 ms (shapes follow it).
# FW_PROBE names the x11_layer_probe program.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness.sh"
trap harness_stop EXIT
seconds=${1:-20} comp=${2:-picom} mode=${3:-idle}
harness_start 1920x1080x24 "$comp" > /dev/null || exit 1
convert -size 1920x1080 gradient:'#204080-#60a0e0' "$H_DIR/wall.png"
"$FW_PROBE" wallpaper "$H_DIR/wall.png" 10
args=(host shown --fish 400,300,120,80 --wall "$H_DIR/wall.png")
[ "$mode" = move ] && args+=(--move)
"$FW_PROBE" "${args[@]}" > "$H_DIR/host.out" 2>&1 &
pid=$!
harness_track $pid
_h_wait 10 grep -q READY "$H_DIR/host.out" || exit 1
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
declare -A who=([probe]=$pid [Xvfb]=$(head -1 "$H_DIR/pids") [pcmanfm]=$(cat "$H_DIR/desktop.pid"))
[ -f "$H_DIR/compositor.pid" ] && who[compositor]=$(cat "$H_DIR/compositor.pid")
declare -A before
for name in "${!who[@]}"; do before[$name]=$(ticks ${who[$name]}); done
s0=$(switches $pid)
sleep "$seconds"
hz=$(getconf CLK_TCK)
echo "$comp, $mode, ${seconds} s:"
for name in probe Xvfb compositor pcmanfm; do
    [ -n "${who[$name]}" ] || continue
    echo "  $name CPU: $(awk "BEGIN {printf \"%.2f\", 100 * ($(ticks ${who[$name]}) - ${before[$name]}) / $hz / $seconds}") % of a core"
done
echo "  probe wake-ups: $(awk "BEGIN {printf \"%.1f\", ($(switches $pid) - $s0) / $seconds}") per second"
echo "  probe RSS: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$pid/status")"
