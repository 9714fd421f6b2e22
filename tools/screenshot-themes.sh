#!/bin/bash
# Screenshots for judging the bundled art: every bundled theme with its fish at 1920x1080
# (one frame, composed offscreen by artgen), and for comparison the classic X fish toy
# xfishtank with 20 fish under Xvfb at the same size, swimming over the Default wallpaper.
#
#   tools/screenshot-themes.sh [buildDir] [outDir]      (defaults: build, <buildDir>/screens)
set -euo pipefail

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
