/*
 * Keeps an unpainted X window over the host widget and turns the pointer events it receives into
 * Qt mouse events for the host. Geometry flows from the host: its move and resize events reach
 * FollowHost through the event filter, and its hide event unmaps the window. Mapping again takes a
 * ShowAbove call, since a show event is not acted on. Input flows back through Deliver, which
 * keeps the held buttons and the last press between events. Without a connection, event source or
 * host, the id stays 0 and the methods do nothing.
 */
#include "platform/linux/ClickWindow.h"

#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cstring>

namespace platform::x11 {
namespace {

Qt::MouseButton ButtonOf(int button) {
    switch (button) {
        case 1:
            return Qt::LeftButton;
        case 2:
            return Qt::MiddleButton;
        case 3:
            return Qt::RightButton;
        case 8:
            return Qt::BackButton;
        case 9:
            return Qt::ForwardButton;
        default:
            return Qt::NoButton;  // the wheel (4 to 7) and beyond
    }
}

// Only the modifier bits are read; held buttons in the event's state are ignored, because Deliver
// tracks them itself.
Qt::KeyboardModifiers ModifiersOf(std::uint16_t state) {
    Qt::KeyboardModifiers modifiers;
    if (state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL) modifiers |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1) modifiers |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4) modifiers |= Qt::MetaModifier;
    return modifiers;
}

}  // namespace

ClickWindow::ClickWindow(QWidget* host, QObject* parent) : QObject(parent), host_(host) {
    xcb_connection_t* c = Connection();
    X11EventSource* events = X11EventSource::Instance();
    if (!c || !events || !host_) return;
    id_ = xcb_generate_id(c);
    // Not managed by the window manager (no frame to copy the shape to, no place in its
    // stack): the host's keeper stacks it.
    const std::uint32_t overrideRedirect = 1;
    // X refuses a window of zero size, so it starts as 1 by 1 until FollowHost gives it the host's
    // size.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id_, RootWindow(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    const char name[] = "Finnwick clicks";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(name), name);
    // A new window takes clicks everywhere: none until the fish's area is known.
    platform::x11::SetInputShape(id_, QRegion());
    FollowHost();
    events->WatchPointer(id_);
    connect(events, &X11EventSource::pointer, this, [this](const PointerEvent& e) {
        if (e.window == id_) Deliver(e);
    });
    host_->installEventFilter(this);
}

ClickWindow::~ClickWindow() {
    if (xcb_connection_t* c = Connection(); c && id_) {
        xcb_destroy_window(c, id_);
        xcb_flush(c);
    }
}

void ClickWindow::SetInputShape(const QRegion& region) {
    if (id_) platform::x11::SetInputShape(id_, region);
}

void ClickWindow::ShowAbove(std::uint32_t frame) {
    xcb_connection_t* c = Connection();
    if (!c || !id_ || !frame) return;
    FollowHost();
    // X reads the values in the order of their mask bits, sibling before stack mode. Stacking
    // comes before mapping, so the window never appears at another level.
    const std::uint32_t values[2] = {frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, id_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    if (!mapped_) xcb_map_window(c, id_);
    mapped_ = true;
    xcb_flush(c);
}

void ClickWindow::Hide() {
    xcb_connection_t* c = Connection();
    if (!c || !id_ || !mapped_) return;
    xcb_unmap_window(c, id_);
    xcb_flush(c);
    mapped_ = false;
    // Once unmapped, the window may miss the release of a held button, which would then seem held
    // in every later event.
    buttons_ = Qt::NoButton;
}

bool ClickWindow::KeepAbove(std::uint32_t frame, std::uint32_t windowAboveFrame) {
    // An unmapped window is left alone, as ShowAbove would map it.
    if (!mapped_ || windowAboveFrame == id_) return false;
    ShowAbove(frame);
    return true;
}

bool ClickWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            FollowHost();
        else if (event->type() == QEvent::Hide)
            Hide();
    }
    return QObject::eventFilter(watched, event);
}

void ClickWindow::FollowHost() {
    xcb_connection_t* c = Connection();
    if (!c || !id_ || !host_) return;
    // the host's place in the X server's pixels
    const qreal ratio = host_->devicePixelRatioF();
    // Only a top-level widget's geometry is in screen coordinates, so the host must be one.
    const QRect place = host_->geometry();
    // At ratio 1.5, x 10 becomes 15 and width 101 becomes 152. A negative position survives the
    // cast, as X reads it back as signed; a size below 1 would be refused.
    const std::uint32_t values[4] = {
        static_cast<std::uint32_t>(qRound(place.x() * ratio)),
        static_cast<std::uint32_t>(qRound(place.y() * ratio)),
        static_cast<std::uint32_t>(std::max(1, qRound(place.width() * ratio))),
        static_cast<std::uint32_t>(std::max(1, qRound(place.height() * ratio)))};
    xcb_configure_window(c, id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

void ClickWindow::Deliver(const PointerEvent& e) {
    if (!host_) return;
    const qreal ratio = host_->devicePixelRatioF();
    // The window shares the host's origin, so dividing by the ratio is enough: pixel 301 at ratio
    // 2 is 150.5.
    const QPointF local(e.x / ratio, e.y / ratio);
    const QPointF global(e.rootX / ratio, e.rootY / ratio);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (e.kind != PointerEvent::Kind::Motion) {
        button = ButtonOf(e.button);
        if (button == Qt::NoButton) return;
    }
    if (e.kind == PointerEvent::Kind::Press) {
        type = QEvent::MouseButtonPress;
        // As the toolkit does: a second press of the same button soon enough and near enough
        // is a double click (a third starts over).
        const QStyleHints* hints = QGuiApplication::styleHints();
        // The unsigned difference survives the server clock's wrap: 4294967196 to 100 gives 200
        // ms. With a 400 ms interval, presses at 0, 200, 400 and 600 ms give single, double,
        // single, double. Positions are in pixels, hence the scaled distance.
        const bool doubleClick = button == lastButton_ && !lastWasDoubleClick_ &&
                                 e.time - lastPressTime_ < static_cast<std::uint32_t>(
                                                               hints->mouseDoubleClickInterval()) &&
                                 (QPoint(e.x, e.y) - lastPressPos_).manhattanLength() <=
                                     hints->mouseDoubleClickDistance() * ratio;
        if (doubleClick) type = QEvent::MouseButtonDblClick;
        lastWasDoubleClick_ = doubleClick;
        lastButton_ = button;
        lastPressTime_ = e.time;
        lastPressPos_ = QPoint(e.x, e.y);
        buttons_ |= button;
    } else if (e.kind == PointerEvent::Kind::Release) {
        type = QEvent::MouseButtonRelease;
        buttons_ &= ~button;
    }
    // Qt expects the held buttons as they are after the event: a press includes its own button, a
    // release no longer does.
    QMouseEvent event(type, local, local, global, button, buttons_, ModifiersOf(e.state));
    QCoreApplication::sendEvent(host_, &event);
}

}  // namespace platform::x11
