#include "platform/linux/DesktopDoubleClickWatcher.h"

#include "platform/linux/DesktopWallpaper.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

#include <algorithm>

namespace platform::x11 {
namespace {
// Time for the window manager to activate the clicked window and for the desktop manager to
// change its selection before the press is judged (a 50 ms look, as a polling check would).
constexpr int kSettleMs = 60;
// A busy machine's window manager may take longer: while the desktop is not active yet, the
// press is looked at again every kRetryMs until kSettleMaxMs after it (events behind it keep
// waiting; their server times keep the double-click window exact).
constexpr int kRetryMs = 40;
constexpr int kSettleMaxMs = 360;
constexpr int kLeftButton = 1;
}  // namespace

DesktopDoubleClickWatcher::DesktopDoubleClickWatcher(QObject* parent) : QObject(parent) {
    monotonic_.start();
    judge_.setSingleShot(true);
    connect(&judge_, &QTimer::timeout, this, &DesktopDoubleClickWatcher::JudgeOldestPress);
    X11EventSource* events = X11EventSource::Instance();
    if (!events || !events->HasRawButtons()) return;
    watching_ = true;
    selection_.Prepare();
    connect(events, &X11EventSource::rawButton, this, &DesktopDoubleClickWatcher::OnRawButton);
}

void DesktopDoubleClickWatcher::SetEnabled(bool enabled) {
    detector_.SetEnabled(enabled);
    if (!enabled) {
        queue_.clear();
        judge_.stop();
    }
}

std::int64_t DesktopDoubleClickWatcher::Unwrap(std::uint32_t serverTime) {
    // The server clock is 32-bit milliseconds and wraps after 49 days.
    if (!clockStarted_) {
        clockStarted_ = true;
        clockMs_ = serverTime;
    } else {
        clockMs_ += static_cast<std::int32_t>(serverTime - lastServerTime_);
    }
    lastServerTime_ = serverTime;
    return clockMs_;
}

void DesktopDoubleClickWatcher::OnRawButton(bool pressed, int button, std::uint32_t serverTime) {
    if (button != kLeftButton) return;
    if (enabledQuery_) SetEnabled(enabledQuery_());
    if (!detector_.Enabled()) return;
    ButtonEvent event;
    event.press = pressed;
    event.timeMs = Unwrap(serverTime);
    event.judged = true;
    if (pressed) {
        // Where the press landed is read now; the pointer may move on before it is judged.
        const WindowId under = ClientWindowUnderPointer(&event.where);
        const WindowId desktop = FindDesktopManagerWindow(ownWindows_);
        const bool overDesktop = desktop ? under == desktop : under == RootWindow();
        if (overDesktop) {
            event.judged = false;
            event.desktopClient = desktop ? desktop : RootWindow();
            event.arrivalMs = monotonic_.elapsed();
            event.settleMs = kSettleMs;
        }
    }
    queue_.push_back(event);
    Drain();
    ScheduleJudging();
}

void DesktopDoubleClickWatcher::ScheduleJudging() {
    if (judge_.isActive()) return;
    for (const ButtonEvent& event : queue_) {
        if (event.judged) continue;
        const qint64 due = event.arrivalMs + event.settleMs - monotonic_.elapsed();
        judge_.start(static_cast<int>(std::max<qint64>(0, due)));
        return;
    }
}

void DesktopDoubleClickWatcher::JudgeOldestPress() {
    for (ButtonEvent& event : queue_) {
        if (event.judged) continue;
        const WindowId active = ActiveWindow();
        const bool desktopActive = event.desktopClient == RootWindow()
                                       ? (active == 0 || active == RootWindow())
                                       : active == event.desktopClient;
        if (!desktopActive && event.settleMs + kRetryMs <= kSettleMaxMs) {
            event.settleMs += kRetryMs;
            break;
        }
        // A desktop manager redrawing an icon it opens may for a while show the bare wallpaper
        // there: a press counts only when a second look, a little later, agrees.
        const bool counted = desktopActive && NothingUnder(event);
        if (counted && !event.confirming && event.settleMs + kRetryMs <= kSettleMaxMs) {
            event.confirming = true;
            event.settleMs += kRetryMs;
            break;
        }
        event.counted = counted;
        event.judged = true;
        emit pressJudged(event.counted);
        break;
    }
    Drain();
    ScheduleJudging();
}

bool DesktopDoubleClickWatcher::NothingUnder(const ButtonEvent& press) {
    // The desktop manager's own word first, where it answers over the accessibility bus.
    if (const std::optional<int> selected = selection_.TrySelectedCount()) return *selected == 0;
    // The bare root window has no icons.
    if (press.desktopClient == RootWindow()) return true;
    // Otherwise its pixels: an icon, its label or its highlight differs from the wallpaper we
    // set there. Where neither can tell, a click is taken as one on an icon, which keeps the
    // aquarium shown.
    return ShowsPlainWallpaper(press.desktopClient, press.where).value_or(false);
}

void DesktopDoubleClickWatcher::Drain() {
    while (!queue_.empty() && queue_.front().judged) {
        const ButtonEvent event = queue_.front();
        queue_.pop_front();
        if (event.press) {
            if (event.desktopClient == 0) emit pressJudged(false);
            detector_.Press(event.timeMs, event.counted);
        } else if (detector_.Release(event.timeMs)) {
            emit toggleRequested();
        }
    }
}

}  // namespace platform::x11
