#!/bin/bash
# Screenshots for judging the bundled art: every bundled theme with its fish at 1920x1080
# (one frame, composed offscreen by artgen), and for comparison the classic X fish toy
# xfishtank with 20 fish under Xvfb at the same size, swimming over the Default wallpaper.
# With --app instead: the program itself on a virtual desktop at 1280x720 (tests/e2e/harness.sh),
# the aquarium alone and with its Themes, Add Fish and Options dialogs, as the AppStream data
# shows them (copied into packaging/screenshots/ by hand).
#
#   tools/screenshot-themes.sh [buildDir] [outDir]      (defaults: build, <buildDir>/screens)
#   tools/screenshot-themes.sh --app [buildDir] [outDir]
set -euo pipefail

app=0
if [ "${1:-}" = --app ]; then
    app=1
    shift
fi
build=${1:-build}
out=${2:-$build/screens}
artgen="$build/tools/artgen/artgen"
bundled="$build/bundled"
mkdir -p "$out"
export PATH="$PATH:/usr/games"

if [ ! -x "$artgen" ] || [ ! -d "$bundled/Themes" ]; then
    echo "build the project first (cmake --build $build)" >&2
    exit 1
fi

# The program on a virtual desktop in a private home (the bundled themes and fish are copied in
# at its first start); the dialogs are opened from the tray menu with the keyboard, counted
# from its bottom entry (Exit 1, Reload 2, Hide 3, Options 4, Manage Fishes 5, Add Fish 6,
# Download 7, Themes 8).
app_shots() {
    local root tray
    root=$(cd "$(dirname "$0")/.." && pwd)
    export FW_PROBE=$build/tests/e2e/x11_layer_probe
    [ -x "$build/finnwick" ] && [ -x "$FW_PROBE" ] || {
        echo "build finnwick and x11_layer_probe first" >&2
        exit 1
    }
    out=$(cd "$out" && pwd)
    set +u  # the harness reads variables that may be unset
    # shellcheck source=../tests/e2e/harness.sh
    . "$root/tests/e2e/harness.sh"
    trap harness_stop EXIT
    harness_start 1280x720x24 picom || exit 1
    mkdir -p "$HOME/Documents/Finnwick"
    printf '[Root]\nisFirstRun=0\nAutoRun=0\n' > "$HOME/Documents/Finnwick/settings.ini"
    "$build/finnwick" > "$H_DIR/app.log" 2>&1 &
    harness_track $!
    tray=
    for _ in $(seq 100); do
        for w in $(xdotool search --class finnwick 2> /dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$WIDTH" -gt 4 ]; then
                tray="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
            fi
        done
        [ -n "$tray" ] && break
        sleep 0.1
    done
    [ -n "$tray" ] || { echo "no tray icon" >&2; cat "$H_DIR/app.log" >&2; exit 1; }
    sleep 3  # the fish swim in
    import -window root "$out/aquarium.png"
    echo "$out/aquarium.png"
    local entry n name keys
    for entry in "8 themes-dialog" "6 add-fish-dialog" "4 options-dialog"; do
        read -r n name <<< "$entry"
        # shellcheck disable=SC2086
        xdotool mousemove 600 300 sleep 0.2 mousemove $tray sleep 0.3 click 3 sleep 0.8
        keys=()
        for ((i = 0; i < n; i++)); do keys+=(Up); done
        xdotool key --delay 100 "${keys[@]}" Return
        sleep 2
        import -window root "$out/$name.png"
        echo "$out/$name.png"
        wmctrl -c :ACTIVE:
        sleep 1
    done
}
if [ $app = 1 ]; then
    app_shots
    exit 0
fi

for dir in "$bundled"/Themes/*/; do
    theme=$(basename "$dir")
    "$artgen" --shot "$bundled" "$theme" "$out/theme-$theme.png"
    echo "$out/theme-$theme.png"
done

if ! command -v xfishtank >/dev/null || ! command -v Xvfb >/dev/null; then
    echo "xfishtank or Xvfb missing: comparison shot skipped" >&2
    exit 0
fi

display=
for n in $(seq 91 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }

Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
fish=
cleanup() {
    [ -n "$fish" ] && kill "$fish" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

picture=$(mktemp --suffix=.gif)
convert "$bundled/Themes/Default/wall.jpg" -resize '1920x1080!' "$picture"
DISPLAY=":$display" xfishtank -f 20 -p "$picture" >/dev/null 2>&1 &
fish=$!
sleep 5
DISPLAY=":$display" import -window root "$out/xfishtank.png"
rm -f "$picture"
echo "$out/xfishtank.png"
