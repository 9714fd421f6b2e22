// Feeds the desktop double-click detector from X: every left-button press and release on the
// screen (XInput2 raw events), each press judged by where it landed. A press counts when it is
// over the empty desktop: over the desktop manager's window (or the root when none runs),
// while that is the active window, with no desktop icon selected (AT-SPI) and, where the
// desktop manager does not answer that, with nothing but our wallpaper drawn around the press. The
// active window and the selection are looked at shortly after the press, once the window manager
// and the desktop manager have handled the click, as a person would see the screen (again while
// the desktop is not active yet, and once more before the press counts); events wait in order
// meanwhile, stamped with the X server's time, so the 400 ms window stays exact.
#pragma once

#include "platform/linux/AtspiDesktopSelection.h"
#include "platform/linux/DesktopDoubleClickDetector.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace platform::x11 {

class DesktopDoubleClickWatcher : public QObject {
    Q_OBJECT
public:
    explicit DesktopDoubleClickWatcher(QObject* parent = nullptr);

    // Follows IsDblClickShowHide: off, nothing is counted.
    void SetEnabled(bool enabled);
    // Asked at every left press, so that a change of the setting applies at once without a
    // timer polling it.
    void SetEnabledQuery(std::function<bool()> query) { enabledQuery_ = std::move(query); }
    bool Enabled() const { return detector_.Enabled(); }
    // The program's own windows (the host window), never taken for the desktop, even when
    // they are of the desktop type.
    void SetOwnWindows(std::vector<std::uint32_t> windows) { ownWindows_ = std::move(windows); }
    // False when the X server has no XInput2: nothing will be seen.
    bool IsWatching() const { return watching_; }
    const DesktopDoubleClickDetector& Detector() const { return detector_; }

signals:
    // A double click on the empty desktop was completed: hide or show the aquarium.
    void toggleRequested();
    // Diagnostics: a left press was judged (counted or not).
    void pressJudged(bool counted);

private:
    struct ButtonEvent {
        bool press = false;
        std::int64_t timeMs = 0;
        bool judged = false;
        bool counted = false;
        std::uint32_t desktopClient = 0;  // for a press over the desktop, judged later
        qint64 arrivalMs = 0;             // on our monotonic clock, to wait settleMs from
        int settleMs = 0;                 // grows while the desktop is not active yet
        bool confirming = false;          // counted at the first look; a second one is due
        QPoint where;                     // the pointer at the press, root coordinates
    };
    // Neither an icon nor a selection under the press.
    bool NothingUnder(const ButtonEvent& press);
    void OnRawButton(bool pressed, int button, std::uint32_t serverTime);
    void JudgeOldestPress();
    void Drain();
    void ScheduleJudging();
    std::int64_t Unwrap(std::uint32_t serverTime);

    DesktopDoubleClickDetector detector_;
    std::function<bool()> enabledQuery_;  // the setting, asked at each press
    AtspiDesktopSelection selection_;
    std::vector<std::uint32_t> ownWindows_;
    std::deque<ButtonEvent> queue_;
    QTimer judge_;
    QElapsedTimer monotonic_;
    bool watching_ = false;
    bool clockStarted_ = false;
    std::uint32_t lastServerTime_ = 0;
    std::int64_t clockMs_ = 0;
};

}  // namespace platform::x11
