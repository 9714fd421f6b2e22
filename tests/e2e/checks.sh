# What the end-to-end scenarios check with, shared by the X11, Wayland and GNOME tests. Source
# it, and define `shot [FILE]` (a screenshot into FILE, by default $(check_dir)/shot.png) for
# `eventually`. Scratch files go into the running desktop's folder: CHECK_DIR when set, else
# harness.sh's H_DIR or wayland_harness.sh's WL_DIR.

pass=0
fail=0
check() {  # check NAME COMMAND : counted and printed
    if eval "$2"; then
        pass=$((pass + 1)); echo "ok   - $1"
    else
        fail=$((fail + 1)); echo "FAIL - $1"
    fi
}
check_dir() { echo "${CHECK_DIR:-${H_DIR:-${WL_DIR:-/tmp}}}"; }
until_true() {  # until_true SECONDS COMMAND : poll (no check counted)
    local end=$((SECONDS + $1))
    until eval "$2" 2> /dev/null; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
eventually() {  # eventually NAME COMMAND : a screenshot check given up to 8 s to come true
    local end=$((SECONDS + 8))
    until shot && eval "$2" 2> /dev/null; do
        [ $SECONDS -ge $end ] && break
        sleep 0.3
    done
    check "$1" "$2"
}
at_most() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a <= b)}'; }  # at_most A B : A <= B

# ---- pictures -----------------------------------------------------------------------------
average() {  # average IMAGE WxH+X+Y -> "r,g,b" of that region
    convert "$1" -crop "$2" +repage -scale '1x1!' \
        -format "%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]" info:
}
near() {  # near "r,g,b" "r,g,b" [TOLERANCE]: equal within TOLERANCE (12) per channel
    local IFS=, tol=${3:-12} a1 a2 a3 b1 b2 b3 d
    read -r a1 a2 a3 <<< "$1"
    read -r b1 b2 b3 <<< "$2"
    for d in $((a1 - b1)) $((a2 - b2)) $((a3 - b3)); do
        [ ${d#-} -le $tol ] || { echo "  (colour $1, expected $2)" >&2; return 1; }
    done
}
differing() {  # differing A B [GEOMETRY]: number of pixels that differ (within 3%)
    local a=$1 b=$2 dir
    dir=$(check_dir)
    if [ -n "${3:-}" ]; then
        convert "$1" -crop "$3" +repage "$dir/da.png"
        convert "$2" -crop "$3" +repage "$dir/db.png"
        a=$dir/da.png b=$dir/db.png
    fi
    compare -metric AE -fuzz 3% "$a" "$b" null: 2>&1 | cut -d' ' -f1
}
colour_count() {  # colour_count IMAGE GEOMETRY r,g,b : pixels of that colour (within 8 %)
    # (the others go black first: white pixels of the picture must not count)
    convert "$1" -crop "$2" +repage -fuzz 8% -fill black +opaque "rgb($3)" \
        -fill white -opaque "rgb($3)" -format '%[fx:round(mean*w*h)]\n' info: |
        awk '{printf "%.0f\n", $1}'  # (a million is printed as 1e+06)
}

# ---- the program --------------------------------------------------------------------------
wakeups() {  # wakeups SECONDS : APP_PID's wake-ups a second (voluntary context switches of
    # all its threads; a thread that ended meanwhile is not counted)
    local t dir
    dir=$(check_dir)
    for t in /proc/$APP_PID/task/*; do
        echo "${t##*/} $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$t/status" 2> /dev/null)"
    done > "$dir/ctx0"
    sleep "$1"
    for t in /proc/$APP_PID/task/*; do
        echo "${t##*/} $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$t/status" 2> /dev/null)"
    done > "$dir/ctx1"
    awk -v s="$1" 'NR == FNR {b[$1] = $2; next} ($1 in b) {d += $2 - b[$1]} END {printf "%.1f", d / s}' \
        "$dir/ctx0" "$dir/ctx1"
}
exited() { ! kill -0 "$1" 2> /dev/null || [ "$(awk '{print $3}' "/proc/$1/stat" 2> /dev/null)" = Z ]; }
json_ok() { python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding="utf-8-sig"))' "$1"; }
fish_places() {  # "x,y x,y ..." of the fish in the theme document
    python3 -c 'import json,sys
d = json.load(open(sys.argv[1], encoding="utf-8-sig"))
print(" ".join("%d,%d" % (w["x"], w["y"]) for w in d["wdgs"]))' "$1"
}
