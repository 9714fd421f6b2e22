/*
 * Keeps one running fade per widget and part and works out its level from the clock when a paint
 * asks. Level starts or redirects a fade and marks the widget as running while the level is short
 * of its target. Tick then requests a repaint of the marked widgets, whose paints call Level
 * again, so the loop feeds itself until the fades arrive.
 */
#include "dialogs/HudFades.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QWidget>

namespace {

qint64 MonotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

std::function<qint64()> THudFades::Clock = MonotonicMs;

THudFades& THudFades::Instance() {
    static THudFades* fades = new THudFades();  // lives as long as the process
    return *fades;
}

THudFades::THudFades() {
    FTimer.setInterval(16);
    connect(&FTimer, &QTimer::timeout, this, &THudFades::Tick);
}

// Linear: from 0 to 1 over 150 ms, 60 ms after the start gives 0.4. A time before the start counts
// as 0 elapsed.
qreal THudFades::TFade::At(qint64 now) const {
    if (duration <= 0 || now - start >= duration) return to;
    const qreal t = qMax<qint64>(0, now - start) / qreal(duration);
    return from + (to - from) * t;
}

qreal THudFades::Level(const QWidget* widget, qint64 part, qreal target, int durationMs) {
    if (!widget) return target;
    if (!FWatched.contains(widget)) {
        FWatched.insert(widget);
        connect(widget, &QObject::destroyed, this, [this, widget] {
            FWatched.remove(widget);
            FRunning.remove(const_cast<QWidget*>(widget));
            for (auto it = FFades.begin(); it != FFades.end();)
                it = it.key().first == widget ? FFades.erase(it) : std::next(it);
        });
    }
    const qint64 now = Clock();
    const TKey key(widget, part);
    auto it = FFades.find(key);
    if (it == FFades.end()) {
        FFades.insert(key, TFade{target, target, now, 0});
        return target;
    }
    // Turning back at 0.4 starts a new fade from 0.4 with the full duration, so the level doesn't
    // jump.
    if (it->to != target) *it = TFade{it->At(now), target, now, durationMs};
    const qreal level = it->At(now);
    if (level != it->to) {
        FRunning.insert(const_cast<QWidget*>(widget));
        if (!FTimer.isActive()) FTimer.start();
    }
    return level;
}

void THudFades::Tick() {
    // The set is emptied before the repaints, which run later and refill it; a tick that finds it
    // empty stops the timer.
    const QSet<QWidget*> running = std::exchange(FRunning, {});
    for (QWidget* widget : running) {
        // A list paints its rows on its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            area->viewport()->update();
        else
            widget->update();
    }
    // The paints ask again and put back what still runs.
    if (FRunning.isEmpty() && running.isEmpty()) FTimer.stop();
}
