/*
 * Chooses the desktop backend for the session, falling back to X11 when the layer shell proves
 * unusable.
 */
#include "platform/linux/DesktopHost.h"

#include <cstdio>

#include "platform/linux/DesktopSession.h"
#include "platform/linux/WaylandDesktopHost.h"
#include "platform/linux/X11DesktopHost.h"

namespace platform {

DesktopHost* DesktopHost::Create(QWidget* window, Mode mode, QObject* parent) {
    if (CurrentDesktopSession() == DesktopSession::WaylandLayerShell) {
        auto* host = new wayland::WaylandDesktopHost(window, mode, parent);
        if (host->Usable()) return host;
        delete host;
        std::fputs("finnwick: the Wayland compositor's layer shell could not be used\n", stderr);
    }
    // Also reached on Wayland compositors without the layer shell; a failed Wayland host is
    // already deleted by now.
    return new x11::X11DesktopHost(window, mode, parent);
}

}  // namespace platform
