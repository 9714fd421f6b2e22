#include "platform/windows/WinMessageBox.h"

#include <windows.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {
namespace win {

std::optional<unsigned> MessageBoxStyleForKind(int kind) {
    // Task-modal: like a box owned by the application window, it disables the thread's
    // windows while it is up; top-most so that it is never lost behind other programs.
    constexpr unsigned common = MB_TOPMOST | MB_TASKMODAL | MB_SETFOREGROUND;
    switch (kind) {
        case 0:
            return common | MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON1;
        case 1:
            return common | MB_OK | MB_ICONERROR | MB_DEFBUTTON1;
        case 2:
            return common | MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
        case 3:
            return common | MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3;
        case 4:
            return common | MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
        default:
            return std::nullopt;
    }
}

}  // namespace win

int ShowMessageBox(const std::string& text, const std::string& caption, int kind) {
    const std::optional<unsigned> style = win::MessageBoxStyleForKind(kind);
    if (!style) return 0;
    return MessageBoxW(nullptr, win::Widen(text).c_str(), win::Widen(caption).c_str(), *style);
}

}  // namespace platform
