#include "controls/XTimer.h"

#include <algorithm>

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
constexpr int kStepMilliseconds = 10;
// Room for every timer of a well-stocked aquarium, so that enabling timers rarely allocates.
constexpr std::size_t kInitialCapacity = 256;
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
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(kStepMilliseconds);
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

// A paused clock has nothing to do, so it does not wake up 100 times a second. Resuming
// does not touch FTime: the first step after the pause measures the paused time, exactly
// as if the skipped events had arrived.
void TAniThread::UpdatePlatformTimer() {
    const bool tick = FEnabled && !FIsPause;
    if (tick == FTimer.isActive()) return;
    if (tick)
        FTimer.start();
    else
        FTimer.stop();
}

void TAniThread::OnTimer() {
    if (!FIsPause) Step();
}

void TAniThread::Step() {
    const double t = FTick();
    FDeltaTime = t - FTime;
    FTime = t;
    if (!(FDeltaTime > 0)) return;

    // Walk backwards and clamp to the current count, so that handlers may enable, disable,
    // create and destroy timers (their own included) while the walk is under way.
    long i = static_cast<long>(FAniList.size()) - 1;
    while (i >= 0) {
        TXTimer* ani = FAniList[static_cast<std::size_t>(i)];
        if (ani->FEnabled && !(ani->IntervalSec > t - ani->LastDoTime)) {
            ani->LastDoTime = t;
            ani->DoTimer();
        }
        --i;
        const long count = static_cast<long>(FAniList.size());
        if (i >= count) i = count - 1;
    }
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
}

void TXTimer::DoTimer() {
    if (OnTimer) OnTimer(this);
}
