// The colour fades of the dialogs' controls, one mechanism for all of them: the look asks,
// each time it paints a part of a control (a button, a tab, a list row), for that part's level
// between its rest look (0) and its hovered, pressed or selected look (1), telling the state it
// sees now. A changed state starts a fade from wherever the level stands, and the control is
// repainted until the level arrives.
#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTimer>
#include <functional>

class QWidget;

class THudFades : public QObject {
    Q_OBJECT
public:
    static THudFades& Instance();

    // Fade lengths: the look's 0.1 to 0.2 s.
    static constexpr int HoverMs = 150;
    static constexpr int PressMs = 100;

    // The level (0..1) of one part of `widget` (`part` tells a control's parts apart) that
    // heads for `target`. A part seen for the first time starts at its target.
    qreal Level(const QWidget* widget, qint64 part, qreal target, int durationMs);

    // Milliseconds of a monotonic clock; tests put in one of their own.
    static std::function<qint64()> Clock;

private:
    THudFades();
    void Tick();

    struct TFade {
        qreal from = 0, to = 0;
        qint64 start = 0;
        int duration = 0;
        qreal At(qint64 now) const;
    };
    using TKey = QPair<const QWidget*, qint64>;
    QHash<TKey, TFade> FFades;
    QSet<const QWidget*> FWatched;  // forgotten when destroyed
    QSet<QWidget*> FRunning;        // repainted at the next tick
    QTimer FTimer;
};
