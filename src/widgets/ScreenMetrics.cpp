/*
 * Answers how large the desktop is and moves fish rectangles back into view.
 * CurrentScreenMetrics() prefers a replaced source, then the cached desktop values, and uses
 * ScreenWidth and ScreenHeight when there is no application object. The cache is filled on first
 * use and refreshed by screen signals. PlacedInside() clamps one rectangle into another, and
 * PlacedInView() builds on it to choose a monitor.
 */
#include "widgets/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/AppConfig.h"

#include <algorithm>

namespace {

TScreenMetricsSource& Source() {
    static TScreenMetricsSource source;
    return source;
}

TScreenMetrics ReadDesktopMetrics() {
    // every monitor: fish swim across all of them and turn at the desktop's outer edges
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect all = screen->virtualGeometry();
        // QRect::bottom() is the last row inside, hence the + 1. With the desktop's top at 0 and
        // the lowest available row at 1039, the work area height is 1040. It is measured from the
        // desktop's top, so a panel up there is not subtracted.
        return {all.width(), screen->availableVirtualGeometry().bottom() + 1 - all.top(),
                all.height()};
    }
    return {ScreenWidth, ScreenHeight, ScreenHeight};
}

// Read on every swimming step of every fish: kept, and read again only when a monitor comes,
// goes or changes (asking the toolkit each time would allocate lists of its screens).
const TScreenMetrics& DesktopMetrics() {
    static TScreenMetrics metrics;
    static bool watching = false;
    if (!watching) {
        watching = true;
        metrics = ReadDesktopMetrics();
        const auto reread = [] { metrics = ReadDesktopMetrics(); };
        const auto watch = [reread](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, qGuiApp, reread);
            QObject::connect(screen, &QScreen::availableGeometryChanged, qGuiApp, reread);
        };
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
        QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp,
                         [reread, watch](QScreen* screen) {
                             watch(screen);
                             reread();
                         });
        // a monitor going away is still counted while it is being removed
        QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp,
                         [reread] { QTimer::singleShot(0, qGuiApp, reread); });
        QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, reread);
    }
    return metrics;
}

}  // namespace

TScreenMetrics CurrentScreenMetrics() {
    if (const TScreenMetricsSource& source = Source()) return source();
    if (qGuiApp) return DesktopMetrics();
    return {ScreenWidth, ScreenHeight, ScreenHeight};
}

void SetScreenMetricsSource(TScreenMetricsSource source) {
    Source() = std::move(source);
}

QPoint PlacedInside(const QRect& fish, const QRect& area) {
    // The outer max lets the left edge win when the fish is too wide. In an area from 0 to 1919, a
    // fish 100 wide at 1900 moves to 1820; one 2000 wide gets min(1900, -80), then 0.
    const int x = std::max(area.left(), std::min(fish.left(), area.right() + 1 - fish.width()));
    const int y = std::max(area.top(), std::min(fish.top(), area.bottom() + 1 - fish.height()));
    return {x, y};
}

QPoint PlacedInView(const QRect& fish, const QRect& area, const std::vector<QRect>& monitors) {
    const QPoint inside = PlacedInside(fish, area);
    const QRect placed(inside, fish.size());
    for (const QRect& monitor : monitors)
        if (monitor.intersects(placed)) return inside;
    QPoint best = inside;
    qint64 bestDistance = -1;
    for (const QRect& monitor : monitors) {
        const QPoint onto = PlacedInside(placed, monitor);
        const qint64 dx = onto.x() - inside.x();
        const qint64 dy = onto.y() - inside.y();
        // A negative bestDistance means no candidate yet. Squared distances are enough for
        // comparing, and on a tie the earlier monitor stays chosen.
        if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = onto;
        }
    }
    return best;
}
