// The shared animation clock and the lightweight timers it fires.
//
// One clock (`AniThread`) ticks every 10 ms on the UI thread and, on each tick, fires every
// registered TXTimer whose interval has elapsed. Fish pictures and fish movement each own a
// TXTimer instead of a platform timer of their own, so one platform timer serves every fish.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class TXTimer;

// A monotonic time in seconds, counted from system start, with sub-millisecond resolution.
using TTickSource = std::function<double()>;

class TAniThread : public QObject {
    Q_OBJECT
public:
    // `tick` replaces the system's monotonic clock (tests drive the clock with exact times).
    explicit TAniThread(TTickSource tick = {});
    ~TAniThread() override;

    // Called only by TXTimer::SetEnabled.
    void AddAnimation(TXTimer* Ani);
    void RemoveAnimation(TXTimer* Ani);

    // While paused no timer fires; registration still works.
    bool IsPause() const { return FIsPause; }
    void SetIsPause(bool value);

    // One step of the clock, as run by every platform timer event while not paused.
    void Step();

    double GetTick() const { return FTick(); }
    double Time() const { return FTime; }
    double DeltaTime() const { return FDeltaTime; }
    int Count() const { return static_cast<int>(FAniList.size()); }
    bool Contains(const TXTimer* Ani) const;
    // The clock runs while at least one timer is registered (paused or not).
    bool Enabled() const { return FEnabled; }
    // Whether the platform timer is actually ticking: running and not paused.
    bool IsTicking() const { return FTimer.isActive(); }

    // The system's monotonic clock in seconds.
    static double SystemTick();

private:
    void SetTimerEnabled(bool value);
    void UpdatePlatformTimer();
    void OnTimer();

    std::vector<TXTimer*> FAniList;  // registered timers in the order they were enabled
    double FTime = 0;                // tick at the last step or at the last start
    double FDeltaTime = 0;
    TTickSource FTick;
    bool FIsPause = false;
    bool FEnabled = false;  // the clock's own enabled state, independent of the pause
    QTimer FTimer;
};

// The program's one clock: created before any control exists, destroyed at exit.
extern TAniThread* AniThread;

// Creates the global clock (if none exists) with an optional tick source.
void CreateAniThread(TTickSource tick = {});
// Clears the global first, then frees the clock, so that timers switched during the
// destruction only record their flag.
void DestroyAniThread();

// Creates the global clock for the lifetime of a scope (main(), test fixtures).
class TAniThreadScope {
public:
    explicit TAniThreadScope(TTickSource tick = {}) { CreateAniThread(std::move(tick)); }
    ~TAniThreadScope() { DestroyAniThread(); }
    TAniThreadScope(const TAniThreadScope&) = delete;
    TAniThreadScope& operator=(const TAniThreadScope&) = delete;
};

// A lightweight timer fired by the global clock. Owned by whoever creates it.
class TXTimer {
public:
    using TTimerEvent = std::function<void(TXTimer* Sender)>;

    TXTimer() = default;
    ~TXTimer();
    TXTimer(const TXTimer&) = delete;
    TXTimer& operator=(const TXTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);

    // Calls OnTimer with this timer as sender. Called by the clock.
    void DoTimer();

    TTimerEvent OnTimer;
    double LastDoTime = 0;     // tick of the step at which the timer last fired
    double IntervalSec = 1.0;  // Interval / 1000

private:
    friend class TAniThread;
    bool FEnabled = false;
    int FInterval = 1000;
};
