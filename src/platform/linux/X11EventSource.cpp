/*
 * Turns the event queue of a private X connection into Qt signals. Instance opens the connection,
 * and the constructor selects events on the root window, starts the optional extensions and hangs
 * a socket notifier on the connection. From then on the notifier calls ReadEvents, which empties
 * the queue, emits some signals at once and gathers stacking and geometry changes into one signal
 * each per pass. WatchWindow and WatchPointer add single windows to the same stream. The extension
 * fields stay 0 where an extension is absent, and ReadEvents tests them before it compares event
 * numbers.
 */
#include "platform/linux/X11EventSource.h"

#include "platform/linux/X11Desktop.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <string>

namespace platform::x11 {

// The first call decides for the whole run, a null result included, so the application object must
// exist before it. That object becomes the parent and so deletes the source.
X11EventSource* X11EventSource::Instance() {
    static X11EventSource* instance = []() -> X11EventSource* {
        if (!HasDisplay() || !QCoreApplication::instance()) return nullptr;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            // xcb_connect returns an object even on failure, and it has to be released like a
            // working one.
            xcb_disconnect(c);
            return nullptr;
        }
        return new X11EventSource(c, QCoreApplication::instance());
    }();
    return instance;
}

X11EventSource::X11EventSource(xcb_connection_t* connection, QObject* parent)
    : QObject(parent), connection_(connection) {
    xcb_connection_t* c = connection_;
    const WindowId root = RootWindow();
    // On the root, the substructure mask reports maps, moves, restacking and destruction of its
    // direct children; the property mask is what brings changes of the active window.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    activeWindowAtom_ = InternAtom("_NET_ACTIVE_WINDOW");

    // Compositor: told by XFixes when the owner of _NET_WM_CM_S<n> changes or goes away.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes expects a client to announce its version before other requests. Just the exchange
        // matters, so the reply is freed unread.
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const std::string name = "_NET_WM_CM_S" + std::to_string(ScreenNumber());
        compositorSelection_ = InternAtom(name.c_str());
        xfixesFirstEvent_ = xfixes->first_event;
        xcb_xfixes_select_selection_input(
            c, root, compositorSelection_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }

    // Raw button events reach a client selecting them on the root whichever window gets the
    // click, and are queued by the server, so no press is missed between two looks.
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi && xi->present) {
        xcb_input_xi_query_version_reply_t* version =
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
        if (version && version->major_version >= 2) {
            // The request takes the mask words from the memory right behind the header, so the two
            // must lie together; mask_len counts words of four bytes, here 1.
            struct {
                xcb_input_event_mask_t head;
                uint32_t mask;
            } mask{};
            mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
            mask.head.mask_len = 1;
            mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                        XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
            xcb_input_xi_select_events(c, root, 1, &mask.head);
            // Set after the selection, and just for version 2 or later, so HasRawButtons stays
            // false when raw events were not asked for.
            xiOpcode_ = xi->major_opcode;
        }
        free(version);
    }
    // The server's screen saver: on when the saver starts (also when the monitors' power saving
    // is forced on), off at the next input.
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (saver && saver->present) {
        screenSaverFirstEvent_ = saver->first_event;
        xcb_screensaver_select_input(c, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    }
    ReadButtonMapping();
    xcb_flush(c);

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11EventSource::ReadEvents);
    ReadEvents();  // anything queued while the replies above were read
}

X11EventSource::~X11EventSource() {
    xcb_disconnect(connection_);
}

// Asks the server for the button order. The table is emptied first, so after a failed request
// ReadEvents passes physical numbers on unchanged.
void X11EventSource::ReadButtonMapping() {
    xcb_get_pointer_mapping_reply_t* r =
        xcb_get_pointer_mapping_reply(connection_, xcb_get_pointer_mapping(connection_), nullptr);
    buttonMapping_.clear();
    if (r) {
        const uint8_t* map = xcb_get_pointer_mapping_map(r);
        buttonMapping_.assign(map, map + xcb_get_pointer_mapping_map_length(r));
    }
    free(r);
}

// An event mask replaces the one this connection set on the window before, so calling both this
// and WatchPointer for one window leaves just the later choice in force. Masks of other clients
// are not touched.
void X11EventSource::WatchWindow(std::uint32_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

// X lets one client at a time select button presses on a window, so no other connection may hold
// that selection here.
void X11EventSource::WatchPointer(std::uint32_t window) {
    // Motion only while a button is held: what the toolkit gives a widget without tracking.
    const uint32_t mask =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

void X11EventSource::ReadEvents() {
    const WindowId root = RootWindow();
    bool stackChanged = false;
    bool geometryChanged = false;
    if (xcb_connection_has_error(connection_)) {
        // A closed socket stays readable, so the notifier would otherwise fire without end.
        notifier_->setEnabled(false);  // the server is gone: nothing more will come
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events sent by another client with SendEvent; without it they match
        // the same cases.
        const uint8_t type = event->response_type & 0x7f;
        switch (type) {
            case XCB_MAP_NOTIFY: {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // The same kind of event comes through the root for any top-level window and
                // through the window itself after WatchWindow; the event field tells which.
                if (e->event != root)
                    emit windowMapped(e->window);
                else
                    stackChanged = true;
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                // Reports from a watched window itself are left out, so the table holds just what
                // the root says about its children.
                if (e->event != root) break;
                auto [it, inserted] = topLevels_.try_emplace(e->window);
                TopLevel& seen = it->second;
                // A window seen for the first time has nothing to compare with and counts as both
                // changes. Later, a drag from x 100 to 110 over the same sibling sets just
                // geometryChanged.
                if (inserted || seen.above != e->above_sibling) stackChanged = true;
                if (inserted || seen.x != e->x || seen.y != e->y || seen.width != e->width ||
                    seen.height != e->height)
                    geometryChanged = true;
                seen = {e->above_sibling, e->x, e->y, e->width, e->height};
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // The server may give the number to a new window, which must not be compared with
                // the old one's values.
                topLevels_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                stackChanged = true;
                break;
            case XCB_UNMAP_NOTIFY:
            case XCB_REPARENT_NOTIFY:
                stackChanged = true;
                break;
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE:
            case XCB_MOTION_NOTIFY: {
                // the three share their layout
                auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
                PointerEvent p;
                p.window = e->event;
                p.kind = type == XCB_BUTTON_PRESS     ? PointerEvent::Kind::Press
                         : type == XCB_BUTTON_RELEASE ? PointerEvent::Kind::Release
                                                      : PointerEvent::Kind::Motion;
                // In a motion event the detail field is no button number.
                p.button = type == XCB_MOTION_NOTIFY ? 0 : e->detail;
                p.x = e->event_x;
                p.y = e->event_y;
                p.rootX = e->root_x;
                p.rootY = e->root_y;
                p.state = e->state;
                p.time = e->time;
                emit pointer(p);
                break;
            }
            // Sent to every client unasked when the button order changes, so the table stays
            // current.
            case XCB_MAPPING_NOTIFY:
                if (reinterpret_cast<xcb_mapping_notify_event_t*>(event)->request ==
                    XCB_MAPPING_POINTER)
                    ReadButtonMapping();
                break;
            case XCB_PROPERTY_NOTIFY: {
                auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // The event says that the property changed but not its new value, which is
                // therefore read afresh.
                if (e->window == root && e->atom == activeWindowAtom_)
                    emit activeWindowChanged(ActiveWindow());
                break;
            }
            case XCB_GE_GENERIC: {
                auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                if (xiOpcode_ && ge->extension == xiOpcode_ &&
                    (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS ||
                     ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)) {
                    auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                    int button = static_cast<int>(raw->detail);
                    // Raw events carry physical numbers. With the table 3, 2, 1 of a left-handed
                    // mouse, physical button 3 becomes 1, the primary one. Numbers outside the
                    // table stay as they are.
                    if (button >= 1 && button <= static_cast<int>(buttonMapping_.size()))
                        button = buttonMapping_[button - 1];
                    emit rawButton(ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS, button, raw->time);
                }
                break;
            }
            default:
                // The server assigns extension event numbers at run time, so they cannot be case
                // labels.
                if (screenSaverFirstEvent_ &&
                    type == screenSaverFirstEvent_ + XCB_SCREENSAVER_NOTIFY) {
                    auto* e = reinterpret_cast<xcb_screensaver_notify_event_t*>(event);
                    emit screenSaverChanged(e->state == XCB_SCREENSAVER_STATE_ON ||
                                            e->state == XCB_SCREENSAVER_STATE_CYCLE);
                } else if (xfixesFirstEvent_ &&
                           type == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                    auto* e = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                    if (e->selection == compositorSelection_)
                        emit compositingChanged(e->owner != XCB_WINDOW_NONE &&
                                                e->subtype ==
                                                    XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER);
                }
                break;
        }
        // Every case must leave by break to get here, as xcb hands over ownership of each event.
        free(event);
    }
    // Emitted after the loop, so a burst of restacking gives listeners one signal.
    if (stackChanged) emit stackingChanged();
    if (geometryChanged) emit topLevelGeometryChanged();
}

}  // namespace platform::x11
