#include "controls/XTimer.h"

#include <algorithm>
#include <cmath>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <time.h>
#endif

TAniThread* AniThread = nullptr;

namespace {
constexpr double kStepSec = 0.010;
// Step times are sums of a tick and whole steps: a timer is due when its interval has elapsed
// to within this (a 50 ms interval is 5 steps, whatever the rounding of the sums).
constexpr double kDueToleranceSec = 1e-7;
// Behind by more than this, the steps missed are not run one by one: one step catches up, as
// a platform timer that fired late would have done.
constexpr double kMaxCatchUpSec = 0.25;
// Room for every timer of a well-stocked aquarium, so that enabling timers rarely allocates.
constexpr std::size_t kInitialCapacity = 256;
constexpr double kInfinity = 1e300;
}  // namespace

double TAniThread::SystemTick() {
#ifdef _WIN32
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

TAniThread::TAniThread(TTickSource tick) : FTick(tick ? std::move(tick) : TTickSource(SystemTick)) {
    FAniList.reserve(kInitialCapacity);
    FFrameListeners.reserve(8);
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TAniThread::OnTimer);
    FTime = FTick();
    SetTimerEnabled(false);
}

TAniThread::~TAniThread() {
    SetTimerEnabled(false);
    FTimer.disconnect(this);
    FAniList.clear();
}

bool TAniThread::Contains(const TXTimer* Ani) const {
    return std::find(FAniList.begin(), FAniList.end(), Ani) != FAniList.end();
}

void TAniThread::AddAnimation(TXTimer* Ani) {
    if (!Ani) return;
    if (!Contains(Ani)) FAniList.push_back(Ani);
    // The first step after a stop must not measure the stopped time.
    if (!FEnabled && !FAniList.empty()) FTime = FTick();
    SetTimerEnabled(!FAniList.empty() && Ani->FEnabled);
    Reschedule();  // the new timer may be due before the wake-up armed so far
}

void TAniThread::RemoveAnimation(TXTimer* Ani) {
    auto it = std::find(FAniList.begin(), FAniList.end(), Ani);
    if (it != FAniList.end()) FAniList.erase(it);
    SetTimerEnabled(!FAniList.empty());
}

void TAniThread::SetIsPause(bool value) {
    FIsPause = value;
    UpdatePlatformTimer();
}

void TAniThread::SetTimerEnabled(bool value) {
    FEnabled = value;
    UpdatePlatformTimer();
}

void TAniThread::SetFramePeriodMs(int value) {
    FFramePeriodMs = std::max(0, value);
    Reschedule();
}

void TAniThread::RequestFrameDone(TFrameListener* listener) {
    if (std::find(FFrameListeners.begin(), FFrameListeners.end(), listener) ==
        FFrameListeners.end())
        FFrameListeners.push_back(listener);
}

void TAniThread::CancelFrameDone(TFrameListener* listener) {
    auto it = std::find(FFrameListeners.begin(), FFrameListeners.end(), listener);
    if (it != FFrameListeners.end()) FFrameListeners.erase(it);
}

double TAniThread::NextDueTick() const {
    double due = kInfinity;
    for (const TXTimer* ani : FAniList)
        if (ani->FEnabled) due = std::min(due, ani->LastDoTime + std::max(0.0, ani->IntervalSec));
    return due;
}

double TAniThread::GridStepAtOrAfter(double tick) const {
    const double steps = std::ceil((tick - FTime) / kStepSec - kDueToleranceSec / kStepSec);
    return FTime + std::max(1.0, steps) * kStepSec;
}

double TAniThread::NextWakeTick() const {
    const double due = NextDueTick();
    if (due >= kInfinity) return kInfinity;
    return std::max(GridStepAtOrAfter(due), FLastWake + FFramePeriodMs / 1000.0);
}

// A paused clock, or one without timers, has nothing to do: the platform timer is not armed,
// so it does not wake up at all. Resuming does not touch FTime: the first step after the
// pause measures the paused time, exactly as if the skipped events had arrived.
void TAniThread::UpdatePlatformTimer() {
    if (!FEnabled || FIsPause) {
        FTimer.stop();
        return;
    }
    if (!FTimer.isActive()) Reschedule();
}

void TAniThread::Reschedule() {
    if (!FEnabled || FIsPause || FInFrame) return;  // a running frame arms the timer at its end
    const double wake = NextWakeTick();
    if (wake >= kInfinity) {
        FTimer.stop();
        return;
    }
    if (FTimer.isActive() && FArmedFor <= wake) return;  // armed early enough already
    FArmedFor = wake;
    const double delayMs = std::ceil((wake - FTick()) * 1000.0 - 1e-6);
    FTimer.start(static_cast<int>(std::clamp(delayMs, 0.0, 3600e3)));
}

void TAniThread::OnTimer() {
    if (FIsPause || !FEnabled) return;
    const double now = FTick();
    const double lateMs = std::max(0.0, (now - FArmedFor) * 1000.0);
    ++FStats.wakes;
    ++FStats.lateness[std::min(TClockStats::kBuckets - 1,
                               static_cast<int>(lateMs / TClockStats::kBucketMs))];
    RunFrame(now);
    Reschedule();
}

void TAniThread::RunFrame(double now) {
    FInFrame = true;
    FLastWake = now;
    const double first = GridStepAtOrAfter(NextDueTick());
    if (now - first > kMaxCatchUpSec) {
        StepAt(now);
    } else {
        // Each step moves FTime on, so this ends; the bound is a guard all the same.
        for (int i = 0; i < 1000; ++i) {
            const double due = NextDueTick();
            if (due >= kInfinity) break;
            const double step = GridStepAtOrAfter(due);
            if (step > now + kDueToleranceSec) break;
            StepAt(step);
        }
    }
    FInFrame = false;
    // Each listener is told once; one that asks again while being told is told next frame.
    for (std::size_t n = FFrameListeners.size(); n > 0 && !FFrameListeners.empty(); --n) {
        TFrameListener* listener = FFrameListeners.front();
        FFrameListeners.erase(FFrameListeners.begin());
        listener->FrameDone();
    }
}

void TAniThread::Step() {
    StepAt(FTick());
}

void TAniThread::StepAt(double t) {
    FDeltaTime = t - FTime;
    FTime = t;
    if (!(FDeltaTime > 0)) return;
    ++FStats.steps;

    // Walk backwards and clamp to the current count, so that handlers may enable, disable,
    // create and destroy timers (their own included) while the walk is under way.
    long i = static_cast<long>(FAniList.size()) - 1;
    while (i >= 0) {
        TXTimer* ani = FAniList[static_cast<std::size_t>(i)];
        if (ani->FEnabled && !(ani->IntervalSec > t - ani->LastDoTime + kDueToleranceSec)) {
            ++FStats.firings;
            ani->LastDoTime = t;
            ani->DoTimer();
        }
        --i;
        const long count = static_cast<long>(FAniList.size());
        if (i >= count) i = count - 1;
    }
}

double TClockStats::LatenessPercentileMs(double fraction) const {
    long total = 0;
    for (long n : lateness) total += n;
    long seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
        seen += lateness[i];
        if (total > 0 && seen >= fraction * static_cast<double>(total)) return (i + 1) * kBucketMs;
    }
    return 0;
}

void CreateAniThread(TTickSource tick) {
    if (!AniThread) AniThread = new TAniThread(std::move(tick));
}

void DestroyAniThread() {
    TAniThread* clock = AniThread;
    AniThread = nullptr;
    delete clock;
}

TXTimer::~TXTimer() {
    OnTimer = nullptr;
    SetEnabled(false);
}

void TXTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (!AniThread) return;
    if (value)
        AniThread->AddAnimation(this);
    else
        AniThread->RemoveAnimation(this);
}

void TXTimer::SetInterval(int value) {
    if (value == FInterval) return;
    FInterval = value;
    IntervalSec = value / 1000.0;
    if (FEnabled && AniThread) AniThread->Reschedule();
}

void TXTimer::DoTimer() {
    if (OnTimer) OnTimer(this);
}
