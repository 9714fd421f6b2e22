// What Windows calls starting with the system and ending a program.
#include "platform/Platform.h"

namespace platform {

const char* AutoRunOptionText() {
    return "AutoRun With Windows";
}

const char* QuitMenuText() {
    return "Exit";
}

void PrepareToolkitForDesktop() {}

bool SessionNeedsIconsCovered() {
    return false;
}

// The desktop's double click is seen from its list view (DesktopDoubleClick.h).
const char* DesktopDoubleClickUnseenReason() {
    return nullptr;
}

}  // namespace platform
