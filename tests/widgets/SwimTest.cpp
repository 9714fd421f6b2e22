// Swimming: the horizontal step and the turns, the vertical drift and its bounds, the random
// changes of speed and drift, and starting.
#include <QPainter>

#include <random>
#include <set>

#include "widgets/FishFixture.h"

namespace {

// Tests one swim step at a time: most tests place a single fish without pictures, set its swim
// fields by hand and call the timer handler directly, so no clock is involved. The fixture's
// scripted random source decides the draws, and its counter shows how many a step took. The step
// cases cover the horizontal move, the turn at an edge, the drift and the random changes. Later
// tests go through SetSwim, the clock, changed screen metrics and a loaded fish with pictures.
// MakeSwimmer must run before Head, which writes to the fish it made.
class SwimTest : public AquariumTest {
protected:
    // A fish without pictures, W × H at (left, top), swimming as given.
    TZubitSwim* MakeSwimmer(int left, int top, int w, int h, float zoom = 1.0f) {
        // A second call replaces the earlier fish, so the returned pointer is good only until
        // then; the fixture keeps ownership.
        fish = std::make_unique<TZubitSwim>(host.get(), false);
        fish->setBounds(left, top, w, h);
        fish->SetZoom(zoom);
        // A step that finds Enabled false stops the timer and does not move the fish, so direct
        // calls to the handler need it set.
        fish->swim.Enabled = true;
        fish->swim.Speed = 2;
        fish->swim.VerDirection = TVerDrift::Level;
        return fish.get();
    }
    // Heading and state are set separately so that a test can make them disagree: the fish moves
    // only when the state matches the heading, while the edge check goes by the heading alone.
    void Head(TSwimHeading heading, TSwimState state) {
        fish->swim.Direction = heading;
        fish->swim.State = state;
    }
    // As a member of the derived fixture it is destroyed before the members of the base, so the
    // fish goes before the host it was built on.
    std::unique_ptr<TZubitSwim> fish;
};

// One step from a given position. Without keepOnScreen a fish turns once it is 2 px past the edge:
// heading right at left 1920 + 2 = 1922, heading left at minus the zoomed width minus 2, so 100 px
// at zoom 0.5 gives -50 - 2 = -52. With keepOnScreen it turns as its side meets the edge: 1920 -
// 100 = 1820 on the right, 0 on the left.
struct HorizontalCase {
    const char* name;
    TSwimHeading heading;
    TSwimState state;
    bool keepOnScreen;
    int left, speed, width;
    float zoom;
    // The position after the move, which a turn leaves as it is: 1818 + 2 = 1820 stays 1820 and
    // only the heading changes.
    int expectLeft;
    bool expectTurn;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct.
void PrintTo(const HorizontalCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class HorizontalStep : public SwimTest, public ::testing::WithParamInterface<HorizontalCase> {};

TEST_P(HorizontalStep, MovesAndTurnsAtTheExactPixel) {
    const HorizontalCase& c = GetParam();
    MakeSwimmer(c.left, 500, c.width, 50, c.zoom);
    Head(c.heading, c.state);
    fish->swim.KeepOnScreen = c.keepOnScreen;
    fish->swim.Speed = c.speed;
    fish->swim.VerDirection = TVerDrift::Down;  // a turning step must not drift

    fish->tmSwimTimer(&fish->tmSwim);

    EXPECT_EQ(fish->Left(), c.expectLeft);
    // The None case expects no turn, so the flip only has to deal with left and right.
    const TSwimHeading after =
        c.expectTurn ? (c.heading == TSwimHeading::Right ? TSwimHeading::Left : TSwimHeading::Right)
                     : c.heading;
    EXPECT_EQ(fish->swim.Direction, after);
    if (c.expectTurn) {
        // A turn has to update the state along with the heading; if they differed, the fish would
        // stand still on the next step.
        EXPECT_EQ(fish->swim.StateText(), QStringLiteral("moving") + fish->swim.DirectionText());
        EXPECT_EQ(fish->Top(), 500) << "the turning step ends before the drift";
        EXPECT_EQ(random.draws, 0) << "the turning step draws nothing";
    } else {
        EXPECT_EQ(fish->Top(), 501);
        // One draw for the speed and one for the drift, taken even when the fish has not moved
        // sideways.
        EXPECT_EQ(random.draws, 2);
    }
}

// Screen width 1920 throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalStep,
    ::testing::Values(
        HorizontalCase{"RightReachesScreenPlus2", TSwimHeading::Right, TSwimState::MovingRight,
                       false, 1921, 1, 100, 1.0f, 1922, true},
        HorizontalCase{"RightOnePixelShort", TSwimHeading::Right, TSwimState::MovingRight, false,
                       1919, 2, 100, 1.0f, 1921, false},
        HorizontalCase{"LeftHalfZoomTurnsAtMinus52", TSwimHeading::Left, TSwimState::MovingLeft,
                       false, -50, 2, 100, 0.5f, -52, true},
        HorizontalCase{"LeftHalfZoomAtMinus51", TSwimHeading::Left, TSwimState::MovingLeft, false,
                       -49, 2, 100, 0.5f, -51, false},
        HorizontalCase{"LeftFullSizeTurnsAtMinus102", TSwimHeading::Left, TSwimState::MovingLeft,
                       false, -97, 5, 100, 1.0f, -102, true},
        HorizontalCase{"KeepOnScreenRightEdge", TSwimHeading::Right, TSwimState::MovingRight, true,
                       1818, 2, 100, 1.0f, 1820, true},
        HorizontalCase{"KeepOnScreenRightEdgeShort", TSwimHeading::Right, TSwimState::MovingRight,
                       true, 1817, 2, 100, 1.0f, 1819, false},
        HorizontalCase{"KeepOnScreenLeftEdge", TSwimHeading::Left, TSwimState::MovingLeft, true, 2,
                       2, 100, 1.0f, 0, true},
        HorizontalCase{"StateNotMovingStillTurns", TSwimHeading::Right, TSwimState::MovingLeft,
                       false, 1922, 2, 100, 1.0f, 1922, true},
        HorizontalCase{"StateNotMovingStays", TSwimHeading::Left, TSwimState::MovingRight, false,
                       300, 2, 100, 1.0f, 300, false},
        HorizontalCase{"NoHeadingNoMove", TSwimHeading::None, TSwimState::MovingLeft, false, 300, 2,
                       100, 1.0f, 300, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The lower bound is the work area height minus the zoomed height: 1040 - 80 = 960 at full size,
// 1040 - 40 = 1000 at zoom 0.5. A fish already past a bound, at -7 or 2000, stays there and is not
// pulled back.
struct DriftCase {
    const char* name;
    TVerDrift drift;
    int top, height;
    float zoom;
    int expectTop;
};

void PrintTo(const DriftCase& c, std::ostream* os) {
    *os << c.name;
}

class VerticalStep : public SwimTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(VerticalStep, StaysWithinTheTopAndTheWorkArea) {
    const DriftCase& c = GetParam();
    MakeSwimmer(300, c.top, 100, c.height, c.zoom);  // work area 1040 high
    // Without a heading there can be no turn, which would end the step before the drift.
    Head(TSwimHeading::None, TSwimState::None);
    fish->swim.VerDirection = c.drift;
    fish->tmSwimTimer(&fish->tmSwim);
    EXPECT_EQ(fish->Top(), c.expectTop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalStep,
    ::testing::Values(DriftCase{"UpAtTopStays", TVerDrift::Up, 0, 80, 1.0f, 0},
                      DriftCase{"UpMoves", TVerDrift::Up, 5, 80, 1.0f, 4},
                      DriftCase{"UpAboveTopNotPushed", TVerDrift::Up, -7, 80, 1.0f, -7},
                      DriftCase{"DownStopsAt960", TVerDrift::Down, 960, 80, 1.0f, 960},
                      DriftCase{"DownReaches960", TVerDrift::Down, 959, 80, 1.0f, 960},
                      DriftCase{"DownBeyondNotPushed", TVerDrift::Down, 2000, 80, 1.0f, 2000},
                      DriftCase{"DownHalfZoomBound1000", TVerDrift::Down, 999, 80, 0.5f, 1000},
                      DriftCase{"DownHalfZoomStops", TVerDrift::Down, 1000, 80, 0.5f, 1000},
                      DriftCase{"Level", TVerDrift::Level, 500, 80, 1.0f, 500},
                      DriftCase{"NoDrift", TVerDrift::None, 500, 80, 1.0f, 500}),
    [](const auto& info) { return std::string(info.param.name); });

// Speed draws 0 and 1 add one, 2 and 3 take one off, and 4 or more change nothing. A result
// outside 1 to 5 bounces back inside: 5 + 1 = 6 becomes 4. Drift draws up to 32 give up, 33 to 65
// level, 66 to 99 down, and from 100 on the drift is kept.
struct RandomCase {
    int speed, speedDraw, driftDraw;
    int expectSpeed;
    // The test sets None before the step, so an expected None means that the draw left the drift
    // alone.
    TVerDrift expectDrift;  // starting from Level... or Up when the draw keeps it
};

void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << "speed " << c.speed << " draws " << c.speedDraw << "/" << c.driftDraw;
}

class RandomChanges : public SwimTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RandomChanges, SpeedStaysInOneToFiveAndDriftFollowsTheThresholds) {
    const RandomCase& c = GetParam();
    MakeSwimmer(300, 500, 100, 50);
    Head(TSwimHeading::None, TSwimState::None);
    fish->swim.Speed = c.speed;
    fish->swim.VerDirection = TVerDrift::None;
    // The order matters: the step draws for the speed first, then for the drift.
    random.script = {c.speedDraw, c.driftDraw};
    fish->tmSwimTimer(&fish->tmSwim);
    EXPECT_EQ(fish->swim.Speed, c.expectSpeed);
    EXPECT_EQ(fish->swim.VerDirection, c.expectDrift);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandomChanges,
    ::testing::Values(
        RandomCase{1, 2, 9999, 2, TVerDrift::None},  // 1 - 1 gives 2
        RandomCase{5, 0, 9999, 4, TVerDrift::None},  // 5 + 1 gives 4
        RandomCase{3, 1, 9999, 4, TVerDrift::None}, RandomCase{3, 3, 9999, 2, TVerDrift::None},
        RandomCase{3, 4, 9999, 3, TVerDrift::None}, RandomCase{3, 99, 0, 3, TVerDrift::Up},
        RandomCase{3, 99, 32, 3, TVerDrift::Up}, RandomCase{3, 99, 33, 3, TVerDrift::Level},
        RandomCase{3, 99, 65, 3, TVerDrift::Level}, RandomCase{3, 99, 66, 3, TVerDrift::Down},
        RandomCase{3, 99, 99, 3, TVerDrift::Down}, RandomCase{3, 99, 100, 3, TVerDrift::None}));

TEST_F(SwimTest, SpeedNeverLeavesOneToFiveOverManySteps) {
    MakeSwimmer(300, 500, 100, 50);
    Head(TSwimHeading::None, TSwimState::None);
    // Runs of 1 to 9 faster or slower draws (0 or 3) between steps without a change (99): long
    // runs press against both limits again and again.
    std::mt19937 draws(15);
    // Collects the speeds reached, so the test also fails if the speed stays in range but never
    // gets to one of the five values.
    std::set<int> seen;
    int pressedAtFive = 0, pressedAtOne = 0;
    for (int run = 0; run < 400; ++run) {
        const int draw = run % 2 ? 3 : 0;
        const int length = std::uniform_int_distribution<int>(1, 9)(draws);
        for (int i = 0; i < length; ++i) {
            // Counted before the step: a faster draw at 5 or a slower one at 1 is what puts the
            // limit to the test.
            pressedAtFive += draw == 0 && fish->swim.Speed == 5;
            pressedAtOne += draw == 3 && fish->swim.Speed == 1;
            // Two draws for each of the two steps below. The first step changes the speed, the
            // second leaves it alone with 99, and 9999 keeps the drift both times.
            random.script = {draw, 9999, 99, 9999};
            fish->tmSwimTimer(&fish->tmSwim);
            fish->tmSwimTimer(&fish->tmSwim);
            ASSERT_GE(fish->swim.Speed, 1) << "run " << run;
            ASSERT_LE(fish->swim.Speed, 5) << "run " << run;
            seen.insert(fish->swim.Speed);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    // Guards the test itself: without enough pushes against the limits, the range checks above
    // would prove little.
    EXPECT_GT(pressedAtFive, 10);
    EXPECT_GT(pressedAtOne, 10);
}

struct SetSwimCase {
    const char* input;
    // Where the input names a side, the draw is set to give the other one, 0 for left and 99 for
    // right, so a heading wrongly taken from the draw would show.
    int boolDraw;  // RandomBool: > 50 is true (left)
    const char* expectDirection;
    bool expectDraw;
};

// The quotes make leading and trailing blanks in the input visible.
void PrintTo(const SetSwimCase& c, std::ostream* os) {
    *os << '"' << c.input << "\" draw " << c.boolDraw;
}

class SetSwimInputs : public SwimTest, public ::testing::WithParamInterface<SetSwimCase> {};

// Case and surrounding blanks do not matter, and a word other than left or right, such as "up", is
// treated like "random".
TEST_P(SetSwimInputs, ChoosesTheHeading) {
    const SetSwimCase& c = GetParam();
    MakeSwimmer(300, 500, 100, 50);
    // Speed and drift start away from 2 and level, so the checks below show that SetSwim resets
    // them.
    fish->swim.Speed = 5;
    fish->swim.VerDirection = TVerDrift::Up;
    random.script = {c.boolDraw};
    fish->SetSwim(true, QString::fromUtf8(c.input));
    EXPECT_EQ(fish->swim.DirectionText(), QString::fromUtf8(c.expectDirection));
    EXPECT_EQ(fish->swim.StateText(), QStringLiteral("moving") + c.expectDirection);
    EXPECT_EQ(fish->swim.Speed, 2);
    EXPECT_EQ(fish->swim.VerDirectionText(), QStringLiteral("level"));
    EXPECT_TRUE(fish->swim.Enabled);
    EXPECT_TRUE(fish->tmSwim.Enabled());
    EXPECT_EQ(random.draws, c.expectDraw ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetSwimInputs,
                         ::testing::Values(SetSwimCase{" Left ", 0, "left", false},
                                           SetSwimCase{"LEFT", 0, "left", false},
                                           SetSwimCase{"right", 99, "right", false},
                                           SetSwimCase{" RiGhT\t", 99, "right", false},
                                           SetSwimCase{"random", 51, "left", true},
                                           SetSwimCase{"random", 50, "right", true},
                                           SetSwimCase{"up", 99, "left", true},
                                           SetSwimCase{"", 0, "right", true}));

TEST_F(SwimTest, ConstructedStateAndTexts) {
    TZubitSwim fresh(host.get(), false);
    EXPECT_FALSE(fresh.swim.Enabled);
    EXPECT_FALSE(fresh.swim.KeepOnScreen);
    EXPECT_EQ(fresh.swim.DirectionText(), QStringLiteral("left"));
    EXPECT_EQ(fresh.swim.StateText(), QStringLiteral("movingleft"));
    EXPECT_EQ(fresh.swim.VerDirectionText(), QString());
    EXPECT_EQ(fresh.swim.Speed, 0);
    EXPECT_EQ(fresh.tmSwim.Interval(), 50);
    EXPECT_FALSE(fresh.tmSwim.Enabled());

    TSwimParam p;
    p.SetVerDirectionText(QStringLiteral("down"));
    EXPECT_EQ(p.VerDirection, TVerDrift::Down);
    // The drift is down at this point, so None shows that an unknown text clears the old value
    // instead of keeping it.
    p.SetVerDirectionText(QStringLiteral("sideways"));
    EXPECT_EQ(p.VerDirection, TVerDrift::None);
    p.SetDirectionText(QStringLiteral("right"));
    p.SetStateText(QStringLiteral("movingright"));
    EXPECT_EQ(p.Direction, TSwimHeading::Right);
    EXPECT_EQ(p.State, TSwimState::MovingRight);
}

TEST_F(SwimTest, DisabledSwimmingStopsAtTheNextStepUntilSetSwim) {
    MakeSwimmer(300, 500, 100, 50);
    fish->SetSwim(true, QStringLiteral("right"));
    // The clock times are multiples of 1/16, which floating point holds exactly. Each step that
    // swims moves the fish by the speed of 2 that SetSwim set.
    clock.StepAt(1000.0625);
    EXPECT_EQ(fish->Left(), 302) << "the clock fires the swim timer";

    fish->swim.Enabled = false;
    // Clearing the flag does not stop the timer by itself; it fires once more, sees the flag and
    // switches itself off without moving the fish.
    clock.StepAt(1000.125);
    EXPECT_EQ(fish->Left(), 302);
    EXPECT_FALSE(fish->tmSwim.Enabled());
    clock.StepAt(1000.1875);
    EXPECT_EQ(fish->Left(), 302);

    fish->SetSwim(true, QStringLiteral("right"));
    clock.StepAt(1000.25);
    EXPECT_EQ(fish->Left(), 304);

    // Swimming is switched off, yet the heading is still taken over.
    fish->SetSwim(false, QStringLiteral("left"));
    EXPECT_FALSE(fish->tmSwim.Enabled());
    EXPECT_EQ(fish->swim.DirectionText(), QStringLiteral("left"));
}

TEST_F(SwimTest, ScreenMetricsAreReadOnEveryStep) {
    MakeSwimmer(1000, 500, 100, 50);
    Head(TSwimHeading::Right, TSwimState::MovingRight);
    fish->tmSwimTimer(&fish->tmSwim);
    EXPECT_EQ(fish->swim.Direction, TSwimHeading::Right);
    // The fish is at 1002 and the turning point drops from 1922 to 1002, so the next step, to
    // 1004, turns it.
    screen.metrics.width = 1000;  // the screen shrank: the fish is now beyond its edge
    fish->tmSwimTimer(&fish->tmSwim);
    EXPECT_EQ(fish->swim.Direction, TSwimHeading::Left);
}

// Turning mirrors the pictures that belong to the fish, and only those.
TEST_F(SwimTest, TurningMirrorsOnlyTheFishsOwnPictures) {
    Install(QStringLiteral("Clown"), 4, 40, 20, "[skin]\nFrameCount=4\n");
    random.script = {0, 0};  // frame 0, then RandomBool false: heading right
    TZubitBase* loaded = aquarium->loadWidget(Info(QStringLiteral("Clown")));
    ASSERT_TRUE(loaded);
    TZubitSwim* swimmer = Swim(loaded);
    TXMoveAnimateImage* own = Picture(loaded);
    auto* foreign = new TXMoveAnimateImage(swimmer);
    foreign->SetFrameCount(4);
    foreign->SetSrc(WidgetsDir + QStringLiteral("Clown/right.png"));
    foreign->SetParent(swimmer->Root());
    // In the list like the fish's own picture, so only the unset tag object can keep it from being
    // mirrored.
    swimmer->MoveAnimateImageList.emplace_back(foreign);  // tag object not set

    // The pictures are drawn facing right, so an unmirrored one faces right.
    auto facesRight = [](TXMoveAnimateImage* image) { return !image->Mirrored(); };
    ASSERT_EQ(swimmer->swim.DirectionText(), QStringLiteral("right"));
    EXPECT_TRUE(facesRight(own));

    swimmer->SwimToLeft();
    EXPECT_FALSE(facesRight(own));
    EXPECT_TRUE(facesRight(foreign));

    swimmer->SwimToRight();
    EXPECT_TRUE(facesRight(own));
}

}  // namespace
