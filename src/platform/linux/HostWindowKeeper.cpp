#include "platform/linux/HostWindowKeeper.h"

#include "platform/linux/ClickWindow.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

#include <xcb/xcb.h>
#include <QDateTime>
#include <QWidget>

#include <cstdlib>

namespace platform::x11 {
namespace {

// Stacking corrections allowed per second: a window manager that refuses to restack must not
// make us ask forever.
constexpr int kMaxCorrectionsPerSecond = 10;

bool IsViewable(xcb_connection_t* c, WindowId w, bool& overrideRedirect) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    overrideRedirect = a && a->override_redirect;
    free(a);
    return viewable;
}

// A managed window that must stay above the host: anything but the desktop, docks and panels,
// and windows that asked for the bottom layer themselves.
bool IsNormalClient(WindowId client) {
    if (!HasProperty(client, InternAtom("WM_STATE"))) return false;
    const std::uint32_t desktop = InternAtom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const std::uint32_t dock = InternAtom("_NET_WM_WINDOW_TYPE_DOCK");
    for (std::uint32_t type :
         Property32(client, InternAtom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM)) {
        if (type == desktop || type == dock) return false;
    }
    const std::uint32_t below = InternAtom("_NET_WM_STATE_BELOW");
    for (std::uint32_t state : Property32(client, InternAtom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        if (state == below) return false;
    }
    return true;
}

// A restack request on the client window; a reparenting window manager gets it as a
// ConfigureRequest and restacks the frame within the window's layer.
void RequestStacking(WindowId client, WindowId sibling, uint32_t mode) {
    xcb_connection_t* c = Connection();
    if (sibling) {
        const uint32_t values[2] = {sibling, mode};
        xcb_configure_window(c, client, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        xcb_configure_window(c, client, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
    xcb_flush(c);
}

}  // namespace

HostWindowKeeper::HostWindowKeeper(QWidget* window, QObject* parent)
    : QObject(parent), window_(window) {
    X11EventSource* events = X11EventSource::Instance();
    if (!window_ || !events) return;
    id_ = static_cast<std::uint32_t>(window_->winId());
    // Window managers restack in several steps; look once things have settled.
    settle_.setSingleShot(true);
    settle_.setInterval(10);
    connect(&settle_, &QTimer::timeout, this, &HostWindowKeeper::CheckStacking);
    events->WatchWindow(id_);
    connect(events, &X11EventSource::windowMapped, this, &HostWindowKeeper::OnMapped);
    connect(events, &X11EventSource::stackingChanged, this, [this] {
        if (!settle_.isActive()) settle_.start();
    });
    // An activation is where window managers raise; check at once and once more shortly after.
    connect(events, &X11EventSource::activeWindowChanged, this, [this](std::uint32_t active) {
        if (active != id_) return;
        CheckStacking();
        settle_.start();
    });
}

std::uint32_t HostWindowKeeper::TakeClicksInInputWindow() {
    if (!clicks_ && id_) {
        clicks_ = new ClickWindow(window_, this);
        if (input_) clicks_->SetInputShape(*input_);
        platform::x11::SetInputShape(id_, QRegion());
    }
    return clicks_ ? clicks_->Id() : 0;
}

void HostWindowKeeper::SetInputShape(const QRegion& region) {
    if (input_ && *input_ == region) return;
    input_ = region;
    if (clicks_)
        clicks_->SetInputShape(region);
    else
        platform::x11::SetInputShape(id_, region);
}

void HostWindowKeeper::SetBoundingShape(const std::optional<QRegion>& region) {
    if (bounding_ == region) return;
    bounding_ = region;
    if (bounding_)
        platform::x11::SetBoundingShape(id_, *bounding_);
    else
        ClearBoundingShape(id_);
}

void HostWindowKeeper::Place() {
    CheckStacking();
}

void HostWindowKeeper::OnMapped(std::uint32_t window) {
    if (window != id_) return;
    EnsureSkipTaskbarAndPager(id_);
    ApplyShapes();
    CheckStacking();
    if (clicks_) clicks_->ShowAbove(TopLevelOf(id_));
}

void HostWindowKeeper::ApplyShapes() {
    if (clicks_)
        platform::x11::SetInputShape(id_, QRegion());
    else if (input_)
        platform::x11::SetInputShape(id_, *input_);
    if (bounding_) platform::x11::SetBoundingShape(id_, *bounding_);
}

void HostWindowKeeper::CheckStacking() {
    xcb_connection_t* c = Connection();
    if (!c || !id_ || !window_ || !window_->isVisible()) return;
    // Not mapped yet (a show in progress): the check runs once it is (OnMapped).
    bool overrideRedirect = false;
    if (!IsViewable(c, id_, overrideRedirect)) return;
    const WindowId frame = TopLevelOf(id_);
    if (!frame) return;
    const WindowId desktopClient = FindDesktopManagerWindow({id_});
    const WindowId desktopFrame = desktopClient ? TopLevelOf(desktopClient) : 0;

    bool normalBelow = false;
    bool desktopAbove = false;
    bool seenSelf = false;
    WindowId aboveSelf = 0;
    for (WindowId top : TopLevelWindows()) {  // bottom to top
        if (top == frame) {
            seenSelf = true;
            continue;
        }
        if (seenSelf) {
            if (!aboveSelf) aboveSelf = top;
            if (top == desktopFrame) desktopAbove = true;
            continue;
        }
        if (!IsViewable(c, top, overrideRedirect) || overrideRedirect) continue;
        if (IsNormalClient(ClientWindowOf(top))) normalBelow = true;
    }
    // The click window goes back directly above the host when a restack came between.
    if (clicks_) clicks_->KeepAbove(frame, aboveSelf);
    if (!normalBelow && !desktopAbove) return;

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - windowStartMs_ >= 1000) {
        windowStartMs_ = now;
        correctionsInWindow_ = 0;
    }
    if (++correctionsInWindow_ > kMaxCorrectionsPerSecond) return;
    ++corrections_;
    if (normalBelow)
        RequestStacking(id_, 0, XCB_STACK_MODE_BELOW);
    else
        RequestStacking(id_, desktopClient, XCB_STACK_MODE_ABOVE);
    emit restacked();
}

}  // namespace platform::x11
