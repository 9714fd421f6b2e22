/*
 * Asks the X server about windows and changes their shapes, types and states, over one private
 * connection opened on first use and shared by the whole process. Queries wait for the server's
 * reply, and a window that has vanished meanwhile shows up as a null reply, which they treat as
 * nothing found. Changes are only queued by xcb, so they are followed by a flush to send them.
 * Without a display the connection stays null and the X requests are skipped. The two Prepare
 * functions set a Qt window's flags first and then write X properties on its native window.
 */
#include "platform/linux/X11Desktop.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::x11 {
namespace {

// Either fully set up or left at its defaults: connection is assigned last, once a screen was
// found, so a non-null connection implies a valid root. atomLock guards atoms alone; the other
// fields do not change after construction.
struct DisplayState {
    xcb_connection_t* connection = nullptr;
    WindowId root = 0;
    int screenNumber = 0;
    std::mutex atomLock;
    std::unordered_map<std::string, xcb_atom_t> atoms;

    DisplayState() {
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        // xcb_connect returns an object even when it fails, so the failure has to be asked for,
        // and the failed object still has to be released with xcb_disconnect.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The setup lists the screens in order, so the number from the display string is reached
        // by stepping: for screen 1 the iterator advances once.
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (!it.data) {
            xcb_disconnect(c);
            return;
        }
        connection = c;
        root = it.data->root;
        screenNumber = screen;
    }
    // Kept open for the life of the process: the layer's windows and events outlive any owner.
};

DisplayState& Display() {
    // A function-local static is initialised exactly once even if several threads arrive together.
    // A failed connection is therefore kept too and is not tried again.
    static DisplayState state;
    return state;
}

// The shape extension takes 16-bit rectangles; QRegion's own rectangles are y-x banded.
// Shapes follow moving fish, so the buffer is kept between calls instead of reallocated.
const std::vector<xcb_rectangle_t>& RectanglesOf(const QRegion& region) {
    // A rectangle beyond 16 bits would wrap round to somewhere else on the window: what lies
    // outside the range is dropped (callers give the window's part only; this is the last
    // guard).
    static const QRect kSixteenBits(INT16_MIN, INT16_MIN, UINT16_MAX, UINT16_MAX);
    // One buffer per thread, so threads do not overwrite each other's rectangles. The returned
    // reference holds its contents only until the next call on the same thread.
    thread_local std::vector<xcb_rectangle_t> out;
    out.clear();
    for (const QRect& whole : region) {
        // Cuts to -32768 .. 32766 on both axes. A rectangle at x = -40000 with width 10000 ends at
        // -30001 and is kept as x = -32768 with width 2768; one starting at x = 40000 becomes
        // empty and is skipped. Cutting all rectangles by the same bounds keeps their banded
        // order, which ApplyShape promises to the server.
        const QRect r = whole & kSixteenBits;
        if (r.isEmpty()) continue;
        out.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                       static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    return out;
}

// Replaces the window's whole shape of this kind. An empty region sends zero rectangles and so
// sets an empty shape, which is not the same as having none: going back to the unshaped window
// takes ResetShape.
void ApplyShape(WindowId window, xcb_shape_kind_t kind, const QRegion& region) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const std::vector<xcb_rectangle_t>& rects = RectanglesOf(region);
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
}

void ResetShape(WindowId window, xcb_shape_kind_t kind) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    // A mask of None removes the client's shape, and the server falls back to the window's full
    // rectangle, following later resizes.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(c);
}

// Replaces any earlier list of types with this single one. The change is only queued here;
// SetSkipTaskbarAndPager, called next by PrepareIconsCoveredWindow, flushes it.
void SetWindowType(WindowId window, const char* typeAtom) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    const xcb_atom_t type = InternAtom(typeAtom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, InternAtom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
}

}  // namespace

xcb_connection_t* Connection() {
    return Display().connection;
}
bool HasDisplay() {
    return Connection() != nullptr;
}
WindowId RootWindow() {
    return Display().root;
}
int ScreenNumber() {
    return Display().screenNumber;
}

// Looks the name up in the cache and asks the server only on a miss. The lock is held across that
// round trip, so a second thread wanting the same name waits and then finds it cached. Returns 0,
// the same value as XCB_ATOM_NONE, without a display or when the request fails.
std::uint32_t InternAtom(const char* name) {
    DisplayState& d = Display();
    if (!d.connection) return 0;
    std::lock_guard<std::mutex> lock(d.atomLock);
    auto found = d.atoms.find(name);
    if (found != d.atoms.end()) return found->second;
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        d.connection, xcb_intern_atom(d.connection, 0, std::strlen(name), name), nullptr));
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    // A failure is not cached, so the next call for this name asks again.
    if (atom != XCB_ATOM_NONE) d.atoms.emplace(name, atom);
    return atom;
}

// Reads a list of 32-bit values such as atoms or window ids. The result is empty for a missing
// property, one of another type or format, or a failed request, so callers cannot tell these
// apart. The request's length counts 32-bit units: at most the first 1024 values are returned.
std::vector<std::uint32_t> Property32(WindowId window, std::uint32_t property, std::uint32_t type) {
    std::vector<std::uint32_t> out;
    xcb_connection_t* c = Connection();
    if (!c || !window || !property) return out;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (r && r->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        // The value length is in bytes: 12 bytes give 3 values.
        out.assign(data, data + xcb_get_property_value_length(r.get()) / 4);
    }
    return out;
}

// Asks for zero bytes of any type, so only the header travels. The server reports type None just
// when the property does not exist, hence a property with an empty value still counts as present.
bool HasProperty(WindowId window, std::uint32_t property) {
    xcb_connection_t* c = Connection();
    if (!c || !window || !property) return false;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr));
    return r && r->type != XCB_ATOM_NONE;
}

// The root's direct children, in the server's stacking order from bottom to top. Under a window
// manager that reparents, these are frames rather than the programs' own windows; ClientWindowOf
// leads from one to the other.
std::vector<WindowId> TopLevelWindows() {
    std::vector<WindowId> out;
    xcb_connection_t* c = Connection();
    if (!c) return out;
    Reply<xcb_query_tree_reply_t> r(
        xcb_query_tree_reply(c, xcb_query_tree(c, RootWindow()), nullptr));
    if (!r) return out;
    const xcb_window_t* children = xcb_query_tree_children(r.get());
    out.assign(children, children + xcb_query_tree_children_length(r.get()));
    return out;
}

// Finds the window carrying WM_STATE, which window managers put on the client and not on their
// frame. When none is found the argument itself comes back, so a caller gets a usable id even
// without a window manager.
WindowId ClientWindowOf(WindowId topLevel) {
    xcb_connection_t* c = Connection();
    if (!c || !topLevel) return topLevel;
    const xcb_atom_t wmState = InternAtom("WM_STATE");
    if (HasProperty(topLevel, wmState)) return topLevel;
    // Breadth first, like XmuClientWindow; frames are shallow, so stop early.
    std::vector<WindowId> queue{topLevel};
    // The queue grows inside the loop, so it is walked by index; an iterator would be invalidated
    // by push_back. At most 64 windows have their children listed, which bounds the number of
    // round trips.
    for (size_t i = 0; i < queue.size() && i < 64; ++i) {
        Reply<xcb_query_tree_reply_t> r(
            xcb_query_tree_reply(c, xcb_query_tree(c, queue[i]), nullptr));
        if (!r) continue;
        const xcb_window_t* children = xcb_query_tree_children(r.get());
        const int n = xcb_query_tree_children_length(r.get());
        for (int k = 0; k < n; ++k) {
            if (HasProperty(children[k], wmState)) return children[k];
            queue.push_back(children[k]);
        }
    }
    return topLevel;
}

// Climbs from a window to its ancestor directly below the root. For a client inside a frame, the
// first step finds the frame as parent, the second finds the root, and the frame is returned.
// Gives 0 for the root itself, for a window that vanished on the way, and after 32 levels.
WindowId TopLevelOf(WindowId window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return 0;
    const WindowId root = RootWindow();
    if (window == root) return 0;
    for (int depth = 0; depth < 32; ++depth) {
        Reply<xcb_query_tree_reply_t> r(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!r) return 0;
        if (r->parent == root || r->parent == XCB_WINDOW_NONE) return window;
        window = r->parent;
    }
    return 0;
}

// The property may list several types in order of preference; a match at any position counts.
bool IsDesktopTypeWindow(WindowId client) {
    const xcb_atom_t desktop = InternAtom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (std::uint32_t type :
         Property32(client, InternAtom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM)) {
        if (type == desktop) return true;
    }
    return false;
}

// Returns the class, the second of the two strings in WM_CLASS. For "xfdesktop\0Xfdesktop\0" the
// length is 20 and instanceEnd is 9, so the class is read from offset 10 with at most 10 bytes
// left. The property's data need not end in a zero byte, which is why both searches are bounded by
// the length.
QString WindowClass(WindowId window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return {};
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!r || r->format != 8) return {};
    const char* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    const int length = xcb_get_property_value_length(r.get());
    // "instance\0class\0"
    const int instanceEnd = static_cast<int>(strnlen(data, length));
    // Without a second string the instance name stands in for the class.
    if (instanceEnd + 1 >= length) return QString::fromLocal8Bit(data, instanceEnd);
    return QString::fromLocal8Bit(
        data + instanceEnd + 1,
        static_cast<int>(strnlen(data + instanceEnd + 1, length - instanceEnd - 1)));
}

// Tries the marked desktop type over all candidates before falling back to name and size, so a
// marked window wins wherever it is in the list. The program's own windows are left out because
// PrepareIconsCoveredWindow gives them the same desktop type. Returns 0 when neither pass finds
// one.
WindowId FindDesktopManagerWindow(const std::vector<WindowId>& ownWindows) {
    if (!HasDisplay()) return 0;
    auto isOwn = [&](WindowId w) {
        for (WindowId own : ownWindows) {
            if (own == w) return true;
        }
        return false;
    };
    // The managed clients first; a desktop without a window manager has no client list.
    std::vector<WindowId> candidates =
        Property32(RootWindow(), InternAtom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (candidates.empty()) {
        for (WindowId top : TopLevelWindows()) candidates.push_back(ClientWindowOf(top));
    }
    for (WindowId client : candidates) {
        if (!isOwn(client) && IsDesktopTypeWindow(client)) return client;
    }
    // A desktop manager that does not mark its window: known by name and by covering the
    // whole screen (the same programs' file-manager windows are smaller).
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = nullptr;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it)) {
        // The screen is matched by its root window, so the size compared below belongs to the
        // screen this connection works on.
        if (it.data->root == RootWindow()) screen = it.data;
    }
    for (WindowId client : candidates) {
        if (isOwn(client) || !screen) continue;
        const QString cls = WindowClass(client).toLower();
        if (cls != QLatin1String("pcmanfm") && cls != QLatin1String("xfdesktop")) continue;
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
        if (g && g->width >= screen->width_in_pixels && g->height >= screen->height_in_pixels)
            return client;
    }
    return 0;
}

// Returns 0 both when the property is missing and when the window manager has set it to None.
WindowId ActiveWindow() {
    const auto active = Property32(RootWindow(), InternAtom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active.front();
}

// The result has three cases: 0 when the query fails, the root when the pointer is over no
// top-level window, otherwise the client inside the top-level window. The position is in root
// coordinates and is written only after a successful query, so on failure the caller's point keeps
// its old value.
WindowId ClientWindowUnderPointer(QPoint* where) {
    xcb_connection_t* c = Connection();
    if (!c) return 0;
    Reply<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, RootWindow()), nullptr));
    if (!r) return 0;
    if (where) *where = QPoint(r->root_x, r->root_y);
    if (r->child == XCB_WINDOW_NONE) return RootWindow();
    return ClientWindowOf(r->child);
}

// Writes the property directly, which suits a window not yet mapped: the window manager reads it
// when mapping. For a window already managed, EnsureSkipTaskbarAndPager asks the window manager
// instead.
void SetSkipTaskbarAndPager(WindowId window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    // Qt keeps what is already in _NET_WM_STATE when it maps the window.
    const xcb_atom_t states[2] = {InternAtom("_NET_WM_STATE_SKIP_TASKBAR"),
                                  InternAtom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, InternAtom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, 2, states);
    xcb_flush(c);
}

void EnsureSkipTaskbarAndPager(WindowId window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const xcb_atom_t skipTaskbar = InternAtom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = InternAtom("_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t netWmState = InternAtom("_NET_WM_STATE");
    int found = 0;
    for (std::uint32_t state : Property32(window, netWmState, XCB_ATOM_ATOM)) {
        if (state == skipTaskbar || state == skipPager) ++found;
    }
    if (found == 2) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = netWmState;
    message.data.data32[0] = 1;  // _NET_WM_STATE_ADD
    message.data.data32[1] = skipTaskbar;
    message.data.data32[2] = skipPager;
    message.data.data32[3] = 1;  // from an application
    // The event goes to the root with the substructure masks, where the window manager listens. It
    // owns the state of a mapped window and updates the property itself.
    xcb_send_event(c, 0, RootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void PrepareIconsShownWindow(QWidget* window) {
    if (!window) return;
    // Without WindowDoesNotAcceptFocus a click on a fish focuses the full-screen window and
    // some window managers then lift it over everything.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // winId() creates the native window if there is none yet. The flags and the translucent
    // background must be set before it: they decide how that window is created, and a later change
    // of flags could replace it, losing the properties written to the old id.
    const WindowId id = static_cast<WindowId>(window->winId());
    SetSkipTaskbarAndPager(id);
}

// The opaque counterpart, marked as a desktop window. As above, flags and attributes come before
// winId(), and the X properties after it.
void PrepareIconsCoveredWindow(QWidget* window) {
    if (!window) return;
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    const WindowId id = static_cast<WindowId>(window->winId());
    SetWindowType(id, "_NET_WM_WINDOW_TYPE_DESKTOP");
    SetSkipTaskbarAndPager(id);
}

// Clicks outside the region go to whatever lies beneath the window; an empty region lets all of
// them through. Drawing is not affected.
void SetInputShape(WindowId window, const QRegion& region) {
    ApplyShape(window, XCB_SHAPE_SK_INPUT, region);
}

// Cuts the window itself to the region: outside it nothing is drawn and no clicks arrive.
void SetBoundingShape(WindowId window, const QRegion& region) {
    ApplyShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

void ClearInputShape(WindowId window) {
    ResetShape(window, XCB_SHAPE_SK_INPUT);
}
void ClearBoundingShape(WindowId window) {
    ResetShape(window, XCB_SHAPE_SK_BOUNDING);
}

// A compositing manager announces itself by owning a selection named after the screen,
// "_NET_WM_CM_S0" for screen 0. The owner is asked for on each call, so a compositor started or
// stopped in between is noticed.
bool IsCompositing() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(ScreenNumber());
    Reply<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, InternAtom(name.c_str())), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

}  // namespace platform::x11
