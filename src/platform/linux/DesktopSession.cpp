#include "platform/linux/DesktopSession.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace platform {

namespace {

void NoteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}
void NoteGlobalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {NoteGlobal, NoteGlobalRemoved};

bool CompositorHasLayerShell(wl_display* display) {
    bool found = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &found);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    return found;
}

DesktopSession Detect() {
    const char* forced = std::getenv("FINNWICK_DESKTOP");
    if (forced && std::strcmp(forced, "x11") == 0) return DesktopSession::X11;
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY")) ||
                         (type && std::strcmp(type, "wayland") == 0);
    if (!wayland) return DesktopSession::X11;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return DesktopSession::X11;  // no compositor answers: X11 or nothing
    const bool layerShell = CompositorHasLayerShell(display);
    wl_display_disconnect(display);
    return layerShell ? DesktopSession::WaylandLayerShell : DesktopSession::WaylandOther;
}

}  // namespace

DesktopSession CurrentDesktopSession() {
    static const DesktopSession session = Detect();
    return session;
}

void PrepareToolkitForDesktop() {
    if (std::getenv("QT_QPA_PLATFORM")) return;  // the user's choice
    const DesktopSession session = CurrentDesktopSession();
    // With the layer shell the aquarium's surfaces are the host's own; the toolkit's windows
    // (menus, dialogs) go through XWayland where it runs, since a Wayland client may neither
    // place a window nor open a menu without a window of its own under the pointer: the
    // fish's menu would become a tiled window.
    const char* display = std::getenv("DISPLAY");
    const bool xwayland = display && *display;
    if (session == DesktopSession::WaylandOther ||
        (session == DesktopSession::WaylandLayerShell && xwayland))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool SessionNeedsIconsCovered() {
    return CurrentDesktopSession() == DesktopSession::WaylandOther;
}

}  // namespace platform
