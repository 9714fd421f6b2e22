#!/usr/bin/env bash
# The desktop tests on a busy machine: runs the whole desktop test set RUNS times in a row (5
# by default) while the program is compiled over and over in a build folder of its own, two
# compiles at a time, so that both cores of a two-core machine are loaded. Needs a build in
# build/ (./scripts/test makes one). Prints a line per run and keeps each run's output in
# build/busy-machine/run-N.log; exits non-zero when any run failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
out=$root/build/busy-machine
load_dir=$out/load-build
mkdir -p "$out"

compile_forever() {
    while :; do
        rm -rf "$load_dir"
        cmake -S "$root" -B "$load_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null 2>&1
        ninja -C "$load_dir" -j2 > /dev/null 2>&1
    done
}
setsid bash -c "$(declare -p root load_dir); $(declare -f compile_forever); compile_forever" &
load=$!
stop_load() {
    kill -- -"$load" 2> /dev/null
    wait "$load" 2> /dev/null
    rm -rf "$load_dir"
}
trap stop_load EXIT
sleep 20  # the compiles under way

status=0
for ((i = 1; i <= runs; i++)); do
    ctest --test-dir "$root/build" -L e2e -j2 --output-on-failure > "$out/run-$i.log" 2>&1
    rc=$?
    [ $rc = 0 ] || status=1
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(e2e_[a-z0-9_-]*\) .*/\1/p' "$out/run-$i.log" | tr '\n' ' ')
    echo "run $i: $([ $rc = 0 ] && echo passed || echo "failed: $failed") (load $(cut -d' ' -f1-3 /proc/loadavg))"
done
exit $status
