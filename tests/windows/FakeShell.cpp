#include "FakeShell.h"

#include <commctrl.h>

#include <cstring>

#include "TestSupport.h"

namespace fwtest {
namespace {

constexpr char ChildSwitch[] = "--fake-shell";

// Widens byte by byte, which is right for ASCII only. That suffices here: the switch and the event
// names consist of letters, digits and hyphens.
std::wstring WidenAscii(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

// The icon list ignores the mouse: the tests press buttons over it, and a real list would
// change its selection or start a drag in between the polls.
LRESULT CALLBACK MouseDeafListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR) {
    // Returning 0 swallows the button messages, and MA_NOACTIVATE keeps a click from activating
    // the window. The rest goes on to the list's own procedure.
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return 0;
        default:
            return DefSubclassProc(window, message, wParam, lParam);
    }
}

HWND MakeIconList(HWND defView, int selectedIcons) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"FolderView", WS_CHILD | WS_VISIBLE | LVS_ICON, 0,
                                0, FakeDesktopWidth, FakeDesktopHeight, defView, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!list) return nullptr;
    for (int i = 0; i < 4; ++i) {
        std::wstring text = L"icon " + std::to_wstring(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // The field takes a non-const pointer, hence the local string, which lives until
        // SendMessageW has returned.
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Selects the first icons; a count above 4 selects just the four that exist.
    for (int i = 0; i < selectedIcons && i < 4; ++i) {
        LVITEMW state{};
        // The message reads only the state and its mask, so no other field needs a value.
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
    }
    SetWindowSubclass(list, MouseDeafListProc, 1, 0);
    return list;
}

// A popup without a frame at the screen's origin, so screen and client coordinates agree. The tool
// window style keeps it off the taskbar.
HWND MakeTopLevel(const wchar_t* className, const wchar_t* title) {
    return CreateWindowExW(WS_EX_TOOLWINDOW, className, title, WS_POPUP | WS_VISIBLE, 0, 0,
                           FakeDesktopWidth, FakeDesktopHeight, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

FakeShell::FakeShell(ShellLayout layout, int selectedIcons) {
    // Process id and tick count keep the event names of different test runs and of successive
    // shells apart.
    const std::wstring tag =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    const std::wstring readyName = L"FinnwickTestShellReady-" + tag;
    const std::wstring quitName = L"FinnwickTestShellQuit-" + tag;
    // Both events are manual-reset and start unsignalled. Once set they stay set, so a quit sent
    // before the child waits for it is not lost.
    ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    quit_ = CreateEventW(nullptr, TRUE, FALSE, quitName.c_str());
    const wchar_t* layoutName = layout == ShellLayout::IconsInWorkerW ? L"workerw" : L"shell";
    // The order must match the indexes in RunChild: layout, icon count, ready name, quit name.
    // None contains a blank, so no quoting is needed.
    process_ = SpawnSelf(WidenAscii(ChildSwitch) + L" " + layoutName + L" " +
                         std::to_wstring(selectedIcons) + L" " + readyName + L" " + quitName);
    if (!process_) return;
    processId_ = GetProcessId(process_);
    // Waiting for the process as well means a child that fails early ends the wait at once instead
    // of after 30 seconds. Only the ready event, at index 0, counts as success.
    HANDLE either[2] = {ready_, process_};
    ok_ = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
}

FakeShell::~FakeShell() {
    // Must come before the wait, or the child would keep serving its windows and the wait would
    // run out.
    if (quit_) SetEvent(quit_);
    if (process_) {
        // This value is taken to mean that the child has not ended, and it is then killed so that
        // its windows do not disturb the next test.
        if (WaitExitCode(process_, 30000) == 0xFFFFFFFFu) TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    if (ready_) CloseHandle(ready_);
    if (quit_) CloseHandle(quit_);
}

bool FakeShell::IsChildCommand(int argc, char** argv) {
    // Six entries: the program, the switch and the four values that RunChild reads without
    // checking the count again.
    return argc == 6 && std::strcmp(argv[1], ChildSwitch) == 0;
}

int FakeShell::RunChild(int, char** argv) {
    const bool inWorkerW = std::strcmp(argv[2], "workerw") == 0;
    const int selectedIcons = std::atoi(argv[3]);
    for (const wchar_t* name : {L"Progman", L"WorkerW", L"SHELLDLL_DefView"})
        RegisterPlainClass(name);

    HWND progman = MakeTopLevel(L"Progman", L"Program Manager");
    HWND iconHost = progman;
    if (inWorkerW) {
        MakeTopLevel(L"WorkerW", L"");             // the wallpaper's WorkerW, empty
        iconHost = MakeTopLevel(L"WorkerW", L"");  // the icons' WorkerW, above it
    }
    HWND defView =
        CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, FakeDesktopWidth,
                        FakeDesktopHeight, iconHost, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND list = defView ? MakeIconList(defView, selectedIcons) : nullptr;
    if (!progman || !iconHost || !list) return 2;
    SetForegroundWindow(iconHost);
    // Handles the messages left from creating and activating the windows before the parent is told
    // that they are ready.
    PumpMessages();

    // Each event is opened with just the right it needs: setting for ready, waiting for quit.
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, WidenAscii(argv[4]).c_str());
    HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, WidenAscii(argv[5]).c_str());
    if (!ready || !quit) return 3;
    SetEvent(ready);
    // Serves its windows until told to quit; never outlives a stuck test by much.
    const ULONGLONG end = GetTickCount64() + 120000;
    while (GetTickCount64() < end) {
        // Wakes for the quit event, for a message or after 200 ms, so the time limit is checked
        // even when nothing arrives.
        if (MsgWaitForMultipleObjects(1, &quit, FALSE, 200, QS_ALLINPUT) == WAIT_OBJECT_0) return 0;
        PumpMessages();
    }
    return 4;
}

}  // namespace fwtest
