# A virtual desktop for the end-to-end tests. Source it, then:
#   harness_start [WxHxD] [picom|xcompmgr|none]   ...   harness_stop
# Starts Xvfb (a free display picked with -displayfd), one D-Bus session bus for everything,
# openbox, the compositor, tint2 as the system tray and `pcmanfm --desktop` as the desktop
# icon manager (with the AT-SPI bridge, so its icons can be read), each with a readiness check,
# all in a private HOME under a temporary folder. Everything started is stopped by PID.
# Set FW_PROBE to the x11_layer_probe program (readiness checks) and, optionally,
# FW_DESKTOP_MGR=pcmanfm|pcmanfm-qt|caja|nemo|xfdesktop|none for another or no desktop manager,
# each started as its own session starts it. FW_DESKTOP_A11Y=0 starts pcmanfm as a default
# session does, without the AT-SPI bridge (the other managers load it or not by themselves).
# Packages: tests/e2e/packages.txt.

_h_wait() {  # _h_wait SECONDS CMD... : poll until CMD succeeds
    local end=$((SECONDS + $1))
    shift
    until "$@" > /dev/null 2>&1; do
        if [ $SECONDS -ge $end ]; then
            echo "harness: timeout waiting for: $*" >&2
            tail -n 5 "$H_DIR"/*.log >&2 2> /dev/null
            return 1
        fi
        sleep 0.1
    done
}

_h_bg() {  # _h_bg NAME CMD... : start in the background, remember the pid (also in NAME.pid)
    "${@:2}" > "$H_DIR/$1.log" 2>&1 &
    echo $! >> "$H_DIR/pids"
    echo $! > "$H_DIR/$1.pid"
}

harness_has_desktop_manager() { "$FW_PROBE" desktop | grep -qi "class=${FW_DESKTOP_MGR:-pcmanfm}"; }
# harness_desktop_manager_installed [NAME]: whether the program of that desktop manager is there
harness_desktop_manager_installed() {
    case ${1:-${FW_DESKTOP_MGR:-pcmanfm}} in
        pcmanfm) command -v pcmanfm ;;
        pcmanfm-qt) command -v pcmanfm-qt ;;
        caja) command -v caja ;;
        nemo) command -v nemo-desktop ;;
        xfdesktop) command -v xfdesktop && command -v xfconf-query ;;
        none) true ;;
        *) false ;;
    esac > /dev/null
}

# harness_icon NAME: "X Y W H" of the desktop icon NAME on screen, as the desktop manager
# reports it over AT-SPI (the grid, the font and the other icons decide where it is); waits up
# to 10 s for it to appear and for its place to settle.
harness_icon() {
    local end=$((SECONDS + 10)) now last=""
    while :; do
        now=$("$FW_PROBE" icons 2> /dev/null | awk -v n="$1" '{
            name = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", name)
            if (name == n && $3 > 0 && $4 > 0) { print $1, $2, $3, $4; exit } }')
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            echo "$now"
            return 0
        fi
        if [ $SECONDS -ge $end ]; then
            echo "harness: no desktop icon '$1' among:" >&2
            "$FW_PROBE" icons >&2
            return 1
        fi
        last=$now
        sleep 0.3
    done
}
# harness_add_icon NAME: makes the file NAME on the desktop and finds what its icon drew: the
# screen inside the icon's rectangle (AT-SPI) before and after it appeared. Sets ICON_GEOM
# (WxH+X+Y of the icon's picture and label) and ICON_X ICON_Y (the middle of its picture, where
# a user clicks: the upper part, above the label).
# Without AT-SPI (a default pcmanfm session) the icon is found from the screen alone: what
# changed once the file was made.
harness_add_icon() {
    import -window root "$H_DIR/icon-before.png"
    echo x > "$HOME/Desktop/$1"
    if [ "$(_h_a11y)" = 1 ]; then _h_icon_pixels "$1"; else _h_icon_from_screen "$1"; fi
}
_h_a11y() { [ "${FW_DESKTOP_MGR:-pcmanfm}" = pcmanfm ] && echo "${FW_DESKTOP_A11Y:-1}" || echo 0; }
_h_icon_from_screen() {  # ICON_* from icon-before.png and the screen, once it settles
    local end=$((SECONDS + 10)) box last="" bw bh bx by
    while :; do
        sleep 0.3
        import -window root "$H_DIR/icon-after.png"
        # the panel at the bottom (its clock) left out
        box=$(convert "$H_DIR/icon-before.png" "$H_DIR/icon-after.png" -compose difference \
            -composite -gravity south -chop 0x60 +repage -colorspace gray -threshold 8% \
            -format '%@' info:)
        IFS='x+' read -r bw bh bx by <<< "$box"
        if [ -n "$by" ] && [ "$bw" -ge 8 ] && [ "$bh" -ge 8 ] && [ "$box" = "$last" ]; then break; fi
        if [ $SECONDS -ge $end ]; then
            echo "harness: the icon of '$1' drew nothing (${box:-no change})" >&2
            return 1
        fi
        last=$box
    done
    ICON_GEOM=$box
    ICON_X=$((bx + bw / 2)) ICON_Y=$((by + bh / 3))
}

# harness_move_icon NAME X Y: drags the icon (ICON_X ICON_Y) to X Y, as a user would, and finds
# it there (ICON_GEOM, ICON_X, ICON_Y). The desktop manager remembers the place.
harness_move_icon() {
    import -window root "$H_DIR/icon-before.png"
    xdotool mousemove "$ICON_X" "$ICON_Y" mousedown 1 sleep 0.2 \
        mousemove $((ICON_X + 20)) $((ICON_Y + 20)) sleep 0.2 mousemove "$2" "$3" sleep 0.3 mouseup 1
    local end=$((SECONDS + 5))  # until the reported place follows
    until [ "$(harness_icon "$1" | awk '{print $1}')" != "$(awk '{print $1}' <<< "$ICON_AT")" ]; do
        [ $SECONDS -ge $end ] && { echo "harness: icon '$1' did not move" >&2; return 1; }
        sleep 0.2
    done
    _h_icon_pixels "$1"
}

_h_icon_pixels() {  # _h_icon_pixels NAME: ICON_* from icon-before.png and the screen now
    local x y w h rx ry box bw bh bx by
    ICON_AT=$(harness_icon "$1")
    read -r x y w h <<< "$ICON_AT"
    [ -n "$h" ] || return 1
    sleep 0.3  # the rectangle is known once the icon is laid out; let it be drawn too
    import -window root "$H_DIR/icon-after.png"
    # a margin around the reported rectangle: desktop managers differ in what it includes
    rx=$((x > 20 ? x - 20 : 0)) ry=$((y > 20 ? y - 20 : 0))
    box=$(convert \( "$H_DIR/icon-before.png" -crop "$((w + 40))x$((h + 40))+$rx+$ry" +repage \) \
        \( "$H_DIR/icon-after.png" -crop "$((w + 40))x$((h + 40))+$rx+$ry" +repage \) \
        -compose difference -composite -colorspace gray -threshold 8% -format '%@' info:)
    IFS='x+' read -r bw bh bx by <<< "$box"
    if [ -z "$by" ] || [ "$bw" -lt 8 ] || [ "$bh" -lt 8 ]; then
        echo "harness: the icon of '$1' drew nothing near ${w}x$h+$x+$y" >&2
        return 1
    fi
    ICON_GEOM=${bw}x$bh+$((rx + bx))+$((ry + by))
    ICON_X=$((rx + bx + bw / 2)) ICON_Y=$((ry + by + bh / 3))
}

# harness_off_colour IMAGE WxH+X+Y R,G,B: how many pixels of that region are not that colour
# (within 4 %)
harness_off_colour() {
    convert "$1" -crop "$2" +repage \( +clone -fill "rgb($3)" -colorize 100 \) \
        -compose difference -composite -colorspace gray -threshold 4% -format '%[fx:round(mean*w*h)]\n' info:
}

# harness_track PID: have harness_stop end a process the test started itself.
harness_track() { echo "$1" >> "$H_DIR/pids"; }

harness_start() {
    [ -x "$FW_PROBE" ] || { echo "harness: FW_PROBE not set to the probe program" >&2; return 1; }
    # a loaded machine can make one start miss its time limits; one more try
    _h_start_once "$@" && return 0
    echo "harness: start failed, trying once more" >&2
    harness_stop
    _h_start_once "$@"
}

_h_start_once() {
    local geom=${1:-1280x800x24} comp=${2:-picom}
    H_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fw-e2e.XXXXXX")
    export HOME=$H_DIR/home XDG_RUNTIME_DIR=$H_DIR/run
    export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
    # no desktop-environment hints from the caller's session
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION \
        WAYLAND_DISPLAY XDG_SESSION_TYPE
    # marks the daemons D-Bus activates for this session, so that harness_stop finds them
    export QT_QPA_PLATFORM=xcb FW_HARNESS_DIR=$H_DIR
    mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    : > "$H_DIR/pids"
    # -noreset: by default the server resets when its last client leaves (the readiness check
    # below is such a client), and a program connecting during the reset is refused
    if [ "$FW_X_SERVER" = dummy ]; then
        _h_dummy_server "$geom"
    else
        Xvfb -displayfd 3 -screen 0 "$geom" -nolisten tcp -noreset 3> "$H_DIR/display" \
            > "$H_DIR/xvfb.log" 2>&1 &
    fi
    echo $! >> "$H_DIR/pids"
    _h_wait 10 test -s "$H_DIR/display" || return 1
    export DISPLAY=:$(cat "$H_DIR/display")
    _h_wait 10 xdpyinfo || return 1
    # one session bus (otherwise Qt and GTK start stray buses of their own)
    eval "$(dbus-launch --sh-syntax)"
    echo "$DBUS_SESSION_BUS_PID" >> "$H_DIR/pids"
    _h_bg wm openbox --sm-disable
    _h_wait 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || return 1
    # the rest starts side by side, then each is waited for
    case $comp in
        picom) _h_bg compositor picom --backend xrender ;;
        xcompmgr) _h_bg compositor xcompmgr ;;
    esac
    _h_bg tint2 tint2
    case ${FW_DESKTOP_MGR:-pcmanfm} in
        pcmanfm)
            if [ "$(_h_a11y)" = 1 ]; then
                GTK_MODULES=gail:atk-bridge _h_bg desktop pcmanfm --desktop
            else
                _h_bg desktop pcmanfm --desktop
            fi
            ;;
        pcmanfm-qt) _h_bg desktop pcmanfm-qt --desktop ;;
        # as MATE's session starts it, asked for the desktop outside MATE too
        caja) _h_bg desktop caja -n --force-desktop ;;
        nemo)  # Cinnamon's desktop refuses to run as root unless told to treat it as a user
            if [ "$(id -u)" = 0 ]; then
                gsettings set org.nemo.preferences treat-root-as-normal true
                gsettings set org.nemo.preferences show-root-warning false
            fi
            _h_bg desktop nemo-desktop
            ;;
        xfdesktop) _h_bg desktop xfdesktop --disable-wm-check ;;
    esac
    if [ "$comp" != none ]; then _h_wait 15 "$FW_PROBE" compositing || return 1; fi
    _h_wait 15 "$FW_PROBE" tray || return 1
    if [ "${FW_DESKTOP_MGR:-pcmanfm}" != none ]; then
        _h_wait 20 harness_has_desktop_manager || return 1
        if [ "$FW_DESKTOP_MGR" = xfdesktop ]; then  # it writes its settings once it is up
            _h_wait 10 sh -c 'xfconf-query -c xfce4-desktop -l | grep -q last-image' || return 1
        fi
        sleep 0.5  # let it draw its icons
    fi
    echo "harness: DISPLAY=$DISPLAY dir=$H_DIR"
}

# harness_modeline WxH: a mode line of about 60 Hz for that size (the dummy outputs take any)
harness_modeline() {
    local w=${1%x*} h=${1#*x}
    echo "\"$1\" $(((w + 400) * (h + 31) * 60 / 1000000)) $w $((w + 72)) $((w + 200)) $((w + 400))" \
        "$h $((h + 3)) $((h + 9)) $((h + 31))"
}

# FW_X_SERVER=dummy: the X server with the dummy video driver instead of Xvfb, for real
# RandR outputs (DUMMY0, DUMMY1, ...) that can be switched on and off and change modes; the
# first output starts at the given size.
_h_dummy_server() {
    local size=${1%x*}
    cat > "$H_DIR/xorg.conf" << EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline $(harness_modeline "$size")
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "$size"
        Virtual 2560 1600
    EndSubSection
EndSection
EOF
    # (shares the console's virtual terminal and never switches it: the machine's screen stays)
    Xorg -displayfd 3 -config "$H_DIR/xorg.conf" -nolisten tcp -noreset -novtswitch -sharevts \
        -logfile "$H_DIR/xorg.log" 3> "$H_DIR/display" > "$H_DIR/xorg.out" 2>&1 &
}

harness_stop() {
    [ -n "$H_DIR" ] || return 0
    # reverse order, by pid only
    tac "$H_DIR/pids" | while read -r p; do kill "$p" 2> /dev/null; done
    local p tries=0
    while [ $tries -lt 20 ]; do  # up to 2 s to end
        local alive=0
        while read -r p; do kill -0 "$p" 2> /dev/null && alive=1; done < "$H_DIR/pids"
        [ $alive = 0 ] && break
        sleep 0.1
        tries=$((tries + 1))
    done
    tac "$H_DIR/pids" | while read -r p; do kill -0 "$p" 2> /dev/null && kill -KILL "$p" 2> /dev/null; done
    # daemons D-Bus activated for this session (AT-SPI bus launcher and registry) carry our
    # marker and are orphans by now: end only those
    for p in $(grep -lz "^FW_HARNESS_DIR=$H_DIR\$" /proc/[0-9]*/environ 2> /dev/null | cut -d/ -f3); do
        [ "$(awk '{print $4}' "/proc/$p/stat" 2> /dev/null)" = 1 ] && kill "$p" 2> /dev/null
    done
    rm -rf "$H_DIR"
    unset H_DIR
}
