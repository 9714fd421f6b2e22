// What kind of desktop session the program runs in, decided once, before the toolkit starts:
// an X11 session; a Wayland compositor with the layer shell (wlroots compositors, KDE
// Plasma), where the aquarium's surfaces are its own; or another Wayland compositor (GNOME),
// where the program runs as an X11 client of XWayland with the icons covered. FINNWICK_DESKTOP
// set to "x11" makes any session an X11 one (the program then needs a DISPLAY). See also
// Platform.h's desktop section.
#pragma once

namespace platform {

enum class DesktopSession { X11, WaylandLayerShell, WaylandOther };

DesktopSession CurrentDesktopSession();

}  // namespace platform
