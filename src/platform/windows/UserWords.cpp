// What Windows calls starting with the system and ending a program.
#include "platform/Platform.h"

namespace platform {

const char* AutoRunOptionText() {
    return "AutoRun With Windows";
}

const char* QuitMenuText() {
    return "Exit";
}

}  // namespace platform
