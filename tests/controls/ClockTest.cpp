// The shared animation clock driven step by step with exact times.
#include <memory>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "controls/XTimer.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    // A timer that records, by name, each firing into `log`.
    std::unique_ptr<TXTimer> MakeTimer(const std::string& name, int interval) {
        auto timer = std::make_unique<TXTimer>();
        timer->SetInterval(interval);
        timer->OnTimer = [this, name](TXTimer*) { log.push_back(name); };
        return timer;
    }
    // Steps at base + k * step for k = 1..count, returning the k at which `name` fired.
    std::vector<int> FiringSteps(const std::string& name, double base, double step, int count) {
        std::vector<int> steps;
        for (int k = 1; k <= count; ++k) {
            log.clear();
            clock.StepAt(base + k * step);
            for (const auto& n : log)
                if (n == name) steps.push_back(k);
        }
        return steps;
    }

    ManualClock clock;
    std::vector<std::string> log;
};

TEST_F(ClockTest, NewTimerHasDocumentedDefaults) {
    TXTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_DOUBLE_EQ(timer.IntervalSec, 1.0);
    EXPECT_EQ(timer.LastDoTime, 0);
    EXPECT_FALSE(AniThread->Enabled());
    EXPECT_FALSE(AniThread->IsPause());
}

TEST_F(ClockTest, FiresAtFirstStepThenEveryIntervalRoundedUpToTheStep) {
    auto timer = MakeTimer("a", 50);
    timer->SetEnabled(true);
    // 12 ms steps: 50 ms needs five steps (60 ms) between firings; lateness is not made up.
    EXPECT_EQ(FiringSteps("a", 1000.0, 0.012, 16), (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(ClockTest, FiresWhenTheElapsedTimeEqualsTheInterval) {
    auto timer = MakeTimer("a", 125);
    timer->SetEnabled(true);
    // Exactly representable times: 4 steps of 1/32 s are exactly 125 ms.
    EXPECT_EQ(FiringSteps("a", 1000.0, 1.0 / 32, 9), (std::vector<int>{1, 5, 9}));
    EXPECT_DOUBLE_EQ(timer->LastDoTime, 1000.0 + 9.0 / 32);
}

TEST_F(ClockTest, ZeroOrNegativeIntervalFiresAtEveryStep) {
    auto zero = MakeTimer("z", 0);
    auto negative = MakeTimer("n", -5);
    zero->SetEnabled(true);
    negative->SetEnabled(true);
    EXPECT_EQ(FiringSteps("z", 1000.0, 0.01, 4), (std::vector<int>{1, 2, 3, 4}));
    log.clear();
    clock.StepAt(1000.05);
    EXPECT_EQ(log, (std::vector<std::string>{"n", "z"}));  // last enabled is visited first
}

TEST_F(ClockTest, EnablingTwiceRegistersOnceAndEqualValuesChangeNothing) {
    auto timer = MakeTimer("a", 50);
    timer->SetEnabled(true);
    timer->SetEnabled(true);
    AniThread->AddAnimation(timer.get());
    EXPECT_EQ(AniThread->Count(), 1);
    timer->SetInterval(50);
    EXPECT_DOUBLE_EQ(timer->IntervalSec, 0.05);
    clock.StepAt(1000.01);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ClockTest, IntervalChangeKeepsRegistrationAndLastFiring) {
    auto timer = MakeTimer("a", 100);
    timer->SetEnabled(true);
    clock.StepAt(1000.01);  // fires: never fired before
    const double last = timer->LastDoTime;
    timer->SetInterval(30);
    EXPECT_TRUE(AniThread->Contains(timer.get()));
    EXPECT_EQ(timer->LastDoTime, last);
    EXPECT_DOUBLE_EQ(timer->IntervalSec, 0.03);
    log.clear();
    clock.StepAt(1000.03);
    EXPECT_TRUE(log.empty());
    clock.StepAt(1000.05);  // the new interval applies from the next step
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ClockTest, ClockRunsOnlyWhileATimerIsRegistered) {
    auto a = MakeTimer("a", 50);
    auto b = MakeTimer("b", 50);
    EXPECT_FALSE(AniThread->IsTicking());
    a->SetEnabled(true);
    b->SetEnabled(true);
    EXPECT_TRUE(AniThread->Enabled());
    EXPECT_TRUE(AniThread->IsTicking());
    a->SetEnabled(false);
    EXPECT_TRUE(AniThread->IsTicking());
    b->SetEnabled(false);
    EXPECT_FALSE(AniThread->Enabled());
    EXPECT_FALSE(AniThread->IsTicking());
}

TEST_F(ClockTest, RestartMeasuresTimeFromTheMomentOfRestart) {
    auto a = MakeTimer("a", 50);
    a->SetEnabled(true);
    clock.StepAt(1000.01);
    a->SetEnabled(false);
    clock.now = 1005.0;
    a->SetEnabled(true);
    EXPECT_DOUBLE_EQ(AniThread->Time(), 1005.0);
    clock.StepAt(1005.01);
    EXPECT_NEAR(AniThread->DeltaTime(), 0.01, 1e-9);
    // Disabled for longer than its interval: fires at the first step after enabling.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST_F(ClockTest, PauseStopsFiringAndThePlatformTimerButKeepsRegistration) {
    auto a = MakeTimer("a", 50);
    auto b = MakeTimer("b", 200);
    a->SetEnabled(true);
    b->SetEnabled(true);
    clock.StepAt(1000.01);
    log.clear();

    AniThread->SetIsPause(true);
    EXPECT_TRUE(AniThread->IsPause());
    EXPECT_TRUE(AniThread->Enabled());
    EXPECT_FALSE(AniThread->IsTicking());  // no wake-ups while paused
    auto c = MakeTimer("c", 50);
    c->SetEnabled(true);  // accepted while paused
    EXPECT_EQ(AniThread->Count(), 3);
    EXPECT_DOUBLE_EQ(AniThread->Time(), 1000.01);  // not a restart: the clock was running

    AniThread->SetIsPause(false);
    EXPECT_TRUE(AniThread->IsTicking());
    // The first step after the pause measures the paused time; every elapsed timer fires
    // once, never more than once per step.
    clock.StepAt(1003.0);
    EXPECT_NEAR(AniThread->DeltaTime(), 2.99, 1e-9);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ClockTest, StepWithoutElapsedTimeDoesNothing) {
    auto a = MakeTimer("a", 0);
    a->SetEnabled(true);
    clock.StepAt(1000.01);
    clock.StepAt(1000.01);
    clock.StepAt(1000.00);  // a clock going backwards is ignored too
    EXPECT_EQ(log.size(), 1u);
}

// ---- re-entrancy --------------------------------------------------------------------------

TEST_F(ClockTest, HandlerDisablingItsOwnTimerDoesNotSkipTheOthers) {
    auto a = MakeTimer("a", 10);
    auto b = MakeTimer("b", 10);
    auto c = MakeTimer("c", 10);
    b->OnTimer = [&](TXTimer* self) {
        log.push_back("b");
        self->SetEnabled(false);
    };
    a->SetEnabled(true);
    b->SetEnabled(true);
    c->SetEnabled(true);
    clock.StepAt(1000.1);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_FALSE(AniThread->Contains(b.get()));
}

TEST_F(ClockTest, HandlerDestroyingItsOwnOrAHigherTimerDoesNotSkipWaitingTimers) {
    auto a = MakeTimer("a", 10);
    auto b = MakeTimer("b", 10);
    auto c = MakeTimer("c", 10);
    auto d = MakeTimer("d", 10);
    TXTimer* rawB = b.get();
    c->OnTimer = [&](TXTimer*) {
        log.push_back("c");
        d.reset();  // above the current index, already visited
        c.reset();  // itself
    };
    for (TXTimer* t : {a.get(), b.get(), c.get(), d.get()}) t->SetEnabled(true);
    clock.StepAt(1000.1);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(AniThread->Count(), 2);
    EXPECT_TRUE(AniThread->Contains(rawB));
}

TEST_F(ClockTest, TimerCreatedDuringAStepIsFirstConsideredAtTheNextStep) {
    auto a = MakeTimer("a", 10);
    auto b = MakeTimer("b", 10);
    std::unique_ptr<TXTimer> created;
    a->OnTimer = [&](TXTimer*) {
        log.push_back("a");
        if (!created) {
            created = MakeTimer("new", 0);
            created->SetEnabled(true);
        }
    };
    a->SetEnabled(true);
    b->SetEnabled(true);
    clock.StepAt(1000.1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    clock.StepAt(1000.2);
    EXPECT_EQ(log, (std::vector<std::string>{"new", "b", "a"}));
}

// Removing a timer below the current index makes the step visit the current timer again;
// it fires a second time only with an interval of 0 or less.
class ClockRevisitTest : public ClockTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClockRevisitTest, RemovingALowerTimerRevisitsTheCurrentOne) {
    auto a = MakeTimer("a", 10);
    auto b = MakeTimer("b", 10);
    auto c = MakeTimer("c", GetParam());
    c->OnTimer = [&](TXTimer*) {
        log.push_back("c");
        a->SetEnabled(false);
    };
    a->SetEnabled(true);
    b->SetEnabled(true);
    c->SetEnabled(true);
    clock.StepAt(1000.1);
    const std::vector<std::string> expected = GetParam() <= 0
                                                  ? std::vector<std::string>{"c", "c", "b"}
                                                  : std::vector<std::string>{"c", "b"};
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Intervals, ClockRevisitTest, ::testing::Values(0, 10));

TEST_F(ClockTest, TimerMovedToTheEndIsSkippedUntilTheNextStep) {
    auto a = MakeTimer("a", 10);
    auto b = MakeTimer("b", 10);
    auto c = MakeTimer("c", 10);
    c->OnTimer = [&](TXTimer*) {
        log.push_back("c");
        a->SetEnabled(false);
        a->SetEnabled(true);  // now last in the list
    };
    a->SetEnabled(true);
    b->SetEnabled(true);
    c->SetEnabled(true);
    clock.StepAt(1000.1);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    log.clear();
    clock.StepAt(1000.2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(ClockTest, DestroyingATimerUnregistersIt) {
    auto a = MakeTimer("a", 10);
    a->SetEnabled(true);
    a.reset();
    EXPECT_EQ(AniThread->Count(), 0);
    EXPECT_FALSE(AniThread->IsTicking());
}

}  // namespace

// Without a clock (after it was destroyed at program end) a timer only records its flag.
TEST(ClockLifetime, TimerSwitchedAfterTheClockIsDestroyedOnlyRecordsTheFlag) {
    TXTimer timer;
    {
        TAniThreadScope scope([] { return 1000.0; });
        timer.SetEnabled(true);
        EXPECT_EQ(AniThread->Count(), 1);
    }
    EXPECT_EQ(AniThread, nullptr);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    TAniThreadScope again([] { return 2000.0; });
    EXPECT_EQ(AniThread->Count(), 0);
}

TEST(ClockLifetime, SystemTickIsMonotonicSeconds) {
    const double a = TAniThread::SystemTick();
    const double b = TAniThread::SystemTick();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

namespace {

// ---- frame pace ---------------------------------------------------------------------------

class FramePaceTest : public ClockTest {
protected:
    // Each timer records the tick at which it fired.
    std::unique_ptr<TXTimer> MakeTimedTimer(int interval, std::vector<double>& firings) {
        auto timer = std::make_unique<TXTimer>();
        timer->SetInterval(interval);
        timer->OnTimer = [this, &firings](TXTimer*) { firings.push_back(AniThread->Time()); };
        return timer;
    }
    // Wakes as the platform timer would (at NextWakeTick, `lateSec` late) until `end`;
    // returns the number of wake-ups.
    int RunWakeUps(double end, double lateSec = 0) {
        int wakes = 0;
        for (double wake = AniThread->NextWakeTick(); wake + lateSec <= end;
             wake = AniThread->NextWakeTick()) {
            clock.now = wake + lateSec;
            AniThread->RunFrame(clock.now);
            ++wakes;
        }
        return wakes;
    }
};

TEST_F(FramePaceTest, TimersFireAsOnTheTenMillisecondStepsButTheClockWakesOncePerFrame) {
    const std::vector<int> intervals{35, 45, 50, 80, 10};
    // the same timers once stepped every 10 ms, once woken at the frame pace
    std::vector<std::vector<double>> stepped(intervals.size()), paced(intervals.size());
    {
        std::vector<std::unique_ptr<TXTimer>> timers;
        for (std::size_t i = 0; i < intervals.size(); ++i)
            timers.push_back(MakeTimedTimer(intervals[i], stepped[i]));
        for (auto& t : timers) t->SetEnabled(true);
        for (int k = 1; k <= 200; ++k) clock.StepAt(1000.0 + k * 0.010);
    }
    clock.now = 1000.0;
    std::vector<std::unique_ptr<TXTimer>> timers;
    for (std::size_t i = 0; i < intervals.size(); ++i)
        timers.push_back(MakeTimedTimer(intervals[i], paced[i]));
    for (auto& t : timers) t->SetEnabled(true);
    ASSERT_EQ(AniThread->FramePeriodMs(), 40);
    const int wakes = RunWakeUps(1002.1, 0.003);  // the platform timer 3 ms late
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        SCOPED_TRACE(intervals[i]);
        while (!paced[i].empty() && paced[i].back() > 1002.0 + 1e-9) paced[i].pop_back();
        ASSERT_EQ(paced[i].size(), stepped[i].size());
        for (std::size_t k = 0; k < paced[i].size(); ++k)
            EXPECT_NEAR(paced[i][k], stepped[i][k], 1e-6);
    }
    EXPECT_LE(wakes, 53);  // 2.1 s at 25 frames a second, and the first step
}

TEST_F(FramePaceTest, TheClockWakesOnlyWhenATimerIsDue) {
    std::vector<double> firings;
    auto slow = MakeTimedTimer(1000, firings);
    slow->SetEnabled(true);
    EXPECT_TRUE(AniThread->IsTicking());
    EXPECT_EQ(RunWakeUps(1003.0), 3);  // 10 ms after enabling, then once a second
    EXPECT_NEAR(AniThread->NextWakeTick() - AniThread->Time(), 1.0, 1e-6);
    // a shorter interval brings the next wake-up forward
    slow->SetInterval(100);
    EXPECT_NEAR(AniThread->NextWakeTick() - AniThread->Time(), 0.1, 1e-6);
    slow->SetEnabled(false);
    EXPECT_FALSE(AniThread->IsTicking());
    EXPECT_GT(AniThread->NextWakeTick(), 1e299);
}

TEST_F(FramePaceTest, FarBehindOneStepCatchesUpAndListenersHearOncePerFrame) {
    std::vector<double> firings;
    auto a = MakeTimedTimer(50, firings);
    a->SetEnabled(true);
    struct Listener : TFrameListener {
        int told = 0;
        std::vector<double>* firings = nullptr;
        std::size_t firedWhenTold = 0;
        void FrameDone() override {
            ++told;
            firedWhenTold = firings->size();
        }
    } listener;
    listener.firings = &firings;
    AniThread->RequestFrameDone(&listener);
    AniThread->RequestFrameDone(&listener);
    AniThread->RunFrame(1000.2);  // steps at 1000.01, .06, .11, .16: all before the listener
    EXPECT_EQ(firings.size(), 4u);
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(listener.firedWhenTold, 4u);
    AniThread->RunFrame(1000.24);  // not asked again: not told
    EXPECT_EQ(listener.told, 1);
    // two seconds behind (the loop was blocked): one step, not forty
    firings.clear();
    AniThread->RunFrame(1002.5);
    EXPECT_EQ(firings, std::vector<double>{1002.5});
    AniThread->RequestFrameDone(&listener);
    AniThread->CancelFrameDone(&listener);
    AniThread->RunFrame(1002.6);
    EXPECT_EQ(listener.told, 1);
}

}  // namespace
