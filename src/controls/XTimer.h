// The shared animation clock and the lightweight timers it fires.
//
// One clock (`AniThread`) counts in steps of 10 ms on the UI thread and, on each step, fires
// every registered TXTimer whose interval has elapsed. Fish pictures and fish movement each own
// a TXTimer instead of a platform timer of their own, so one platform timer serves every fish.
// That timer does not tick every step: it wakes for the next step at which a timer is due, at
// most once a frame (25 a second by default), runs every step that fell due since, and then
// tells the frame's listeners (the window repaints what the steps changed, all at once).
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class TXTimer;

// Told once a frame's steps have run (the window flushes the frame's repaints then).
class TFrameListener {
public:
    virtual void FrameDone() = 0;

protected:
    ~TFrameListener() = default;
};

// A monotonic time in seconds, counted from system start, with sub-millisecond resolution.
using TTickSource = std::function<double()>;

// How the platform timer kept its appointments: wake-ups, steps and timers fired, and how
// late each wake-up came after the tick it was armed for (0.25 ms buckets up to 100 ms).
struct TClockStats {
    static constexpr int kBuckets = 400;
    static constexpr double kBucketMs = 0.25;
    long wakes = 0;
    long steps = 0;
    long firings = 0;
    long lateness[kBuckets] = {};
    // The lateness (ms) that `fraction` of the wake-ups did not exceed.
    double LatenessPercentileMs(double fraction) const;
};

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

    // One step of the clock at the current tick.
    void Step();
    // One step at tick `t`: fires every timer whose interval has elapsed by `t`.
    void StepAt(double t);
    // What a wake-up of the platform timer does at tick `now`: every step on the 10 ms grid
    // at which a timer fell due, in order (far behind, as after a pause or a blocked loop:
    // one step at `now`), then the frame's listeners.
    void RunFrame(double now);
    // The tick at which the platform timer is to wake next (no earlier than one frame after
    // the last wake-up); +infinity when no timer is registered.
    double NextWakeTick() const;

    // At most one wake-up (and one repaint) per this many milliseconds.
    int FramePeriodMs() const { return FFramePeriodMs; }
    void SetFramePeriodMs(int value);
    // `listener` is told after the running frame, or after the next one. Once per frame.
    void RequestFrameDone(TFrameListener* listener);
    void CancelFrameDone(TFrameListener* listener);
    // True while a frame's steps run (timer handlers are being called).
    bool InFrame() const { return FInFrame; }
    // A registered timer's interval changed: it may be due sooner.
    void Reschedule();
    const TClockStats& Stats() const { return FStats; }

    double GetTick() const { return FTick(); }
    double Time() const { return FTime; }
    double DeltaTime() const { return FDeltaTime; }
    int Count() const { return static_cast<int>(FAniList.size()); }
    bool Contains(const TXTimer* Ani) const;
    // The clock runs while at least one timer is registered (paused or not).
    bool Enabled() const { return FEnabled; }
    // Whether the platform timer is armed: running and not paused.
    bool IsTicking() const { return FTimer.isActive(); }

    // The system's monotonic clock in seconds.
    static double SystemTick();

private:
    void SetTimerEnabled(bool value);
    void UpdatePlatformTimer();
    void OnTimer();
    // The earliest tick at which a registered timer is due (+infinity: none).
    double NextDueTick() const;
    // The first step of the 10 ms grid (counted from the last step) at or after `tick`, and
    // always after the last step.
    double GridStepAtOrAfter(double tick) const;

    std::vector<TXTimer*> FAniList;  // registered timers in the order they were enabled
    std::vector<TFrameListener*> FFrameListeners;
    double FTime = 0;  // tick at the last step or at the last start
    double FDeltaTime = 0;
    double FLastWake = -1e300;  // tick of the last wake-up
    double FArmedFor = 0;       // tick the platform timer is armed for
    TTickSource FTick;
    int FFramePeriodMs = 40;
    bool FIsPause = false;
    bool FEnabled = false;  // the clock's own enabled state, independent of the pause
    bool FInFrame = false;
    TClockStats FStats;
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
