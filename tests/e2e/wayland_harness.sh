# A virtual Wayland desktop for the end-to-end tests. Source it, then:
#   wl_harness_start [WxH] [OUTPUTS]   ...   wl_harness_stop
# Starts, in a private HOME and XDG_RUNTIME_DIR under a temporary folder, a D-Bus session bus,
# sway on the headless backend (software rendering, no input devices, OUTPUTS monitors of WxH
# side by side, default 1 of 1280x800) with a config of its own: no bar, no window borders, a
# plain background (WL_BG_COLOUR), focus that follows clicks only, XWayland off. Then waybar
# with only a tray at the bottom of each monitor (WL_BAR_HEIGHT px, above the windows' area):
# it is the StatusNotifierWatcher and a tray host. Last, a pointer device that stays
# (wayland_probe hold), since the headless seat has none. Each step has a readiness check;
# everything started is stopped by PID.
# Set FW_WL_PROBE to the wayland_probe program. Options, in the environment:
#   FW_WL_XWAYLAND=1   XWayland on, DISPLAY set
#   FW_WL_BG='FILE fill' or '#rrggbb solid_color'   another background (sway's `output * bg`)
# sway will not start as root (it insists on dropping root and finds it could take it back):
# as root it runs as nobody, in a runtime folder of its own with its socket linked into ours,
# and what it starts (swaybg, XWayland) runs as nobody too; the tests' clients stay root.
# The pointer's picture is in screenshots; it rests at the bottom left, over the bar, until a
# test moves it. Packages: FINNWICK_WAYLAND_PACKAGES in scripts/lib.sh.

WL_BG_COLOUR=30,60,90  # the default background, as R,G,B
WL_BAR_HEIGHT=24

_wl_wait() {  # _wl_wait SECONDS CMD... : poll until CMD succeeds
    local end=$((SECONDS + $1))
    shift
    until "$@" > /dev/null 2>&1; do
        if [ $SECONDS -ge $end ]; then
            echo "wayland harness: timeout waiting for: $*" >&2
            tail -n 5 "$WL_DIR"/*.log >&2 2> /dev/null || true
            return 1
        fi
        sleep 0.1
    done
}

_wl_bg() {  # _wl_bg NAME CMD... : start in the background, remember the pid (also in NAME.pid)
    "${@:2}" > "$WL_DIR/$1.log" 2>&1 &
    echo $! >> "$WL_DIR/pids"
    echo $! > "$WL_DIR/$1.pid"
}

# wl_harness_track PID: have wl_harness_stop end a process the test started itself.
wl_harness_track() { echo "$1" >> "$WL_DIR/pids"; }

wl_harness_start() {
    [ -x "${FW_WL_PROBE:-}" ] || {
        echo "wayland harness: FW_WL_PROBE not set to the wayland_probe program" >&2
        return 1
    }
    # a loaded machine can make one start miss its time limits; one more try
    _wl_start_once "$@" && return 0
    echo "wayland harness: start failed, trying once more" >&2
    wl_harness_stop
    _wl_start_once "$@"
}

_wl_bus_call() {  # _wl_bus_call METHOD ARGS... : a call to the bus itself
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" "${@:2}"
}
_wl_name_owned() { _wl_bus_call NameHasOwner "string:$1" | grep "boolean true" > /dev/null; }

# _wl_outputs_ready N WxH: sway answers and has N outputs of that size, each with its
# workspace made smaller by the bar
_wl_outputs_ready() {
    swaymsg -r -t get_workspaces | python3 -c '
import json, sys
n, (w, h), bar = int(sys.argv[1]), map(int, sys.argv[2].split("x")), int(sys.argv[3])
ws = [x["rect"] for x in json.load(sys.stdin)]
sys.exit(not (len(ws) == n and all(r["width"] == w and r["height"] == h - bar for r in ws)))' \
        "$1" "$2" "$3"
}

_wl_start_once() {
    local size=${1:-1280x800} outputs=${2:-1} sway_dir as=() socket
    WL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fw-wl.XXXXXX")
    chmod 711 "$WL_DIR"  # sway's own user reaches its folder in here
    export HOME=$WL_DIR/home XDG_RUNTIME_DIR=$WL_DIR/run
    export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
    # no hints from the caller's session: this is a sway session without X
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK I3SOCK QT_QPA_PLATFORM GDK_BACKEND DESKTOP_SESSION
    unset GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
    # marks what is started for this session, so that wl_harness_stop finds stray processes
    export FW_HARNESS_DIR=$WL_DIR
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/waybar" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    : > "$WL_DIR/pids"

    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    _wl_bg dbus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    _wl_wait 10 _wl_bus_call GetId || return 1

    # sway's runtime folder and config: its own, since it may run as another user
    # shellcheck disable=SC2086
    _WL_BG=${FW_WL_BG:-#$(printf '%02x%02x%02x' ${WL_BG_COLOUR//,/ }) solid_color}
    sway_dir=$WL_DIR/sway
    mkdir -m 700 "$sway_dir"
    {
        if [ "${FW_WL_XWAYLAND:-0}" = 1 ]; then
            echo "xwayland enable"
            # XWayland lets in only its own user (sway's): the tests' too
            echo "exec xhost +si:localuser:$(id -un) && echo \"\$DISPLAY\" > $sway_dir/display"
        else
            echo "xwayland disable"
        fi
        echo "output * mode $size"
        echo "output * bg $_WL_BG"
        echo "default_border none"
        echo "default_floating_border none"
        echo "focus_follows_mouse no"
    } > "$sway_dir/config"
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody: "$sway_dir"
        as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
    fi
    HOME=$sway_dir XDG_RUNTIME_DIR=$sway_dir WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$outputs \
        _wl_bg sway "${as[@]}" sway -c "$sway_dir/config"
    _wl_wait 10 sh -c "ls '$sway_dir'/sway-ipc.*.sock && ls '$sway_dir'/wayland-? " || return 1
    socket=$(cd "$sway_dir" && ls wayland-? | head -n 1)
    ln -s "$sway_dir/$socket" "$XDG_RUNTIME_DIR/$socket"
    export WAYLAND_DISPLAY=$socket
    SWAYSOCK=$(ls "$sway_dir"/sway-ipc.*.sock | head -n 1)
    export SWAYSOCK
    _wl_wait 10 _wl_outputs_ready "$outputs" "$size" 0 || return 1
    if [ "${FW_WL_XWAYLAND:-0}" = 1 ]; then
        _wl_wait 10 test -s "$sway_dir/display" || return 1
        DISPLAY=$(cat "$sway_dir/display")
        export DISPLAY
    fi

    # the tray alone, on the top layer: windows keep clear of it, the desktop lies below it
    cat > "$XDG_CONFIG_HOME/waybar/config" << EOF
{ "layer": "top", "position": "bottom", "height": $WL_BAR_HEIGHT,
  "modules-left": [], "modules-center": [], "modules-right": ["tray"],
  "tray": { "icon-size": 16, "spacing": 4 } }
EOF
    echo '* { font-family: sans-serif; font-size: 12px; } window#waybar { background: #303030; }' \
        > "$XDG_CONFIG_HOME/waybar/style.css"
    NO_AT_BRIDGE=1 _wl_bg waybar waybar -c "$XDG_CONFIG_HOME/waybar/config" \
        -s "$XDG_CONFIG_HOME/waybar/style.css"
    _wl_wait 15 _wl_name_owned org.kde.StatusNotifierWatcher || return 1
    _wl_wait 15 _wl_outputs_ready "$outputs" "$size" "$WL_BAR_HEIGHT" || return 1

    _wl_bg pointer "$FW_WL_PROBE" hold
    _wl_wait 10 grep -qx ready "$WL_DIR/pointer.log" || return 1
    "$FW_WL_PROBE" pointer 0 $((${size#*x} - 1))
    echo "wayland harness: WAYLAND_DISPLAY=$WAYLAND_DISPLAY dir=$WL_DIR"
}

wl_harness_stop() {
    [ -n "${WL_DIR:-}" ] || return 0
    # reverse order, by pid only
    tac "$WL_DIR/pids" | while read -r p; do kill "$p" 2> /dev/null || true; done
    local p tries=0 alive
    while [ $tries -lt 20 ]; do  # up to 2 s to end
        alive=0
        while read -r p; do kill -0 "$p" 2> /dev/null && alive=1; done < "$WL_DIR/pids"
        [ $alive = 0 ] && break
        sleep 0.1
        tries=$((tries + 1))
    done
    tac "$WL_DIR/pids" | while read -r p; do
        if kill -0 "$p" 2> /dev/null; then kill -KILL "$p" 2> /dev/null || true; fi
    done
    # what sway or the bus started (swaybg, XWayland, activated services) carries our marker
    # and is an orphan by now: end only those
    for p in $(grep -lz "^FW_HARNESS_DIR=$WL_DIR\$" /proc/[0-9]*/environ 2> /dev/null | cut -d/ -f3); do
        if [ "$(awk '{print $4}' "/proc/$p/stat" 2> /dev/null)" = 1 ]; then
            kill "$p" 2> /dev/null || true
        fi
    done
    rm -rf "$WL_DIR"
    unset WL_DIR
}

# ---- helpers for tests ----------------------------------------------------------------------

# wl_shot [FILE]: a screenshot of the whole layout (PNG; $WL_DIR/shot.png by default)
wl_shot() { grim "${1:-$WL_DIR/shot.png}"; }
# wl_pixel X Y: "R,G,B" of the screen at X Y of the layout
wl_pixel() { grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tu1 | awk '{print $1 "," $2 "," $3}'; }

_wl_pixel_is() { [ "$(wl_pixel "$1" "$2")" = "$3" ]; }  # _wl_pixel_is X Y R,G,B

# wl_desktop R,G,B: wayland_probe's desktop surface in that colour on every monitor, below all
# windows (start it before them); waits until the middle of each monitor shows it. The presses
# it took: wl_desktop_presses, "press X Y" a line (surface-local).
wl_desktop() {
    _wl_bg desktop "$FW_WL_PROBE" desktop "$1"
    _wl_wait 10 grep -qx ready "$WL_DIR/desktop.log" || return 1
    # sway 1.7 draws the newer of two surfaces on one layer below the older: swaybg, started
    # anew, goes below the probe's
    swaymsg "output * bg $_WL_BG" > /dev/null
    local c
    for c in $(swaymsg -r -t get_outputs | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    r = o["rect"]
    print("%d,%d" % (r["x"] + r["width"] // 2, r["y"] + r["height"] // 2))'); do
        _wl_wait 10 _wl_pixel_is "${c%,*}" "${c#*,}" "$1" || return 1
    done
}
wl_desktop_presses() { grep '^press ' "$WL_DIR/desktop.log" || true; }

# wl_sni_items: the items registered with the StatusNotifierWatcher, one a line (none: empty)
wl_sni_items() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems | sed -n 's/^ *string "\(.*\)"$/\1/p'
}

# wl_pointer_move X Y, wl_click X Y [left|right]: the pointer, in layout coordinates
wl_pointer_move() { "$FW_WL_PROBE" pointer "$1" "$2"; }
wl_click() { "$FW_WL_PROBE" click "$1" "$2" "${3:-left}"; }

# wl_windows: the visible windows, "X Y W H APP_ID TITLE" a line (their content, in layout
# coordinates; APP_ID is the class of an X window)
wl_windows() {
    swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(n):
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
    if n.get("pid") and n.get("visible"):
        r, w = n["rect"], n["window_rect"]
        app = n.get("app_id") or (n.get("window_properties") or {}).get("class", "?")
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], app, n.get("name") or "")
walk(json.load(sys.stdin))'
}

# wl_place CRITERIA X Y W H: makes the window floating, of that size at that place (content,
# layout coordinates; no borders), e.g. wl_place '[app_id="foot"]' 100 100 400 300
wl_place() {
    swaymsg "$1 floating enable, resize set $4 $5, move absolute position $2 $3" > /dev/null
}
# (sway cannot tell its layer surfaces: there is no wl_layers)
