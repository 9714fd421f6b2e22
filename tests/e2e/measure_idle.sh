#!/bin/bash
# Resource use of the probe's host window sitting idle on the virtual desktop (no test:
# prints figures). usage: measure_idle.sh [SECONDS] [picom|none]
# FW_PROBE names the x11_layer_probe program.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness.sh"
trap harness_stop EXIT
seconds=${1:-20}
harness_start 1280x800x24 "${2:-picom}" > /dev/null || exit 1
"$FW_PROBE" host shown --fish 400,300,120,80 > "$H_DIR/host.out" 2>&1 &
pid=$!
harness_track $pid
_h_wait 10 grep -q READY "$H_DIR/host.out" || exit 1
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
xvfb=$(head -1 "$H_DIR/pids")
c0=$(ticks $pid); x0=$(ticks $xvfb); s0=$(switches $pid)
sleep "$seconds"
c1=$(ticks $pid); x1=$(ticks $xvfb); s1=$(switches $pid)
hz=$(getconf CLK_TCK)
echo "probe CPU: $(awk "BEGIN {printf \"%.2f\", 100 * ($c1 - $c0) / $hz / $seconds}") % of a core"
echo "X server CPU: $(awk "BEGIN {printf \"%.2f\", 100 * ($x1 - $x0) / $hz / $seconds}") % of a core"
echo "probe wake-ups: $(awk "BEGIN {printf \"%.1f\", ($s1 - $s0) / $seconds}") per second"
echo "probe RSS: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$pid/status")"
