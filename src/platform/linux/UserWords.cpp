// What Linux desktops call starting with the session and ending a program.
#include "platform/Platform.h"

namespace platform {

const char* AutoRunOptionText() {
    return "Start with the session";
}

const char* QuitMenuText() {
    return "Quit";
}

}  // namespace platform
