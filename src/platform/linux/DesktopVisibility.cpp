/*
 * Folds four signs that the aquarium cannot be seen into one flag and signals only when that flag
 * flips. The X11 screen saver and the session bus each store their own state and call Check at
 * once, while stacking and geometry events wait for a short timer. Check asks the X server afresh
 * about monitor power and covering windows. Without an event source or window id the constructor
 * subscribes to nothing.
 */
#include "platform/linux/DesktopVisibility.h"

#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>
#include <QDBusConnection>
#include <QRegion>

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::x11 {
namespace {

// The session's screen saver (xfce4-screensaver, light-locker, KDE's and others): active while
// it shows or the screen is locked.
const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

}  // namespace

DesktopVisibility::DesktopVisibility(std::uint32_t window, QObject* parent)
    : QObject(parent), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, &DesktopVisibility::Check);
    X11EventSource* events = X11EventSource::Instance();
    if (!events || !window_) return;
    const auto later = [this] {
        // A running timer is not restarted: a window dragged without pause still gets its check
        // 150 ms after the first event, where a restart would put it off until the drag ends.
        if (!settle_.isActive()) settle_.start();
    };
    connect(events, &X11EventSource::stackingChanged, this, later);
    connect(events, &X11EventSource::topLevelGeometryChanged, this, later);
    connect(events, &X11EventSource::screenSaverChanged, this, [this](bool active) {
        screenSaver_ = active;
        Check();
    });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(kSaverService, kSaverPath, kSaverService, QStringLiteral("ActiveChanged"), this,
                    SLOT(OnSaverActiveChanged(bool)));
    }
    Check();
}

void DesktopVisibility::OnSaverActiveChanged(bool active) {
    locked_ = active;
    Check();
}

void DesktopVisibility::Check() {
    settle_.stop();
    // The two stored flags come first, so that a locked or saved screen costs no round trips to
    // the X server.
    const bool unseen = screenSaver_ || locked_ || MonitorsOff() || CoveredByWindows();
    if (unseen == unseen_) return;
    unseen_ = unseen;
    emit unseenChanged(unseen_);
}

bool DesktopVisibility::MonitorsOff() const {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(c, &xcb_dpms_id);
    if (!dpms || !dpms->present) return false;
    Reply<xcb_dpms_info_reply_t> info(xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr));
    return info && info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

bool DesktopVisibility::CoveredByWindows() const {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const WindowId frame = TopLevelOf(window_);
    const std::vector<WindowId> tops = TopLevelWindows();  // bottom to top
    std::size_t first = 0;
    while (first < tops.size() && tops[first] != frame) ++first;
    if (first == tops.size()) return false;  // not on screen: nothing to decide
    ++first;

    // All requests first, then the answers: one round trip however many windows there are.
    struct Pending {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Pending> pending;
    pending.reserve(tops.size() - first);
    for (std::size_t i = first; i < tops.size(); ++i)
        pending.push_back({xcb_get_window_attributes(c, tops[i]), xcb_get_geometry(c, tops[i])});
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, RootWindow()), nullptr));
    QRegion covered;
    for (const Pending& p : pending) {
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, p.geometry, nullptr));
        // Unmapped and input-only windows paint nothing, and one destroyed since the list was made
        // yields no reply; none of them may count as cover.
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
            a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        const int border = g->border_width;
        // X11 sizes leave out the border, while x and y give its outer corner: width 100 with
        // border 2 covers 104 pixels.
        covered += QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border);
    }
    if (!root) return false;
    // On a 1920x1080 root, two 960x1080 windows at x 0 and 960 leave nothing over; any uncovered
    // strip keeps the aquarium seen.
    return QRegion(0, 0, root->width, root->height).subtracted(covered).isEmpty();
}

}  // namespace platform::x11
