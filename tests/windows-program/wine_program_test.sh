#!/bin/bash
# finnwick.exe, cross-built with the Qt of scripts/build-qt-windows (preset "windows"), run
# under Wine on a virtual desktop with a taskbar and tray ("shell") in a headless X server.
# Checks, each printed as it passes:
#   starts       its host window covers the whole screen, visible
#   swims        the fish move (two screenshots differ where they swim)
#   one instance a second start ends at once, the first one goes on alone
#   package      a second start with a theme package whose path is outside the ANSI code page
#                installs it and ends
#   tray         a click on the tray icon hides the aquarium, another shows it again
#   exit         Exit from the tray icon's menu ends the program and saves the theme
#   scaling      at 150 % scaling the host window still covers the whole screen
# Screenshots are kept in build-windows-app/wine-test/shots.
#   FINNWICK_PROBE  fw_probe.exe of the platform build (tests/windows/helpers/WindowProbe.cpp)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
PROBE=${FINNWICK_PROBE:?the path of fw_probe.exe}
APP=$ROOT/build-windows-app
WORK=$APP/wine-test
SHOTS=$WORK/shots
WIDTH=1024 HEIGHT=768
started=$SECONDS
say() { echo "--- wine program [$((SECONDS - started))s] $*"; }
fail() {
    echo "wine program test FAILED: $*"
    [ -f "$WORK/app.log" ] && tail -20 "$WORK/app.log"
    exit 1
}
until_true() { # until_true SECONDS COMMAND: polls every 0.2 s
    local end=$((SECONDS + $1))
    while ((SECONDS < end)); do
        eval "$2" && return 0
        sleep 0.2
    done
    return 1
}

finnwick_ensure_packages xvfb xauth xdotool imagemagick x11-utils zip >/dev/null

mkdir -p "$APP"
say "build: artgen (native), then finnwick.exe (preset windows)"
finnwick_build artgen >/dev/null
cd "$ROOT"
cmake --preset windows >"$WORK.configure.log" 2>&1 || { tail -30 "$WORK.configure.log"; fail "configure"; }
cmake --build --preset windows -j"$(nproc)" >"$WORK.build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$WORK.build.log" | head -30; fail "build"; }
grep -E 'Deployed' "$WORK.build.log" | tail -1 || true
[ -f "$APP/finnwick.exe" ] || fail "no finnwick.exe"

rm -rf "$WORK"
mkdir -p "$WORK" "$SHOTS"

# ---- a headless X server and Wine on it ---------------------------------------------------
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
export WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=$APP/wine-prefix
# Wine links the user's folders (Documents among them) into the home folder: one of its own.
export HOME=$WORK/home
mkdir -p "$HOME"
keepalive_pid=
cleanup() {
    if [ -n "$keepalive_pid" ]; then kill "$keepalive_pid" 2>/dev/null || true; fi
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
until_true 10 'xdpyinfo >/dev/null 2>&1' || fail "Xvfb did not start"

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "wine prefix"
    wineboot --init </dev/null >/dev/null 2>&1
fi
wine_reg() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
# Every program runs in the virtual desktop "shell", which has a taskbar with a tray.
wine_reg 'HKCU\Software\Wine\Explorer' /v Desktop /d shell
wine_reg 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "${WIDTH}x${HEIGHT}"
set_scaling() { # set_scaling DPI (96 is 100 %)
    wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
set_scaling 96
wineserver -p </dev/null >/dev/null 2>&1
# Holds the desktop up while program instances come and go.
wine "$(dirname "$PROBE")/wine_keepalive.exe" </dev/null >/dev/null 2>&1 &
keepalive_pid=$!
probe() { wine "$PROBE" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
until_true 30 '[ "$(probe screen)" = "$WIDTH $HEIGHT" ]' || fail "no virtual desktop of ${WIDTH}x${HEIGHT}"

shot() { import -window root "$SHOTS/$1.png"; }
differing() { # differing A B [GEOMETRY]: pixels that differ between two screenshots
    local crop=()
    [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
    compare -metric AE -fuzz 2% \( "$SHOTS/$1.png" "${crop[@]}" \) \( "$SHOTS/$2.png" "${crop[@]}" \) \
        null: 2>&1 | sed 's/ .*//' || true
}

# ---- the program's data ------------------------------------------------------------------
docs=$(wine cmd /c 'echo %USERPROFILE%\Documents' </dev/null 2>/dev/null | tr -d '\r')
DATA=$(winepath -u "$docs" 2>/dev/null)/Finnwick
mkdir -p "$DATA"
printf '[Root]\r\nisFirstRun=0\r\nAutoRun=0\r\n' >"$DATA/settings.ini"

sleep 2
shot desktop
start_app() {
    wine "$APP/finnwick.exe" </dev/null >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}
host() { probe host; }

# ---- starts ------------------------------------------------------------------------------
start_app
until_true 60 '[ "$(host)" = "1 0 0 $WIDTH $HEIGHT" ]' ||
    fail "starts: no visible host window over the screen (probe: $(host))"
say "starts: host window $(host)"

# ---- swims -------------------------------------------------------------------------------
sleep 3 # the fish's first frames and the wallpaper
shot swim-1
sleep 1
shot swim-2
moved=$(differing swim-1 swim-2)
[ "${moved:-0}" -gt 200 ] || fail "swims: the screen did not change in a second ($moved px)"
shown=$(differing desktop swim-1)
[ "${shown:-0}" -gt 20000 ] || fail "swims: nothing of the aquarium is on screen ($shown px)"
say "swims: $moved px changed in a second, $shown px differ from the bare desktop"

# ---- one instance ------------------------------------------------------------------------
timeout 30 wine "$APP/finnwick.exe" </dev/null >"$WORK/second.log" 2>&1 ||
    fail "one instance: the second start did not end by itself"
[ "$(probe count)" = 1 ] || fail "one instance: $(probe count) instances run"
kill -0 "$APP_PID" 2>/dev/null || fail "one instance: the first instance ended"
say "one instance: the second start ended, one instance runs"

# ---- package -----------------------------------------------------------------------------
# A theme package made here from the bundled Default theme, under a name that no ANSI code
# page holds whole (Cyrillic, Chinese).
mkdir -p "$WORK/pkg/Themes/WineReef"
cp "$APP/bundled/Themes/Default/"* "$WORK/pkg/Themes/WineReef/"
package="$WORK/Рыбы 鱼 theme.fwtp"
(cd "$WORK/pkg" && zip -qr "$package" Themes)
timeout 60 wine "$APP/finnwick.exe" "$(winepath -w "$package")" </dev/null >"$WORK/package.log" 2>&1 ||
    fail "package: the start with the package did not end by itself"
[ -f "$DATA/Themes/WineReef/theme.fwkt" ] ||
    fail "package: $(basename "$package") was not installed ($(ls "$DATA/Themes"))"
[ "$(probe count)" = 1 ] || fail "package: $(probe count) instances run"
say "package: installed from a path outside the ANSI code page, the start ended"

# ---- tray --------------------------------------------------------------------------------
# The icon is what the program added to the tray, at the taskbar's right end (the bottom 20
# rows): what changed there against the bare desktop. The taskbar lies above the aquarium.
shot tray
bar="60x20+$((WIDTH - 60))+$((HEIGHT - 20))"
tray_box=$(convert "$SHOTS/desktop.png" "$SHOTS/tray.png" -compose difference -composite \
    -crop "$bar" +repage -colorspace gray -threshold 8% -trim -format '%w %h %X %Y' info: 2>/dev/null || true)
read -r tw th tx ty <<<"$tray_box"
[ -n "${tw:-}" ] && [ "$tw" -gt 4 ] && [ "$tw" -le 48 ] ||
    fail "tray: no icon found in the taskbar (changed box: $tray_box)"
tray_x=$((WIDTH - 60 + ${tx#+} + tw / 2))
tray_y=$((HEIGHT - 20 + ${ty#+} + th / 2))
xdotool mousemove "$tray_x" "$tray_y" click 1
until_true 10 '[ "$(host | cut -c1)" = 0 ]' || fail "tray: a click did not hide the aquarium ($(host))"
sleep 1 # past the double-click time (500 ms): the next click is one of its own
xdotool mousemove "$tray_x" "$tray_y" click 1
until_true 10 '[ "$(host | cut -c1)" = 1 ]' || fail "tray: a click did not show it again ($(host))"
say "tray: the icon at $tray_x,$tray_y hides and shows the aquarium"

# ---- exit --------------------------------------------------------------------------------
theme=$DATA/Themes/Default/theme.fwkt
[ -f "$theme" ] || fail "exit: no Default theme in $DATA/Themes"
before=$(stat -c %Y "$theme")
sleep 1.1 # a save is seen in the file's time
xdotool mousemove "$tray_x" "$tray_y" click 3
sleep 1
shot menu
xdotool key Up Return # the menu's last entry
until_true 20 '! kill -0 "$APP_PID" 2>/dev/null' || fail "exit: the program did not end"
after=$(stat -c %Y "$theme")
[ "$after" -gt "$before" ] || fail "exit: the theme was not saved"
python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding="utf-8-sig"))' "$theme" ||
    fail "exit: the saved theme is no JSON document"
say "exit: the program ended and saved its theme"

# ---- scaling -----------------------------------------------------------------------------
kill "$keepalive_pid" 2>/dev/null || true
set_scaling 144
wineserver -p </dev/null >/dev/null 2>&1
wine "$(dirname "$PROBE")/wine_keepalive.exe" </dev/null >/dev/null 2>&1 &
keepalive_pid=$!
start_app
until_true 60 '[ "$(host | cut -c1)" = 1 ]' || fail "scaling: no visible host window ($(host))"
sleep 1
# Over the whole screen; the toolkit's translucent window takes its size from its scaled one
# (683 x 512 at 150 %), which may round to a pixel more than the screen.
read -r visible left top width height <<<"$(host)"
[ "$visible" = 1 ] && [ "$left" -le 0 ] && [ "$top" -le 0 ] &&
    [ "$width" -ge "$WIDTH" ] && [ "$width" -le $((WIDTH + 1)) ] &&
    [ "$height" -ge "$HEIGHT" ] && [ "$height" -le $((HEIGHT + 1)) ] ||
    fail "scaling: at 150 % the host window is $(host), not the whole ${WIDTH}x${HEIGHT} screen"
shot scaled
say "scaling: at 150 % the host window covers the screen ($(host))"
set_scaling 96
say "all passed"
