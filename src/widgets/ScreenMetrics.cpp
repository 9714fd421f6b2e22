#include "widgets/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/AppConfig.h"

namespace {

TScreenMetricsSource& Source() {
    static TScreenMetricsSource source;
    return source;
}

}  // namespace

TScreenMetrics CurrentScreenMetrics() {
    if (const TScreenMetricsSource& source = Source()) return source();
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return {screen->size().width(), screen->availableGeometry().height(),
                    screen->size().height()};
    }
    return {ScreenWidth, ScreenHeight, ScreenHeight};
}

void SetScreenMetricsSource(TScreenMetricsSource source) {
    Source() = std::move(source);
}
