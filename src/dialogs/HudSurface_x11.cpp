/*
 * Keeps a flag for whether translucent pixels show the desktop, and an input shape for each
 * registered window, in step with the X server. The constructor reads the compositor state once
 * and then follows the event source, while SetInputArea stores a region by window id and applies
 * it at once. Mapping a window applies its stored region again. On platforms other than xcb
 * nothing is connected and the flag keeps its initial true.
 */
#include "dialogs/HudSurface.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

namespace {

using platform::x11::WindowId;

// Input areas to set again whenever their window is mapped: a window manager may reset the
// shapes of a window it takes over.
QHash<WindowId, QPair<QPointer<QWidget>, QRegion>>& InputAreas() {
    static QHash<WindowId, QPair<QPointer<QWidget>, QRegion>> areas;
    return areas;
}

void Apply(WindowId window, const QRegion& region) {
    // An empty region means no restriction, so the shape is removed; set as a shape, it would let
    // every click fall through.
    if (region.isEmpty())
        platform::x11::ClearInputShape(window);
    else
        platform::x11::SetInputShape(window, region);
}

}  // namespace

THudSurface::THudSurface() {
    auto* events = QGuiApplication::platformName() == QLatin1String("xcb")
                       ? platform::x11::X11EventSource::Instance()
                       : nullptr;
    if (!events) return;
    FTranslucent = platform::x11::IsCompositing();
    connect(events, &platform::x11::X11EventSource::compositingChanged, this,
            [this](bool compositing) {
                // A repeated report of the same state is dropped, so listeners hear only real
                // changes.
                if (compositing == FTranslucent) return;
                FTranslucent = compositing;
                emit translucencyChanged(FTranslucent);
            });
    connect(events, &platform::x11::X11EventSource::windowMapped, this, [](std::uint32_t window) {
        const auto it = InputAreas().constFind(window);
        if (it != InputAreas().constEnd() && it->first) Apply(window, it->second);
    });
}

THudSurface* THudSurface::Instance() {
    static THudSurface* surface = new THudSurface();
    return surface;
}

void THudSurface::SetInputArea(QWidget* window, const QRegion& region) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const auto id = static_cast<WindowId>(window->winId());
    auto* events = platform::x11::X11EventSource::Instance();
    if (!events) return;
    // Watching and cleanup are set up once per id; later calls only replace the stored region.
    if (!InputAreas().contains(id)) {
        events->WatchWindow(id);
        QObject::connect(window, &QObject::destroyed, [id] { InputAreas().remove(id); });
    }
    InputAreas().insert(id, qMakePair(QPointer<QWidget>(window), region));
    Apply(id, region);
}
