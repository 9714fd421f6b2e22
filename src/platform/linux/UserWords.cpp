// What Linux desktops call starting with the session and ending a program.
#include "platform/Platform.h"
#include "platform/linux/DesktopSession.h"

namespace platform {

const char* AutoRunOptionText() {
    return "Start with the session";
}

const char* QuitMenuText() {
    return "Quit";
}

const char* DesktopDoubleClickUnseenReason() {
    if (CurrentDesktopSession() != DesktopSession::WaylandLayerShell) return nullptr;
    return "On Wayland, programs cannot see clicks on the desktop.";
}

}  // namespace platform
