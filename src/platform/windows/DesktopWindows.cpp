/*
 * Finds the shell's icon windows, places the host window relative to them and handles its
 * messages. PlaceHostWindow has two outcomes: owned by the icon list at the bottom of the z-order,
 * or a child of the desktop parent on top of the icons. InstallHostWindowProc keeps the previous
 * procedure and the mode as window properties; InstalledHostProc looks them up at every message
 * and hands them to HostWindowProc. The three globals serve only the cursor and selection queries,
 * which answer false and 0 until FindDesktopIcons has filled them. Placement searches the windows
 * afresh instead.
 */
#include "platform/windows/DesktopWindows.h"

#include <commctrl.h>

namespace platform::win {

HWND DesktopIconHost = nullptr;
HWND DesktopDefView = nullptr;
HWND DesktopIconList = nullptr;

namespace {

constexpr UINT KeepFlags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
constexpr wchar_t OldProcProperty[] = L"FinnwickHostOldProc";
constexpr wchar_t ModeProperty[] = L"FinnwickHostIconsShown";

// Set while this thread moves the host window to the bottom: that move is a position
// change of its own and must not start another one.
thread_local bool placingAtBottom = false;

// KeepFlags leaves out SWP_NOZORDER, so the z-order is all that changes and the zeros are ignored.
// The call sends WM_WINDOWPOSCHANGING back to the window, which is why HostWindowProc needs
// placingAtBottom.
void PushToBottom(HWND window) {
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, KeepFlags);
}

// Runs on a thread of its own, so the wait does not hold up the window's messages.
DWORD WINAPI PushToBottomLater(void* window) {
    // Activation finishes after the message; this catches what it did to the z-order.
    Sleep(10);
    PushToBottom(static_cast<HWND>(window));
    return 0;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

bool HasUntitledDefView(HWND parent) {
    for (HWND child = FindWindowExW(parent, nullptr, L"SHELLDLL_DefView", nullptr); child;
         child = FindWindowExW(parent, child, L"SHELLDLL_DefView", nullptr)) {
        // Room for one character and the terminator is enough to tell an empty title from any
        // other.
        wchar_t title[2] = {};
        if (GetWindowTextW(child, title, 2) == 0) return true;
    }
    return false;
}

// Returning TRUE goes on to the next top-level window, FALSE ends the search. The globals are set
// together once both children are found, so a partial match leaves no trace.
BOOL CALLBACK FindIconsIn(HWND topLevel, LPARAM) {
    HWND defView = FindWindowExW(topLevel, nullptr, L"SHELLDLL_DefView", nullptr);
    if (!defView) return TRUE;
    HWND list = FindWindowExW(defView, nullptr, L"SysListView32", L"FolderView");
    if (!list) return TRUE;
    DesktopIconHost = topLevel;
    DesktopDefView = defView;
    DesktopIconList = list;
    return FALSE;
}

LRESULT CALLBACK InstalledHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Both properties are read before WM_NCDESTROY removes them, so this last message still
    // reaches the old procedure in the right mode.
    const auto oldProc = reinterpret_cast<WNDPROC>(GetPropW(window, OldProcProperty));
    const bool iconsShown = GetPropW(window, ModeProperty) != nullptr;
    if (message == WM_NCDESTROY) {
        RemovePropW(window, OldProcProperty);
        RemovePropW(window, ModeProperty);
    }
    return HostWindowProc(window, message, wParam, lParam, iconsShown, oldProc);
}

// Whatever size the toolkit asks for, the window covers exactly all monitors: its sizes are
// scaled ones, and rounded back to pixels they may be one more than the screen (at 150 %).
void KeepOverAllMonitors(HWND window, WINDOWPOS* position) {
    // A pure move or z-order change carries SWP_NOSIZE and passes unaltered.
    if (!position || (position->flags & SWP_NOSIZE)) return;
    const RECT screen = VirtualScreenRect();
    if (screen.right <= screen.left || screen.bottom <= screen.top) return;
    position->cx = screen.right - screen.left;
    position->cy = screen.bottom - screen.top;
    if (!(position->flags & SWP_NOMOVE)) {
        // A child's position is relative to its parent, a top-level window's to the screen. With a
        // 1920 pixel wide monitor left of the primary one, screen.left is -1920: the child gets x
        // = 0, the top-level window x = -1920.
        const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
        position->x = child ? 0 : screen.left;
        position->y = child ? 0 : screen.top;
    }
}

}  // namespace

bool FindDesktopIcons() {
    DesktopIconHost = DesktopDefView = DesktopIconList = nullptr;
    // EnumWindows also returns FALSE when the callback stops it, so success is judged by the
    // global and not by its result.
    EnumWindows(FindIconsIn, 0);
    return DesktopIconList != nullptr;
}

HWND GetShellWindowHandle() {
    using GetShellWindowFunction = HWND(WINAPI*)();
    HWND shell = nullptr;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        const auto getShellWindow = reinterpret_cast<GetShellWindowFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetShellWindow")));
        if (getShellWindow) shell = getShellWindow();
    }
    if (shell && IsWindow(shell)) return shell;
    return FindWindowW(L"Progman", nullptr);
}

HWND FindIconWorkerW() {
    HWND shell = GetShellWindowHandle();
    if (!shell) return nullptr;
    if (FindWindowExW(shell, nullptr, L"SHELLDLL_DefView", nullptr)) return nullptr;
    const DWORD shellProcess = ProcessOf(shell);
    HWND worker = nullptr;
    // Each search resumes behind the previous WorkerW. The limit of 101 steps ends the walk even
    // if windows change their order meanwhile.
    for (int i = 0; i <= 100; ++i) {
        worker = FindWindowExW(nullptr, worker, L"WorkerW", nullptr);
        if (!worker) break;
        if (ProcessOf(worker) == shellProcess && HasUntitledDefView(worker)) return worker;
    }
    return nullptr;
}

HWND GetDesktopParent() {
    if (HWND worker = FindIconWorkerW()) return worker;
    // Window class names are compared without regard to case, so this finds "Progman".
    return FindWindowW(L"ProgMan", nullptr);
}

HWND FindIconList() {
    HWND holder = FindIconWorkerW();
    if (!holder) holder = GetShellWindowHandle();
    if (!holder) return nullptr;
    HWND defView = FindWindowExW(holder, nullptr, L"SHELLDLL_DefView", nullptr);
    return defView ? FindWindowExW(defView, nullptr, L"SysListView32", nullptr) : nullptr;
}

bool AttachBelowIcons(HWND window) {
    // Searched anew at every placement: the layout changes with the wallpaper.
    HWND iconList = FindIconList();
    // For a top-level window this index sets the owner, not the parent: the window keeps its
    // screen coordinates.
    if (iconList) SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(iconList));
    PushToBottom(window);
    return iconList != nullptr;
}

RECT VirtualScreenRect() {
    // The origin is negative when a monitor lies left of or above the primary one: x = -1920 with
    // a width of 3840 gives right = 1920.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void PlaceHostWindow(HWND window, bool iconsShown) {
    if (!window) return;
    const RECT screen = VirtualScreenRect();
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    if (iconsShown) {
        if (width > 0 && height > 0)
            SetWindowPos(window, nullptr, screen.left, screen.top, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        AttachBelowIcons(window);
        return;
    }
    // Without a desktop parent the window stays where it is. As a child its origin is that
    // of the desktop window, which covers all monitors.
    HWND parent = GetDesktopParent();
    if (parent) SetParent(window, parent);
    if (width > 0 && height > 0)
        SetWindowPos(window, nullptr, parent ? 0 : screen.left, parent ? 0 : screen.top, width,
                     height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Raises the window among its new siblings, which puts it over the icon view. SetParent must
    // come first.
    if (parent) BringWindowToTop(window);
}

bool IsCursorOverDesktop() {
    wchar_t className[256] = {};
    HWND foreground = GetForegroundWindow();
    if (!foreground || GetClassNameW(foreground, className, 256) == 0) return false;
    if (lstrcmpW(className, L"Progman") != 0 && lstrcmpW(className, L"WorkerW") != 0) return false;
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return false;
    HWND under = WindowFromPoint(cursor);
    // The globals may be null, hence the test of the window under the cursor first: null must not
    // match null.
    return under && (under == DesktopIconList || under == DesktopDefView);
}

bool IsKeyDown(int virtualKey) {
    // The top bit of the SHORT means "down now" and makes it negative. The lowest bit alone, a
    // press since an earlier call, gives 1 and does not count.
    return GetAsyncKeyState(virtualKey) < 0;
}

int PrimaryButtonKey() {
    return GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
}

int GetDesktopSelectedCount() {
    if (!DesktopIconList) return 0;
    // The list belongs to the shell's process: a hung shell must not stall the caller.
    DWORD_PTR count = 0;
    // The message carries no pointers, so it works across processes. The caller waits 200 ms at
    // most.
    if (!SendMessageTimeoutW(DesktopIconList, LVM_GETSELECTEDCOUNT, 0, 0, SMTO_ABORTIFHUNG, 200,
                             &count))
        return 0;
    return static_cast<int>(count);
}

LRESULT HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool iconsShown,
                       WNDPROC oldProc) {
    // Runs in both modes and ahead of the switch, which returns at once for this message when
    // icons are shown.
    if (message == WM_WINDOWPOSCHANGING)
        KeepOverAllMonitors(window, reinterpret_cast<WINDOWPOS*>(lParam));
    if (iconsShown) {
        switch (message) {
            case WM_WINDOWPOSCHANGING: {
                // PushToBottom re-enters this procedure with the same message before it returns.
                // The flag makes the inner call skip the push, which would otherwise recurse
                // without end.
                if (!placingAtBottom) {
                    placingAtBottom = true;
                    PushToBottom(window);
                    placingAtBottom = false;
                }
                // The change under way would otherwise undo the move: it goes to the bottom
                // as well, and without activating (an activating change always raises the
                // window under Wine).
                auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
                if (position) {
                    // Windows carries out the change with the values left in this structure. A
                    // change with SWP_NOZORDER needs no new place, as the push above has already
                    // moved the window.
                    if (!(position->flags & SWP_NOZORDER)) position->hwndInsertAfter = HWND_BOTTOM;
                    position->flags |= SWP_NOACTIVATE;
                }
                return 0;
            }
            case WM_ACTIVATE:
            case WM_ACTIVATEAPP:
                // Closing the handle does not stop the thread. If none can be started, the
                // immediate push below still happens.
                if (HANDLE thread = CreateThread(nullptr, 0, PushToBottomLater, window, 0, nullptr))
                    CloseHandle(thread);
                PushToBottom(window);
                return 0;
            default:
                break;
        }
    }
    // A procedure obtained from GetWindowLongPtrW may be a special handle rather than an address,
    // so it has to go through CallWindowProcW.
    if (oldProc) return CallWindowProcW(oldProc, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void SetHostWindowIconsShown(HWND window, bool iconsShown) {
    // The property holds the value itself: present is "icons shown".
    if (iconsShown)
        SetPropW(window, ModeProperty, reinterpret_cast<HANDLE>(1));
    else
        RemovePropW(window, ModeProperty);
}

bool InstallHostWindowProc(HWND window, bool iconsShown) {
    if (!window) return false;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // On a repeated call only the mode is updated. Storing InstalledHostProc as its own old
    // procedure would make it call itself endlessly.
    if (current != InstalledHostProc) {
        // Stored before the switch, so that the first message through the new procedure finds
        // where to pass it on. On failure the window keeps its present procedure.
        if (!SetPropW(window, OldProcProperty, reinterpret_cast<HANDLE>(current))) return false;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InstalledHostProc));
    }
    SetHostWindowIconsShown(window, iconsShown);
    return true;
}

}  // namespace platform::win
