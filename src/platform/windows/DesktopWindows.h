// The Windows desktop as the host window sees it: the shell's icon windows, the two
// placements of the host window, and its window procedure. Windows only (HWND based).
#pragma once

#include <windows.h>

namespace platform::win {

// The desktop's icon windows, found once at start-up by FindDesktopIcons. If the shell
// restarts they go stale; only the double-click detection relies on them.
extern HWND DesktopIconHost;  // top-level window holding the icon view
extern HWND DesktopDefView;   // its "SHELLDLL_DefView" child
extern HWND DesktopIconList;  // the "SysListView32" titled "FolderView" inside it

// Fills the three globals from the first top-level window that has both children;
// false (and all three empty) when there is none.
bool FindDesktopIcons();
// The shell's desktop window: GetShellWindow when user32 has it, else "Progman".
HWND GetShellWindowHandle();
// The "WorkerW" of the shell's process that holds the icon view, when the icons are not
// in the shell window itself; null otherwise.
HWND FindIconWorkerW();
// The parent of the host window in icons-covered mode: the icons' WorkerW, else "Progman".
HWND GetDesktopParent();
// The icon list of the desktop as the shell has it now: inside the shell window, or inside
// the "WorkerW" that holds the icons once a wallpaper change has split them off; null when
// there is none.
HWND FindIconList();
// Icons-shown placement: owned by the desktop's icon list (in either layout) and pushed to
// the bottom of the z-order. False when there is no icon list (the window still goes down).
bool AttachBelowIcons(HWND window);
// The rectangle of all monitors in physical pixels, as SetWindowPos takes it (the program
// is aware of each monitor's scaling; Qt's sizes are scaled ones).
RECT VirtualScreenRect();
// The placement made on every show: over all monitors, then below the icons (iconsShown)
// or as a child of the desktop parent on top of the icons.
void PlaceHostWindow(HWND window, bool iconsShown);

// True when the desktop is the foreground window and the cursor is over its icon list.
bool IsCursorOverDesktop();
bool IsKeyDown(int virtualKey);
// The key code of the user's primary mouse button: VK_RBUTTON when the buttons are swapped
// (key states are those of the physical buttons).
int PrimaryButtonKey();
// Selected icons on the desktop; 0 when there is no icon list or it does not answer.
int GetDesktopSelectedCount();

// The host window's message handling. Any size change keeps the window over all monitors
// (VirtualScreenRect). With icons shown it keeps the window at the bottom of the z-order
// through every position change and activation and does not pass those messages on; every
// other message goes to oldProc (DefWindowProcW when null).
LRESULT HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool iconsShown,
                       WNDPROC oldProc);
// Puts HostWindowProc in front of the window's present procedure. The mode is kept with the
// window (not as a pointer into its owner, which may go before the window does) and read at
// every message; SetHostWindowIconsShown changes it at once.
bool InstallHostWindowProc(HWND window, bool iconsShown);
void SetHostWindowIconsShown(HWND window, bool iconsShown);

}  // namespace platform::win
