// The X11 side of putting the aquarium on the desktop: finding the desktop manager's window,
// preparing the host window for its two modes, input and bounding shapes, and whether a
// compositor runs. Plain functions over one private xcb connection (opened on first use from
// $DISPLAY), usable from the main thread; all of them return 0/false/empty when there is no
// X display. The event-driven parts live in X11EventSource, HostWindowKeeper and
// DesktopDoubleClickWatcher.
#pragma once

#include <QPoint>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class QWidget;
struct xcb_connection_t;

namespace platform::x11 {

using WindowId = std::uint32_t;

// ---- connection --------------------------------------------------------------------------
// The layer's own connection; nullptr when no X server answers. Thread-safe to obtain.
xcb_connection_t* Connection();
bool HasDisplay();
WindowId RootWindow();
int ScreenNumber();
std::uint32_t InternAtom(const char* name);  // cached; 0 without a display

// ---- windows of the desktop ----------------------------------------------------------------
// The client window the window manager put inside `topLevel` (the window carrying WM_STATE),
// or `topLevel` itself when it is not a frame.
WindowId ClientWindowOf(WindowId topLevel);
// The child of the root that contains `window` (its window-manager frame), or 0.
WindowId TopLevelOf(WindowId window);
// The desktop manager's client window (pcmanfm, xfdesktop or any other window of type
// _NET_WM_WINDOW_TYPE_DESKTOP), ignoring the windows in `ownWindows`; 0 when none runs.
WindowId FindDesktopManagerWindow(const std::vector<WindowId>& ownWindows = {});
bool IsDesktopTypeWindow(WindowId client);
QString WindowClass(WindowId window);  // WM_CLASS class part ("Pcmanfm"), "" when none
WindowId ActiveWindow();               // _NET_ACTIVE_WINDOW, 0 when none
// Client window under the pointer (pass-through input shapes are respected by the server);
// the root window when the pointer is over no window. `where`: the pointer's root position.
WindowId ClientWindowUnderPointer(QPoint* where = nullptr);

// ---- host window ---------------------------------------------------------------------------
// Icons shown: a frameless, per-pixel translucent window on the bottom layer that never takes
// focus and is skipped by taskbars and pagers. Call before the first show(); creates the
// native window. Make it one pixel taller than the screen (DesktopHost::WindowGeometry).
void PrepareIconsShownWindow(QWidget* window);
// Icons covered: an opaque frameless window of type _NET_WM_WINDOW_TYPE_DESKTOP, which the
// window manager keeps below normal windows; mapped after the desktop manager's window it
// lies over the icons. Call before the first show(); creates the native window.
void PrepareIconsCoveredWindow(QWidget* window);
// Appends skip-taskbar and skip-pager to _NET_WM_STATE of an unmapped window.
void SetSkipTaskbarAndPager(WindowId window);
// The same for a mapped window (Qt writes _NET_WM_STATE anew at every show): asks the window
// manager, unless both states are there already.
void EnsureSkipTaskbarAndPager(WindowId window);

// ---- shapes ---------------------------------------------------------------------------------
// Where the window takes mouse input (window coordinates); elsewhere clicks fall through to
// the windows below. An empty region lets every click through. Window managers drop a shape
// set before mapping: HostWindowKeeper applies it again after every map.
void SetInputShape(WindowId window, const QRegion& region);
// Where the window is drawn at all (also limits input). Used when no compositor runs, so that
// the transparent parts do not show as black.
void SetBoundingShape(WindowId window, const QRegion& region);
// Back to the plain rectangle of the window.
void ClearInputShape(WindowId window);
void ClearBoundingShape(WindowId window);

// ---- compositor ---------------------------------------------------------------------------
// True when a compositing manager owns _NET_WM_CM_S<screen>; only then do transparent pixels
// of a translucent window show what lies below. X11EventSource::compositingChanged tells
// when this changes.
bool IsCompositing();

// ---- helpers shared by the layer -----------------------------------------------------------
std::vector<std::uint32_t> Property32(WindowId window, std::uint32_t property, std::uint32_t type);
bool HasProperty(WindowId window, std::uint32_t property);
// An xcb reply, freed with free() when it goes.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;
// Children of the root, bottom to top.
std::vector<WindowId> TopLevelWindows();

}  // namespace platform::x11
