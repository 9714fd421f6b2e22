// A stand-in for the Windows shell's desktop windows, run in a second process as the real
// shell is: "Progman" titled "Program Manager", "WorkerW" windows, "SHELLDLL_DefView" and
// the icon list "SysListView32" titled "FolderView", all at the screen origin, 640 x 480.
#pragma once

#include <windows.h>

#include <string>

namespace fwtest {

enum class ShellLayout {
    IconsInShellWindow,  // Progman > SHELLDLL_DefView > SysListView32
    IconsInWorkerW,      // Progman (empty), WorkerW (empty), WorkerW > SHELLDLL_DefView > list
};

inline constexpr int FakeDesktopWidth = 640;
inline constexpr int FakeDesktopHeight = 480;

class FakeShell {
public:
    // Starts the shell process with `selectedIcons` of its four icons selected and the
    // window holding the icons in front; ok() tells whether it came up.
    FakeShell(ShellLayout layout, int selectedIcons);
    ~FakeShell();
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    bool ok() const { return ok_; }
    DWORD processId() const { return processId_; }

    // The child-process side: "--fake-shell <layout> <selected> <ready> <quit>".
    static bool IsChildCommand(int argc, char** argv);
    static int RunChild(int argc, char** argv);

private:
    HANDLE ready_ = nullptr;
    HANDLE quit_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    bool ok_ = false;
};

}  // namespace fwtest
