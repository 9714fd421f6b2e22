#include "platform/linux/DesktopDoubleClickDetector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using platform::DesktopDoubleClickDetector;

namespace {

// One button event: press (over the empty desktop or not) or release, at a time in ms.
struct Step {
    char kind;  // 'D' press on the desktop, 'O' press elsewhere, 'U' release
    int timeMs;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<int> togglesAt;  // times of the releases that must toggle
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<int> Feed(DesktopDoubleClickDetector& detector, const std::vector<Step>& steps) {
    std::vector<int> toggles;
    for (const Step& s : steps) {
        if (s.kind == 'U') {
            if (detector.Release(s.timeMs)) toggles.push_back(s.timeMs);
        } else {
            detector.Press(s.timeMs, s.kind == 'D');
        }
    }
    return toggles;
}

class DoubleClickCases : public ::testing::TestWithParam<Case> {};

TEST_P(DoubleClickCases, TogglesOnlyWhereExpected) {
    DesktopDoubleClickDetector detector;
    EXPECT_EQ(Feed(detector, GetParam().steps), GetParam().togglesAt);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DoubleClickCases,
    ::testing::Values(
        Case{"QuickDoubleClick", {{'D', 0}, {'U', 40}, {'D', 120}, {'U', 160}}, {160}},
        Case{"InstantClicks", {{'D', 0}, {'U', 0}, {'D', 1}, {'U', 1}}, {1}},
        Case{"PressesSixHundredMsApart", {{'D', 0}, {'U', 50}, {'D', 600}, {'U', 650}}, {}},
        // the window runs from the first press: the second release comes too late
        Case{"SecondReleaseAfterWindow", {{'D', 0}, {'U', 50}, {'D', 350}, {'U', 410}}, {}},
        Case{"SecondReleaseJustInside", {{'D', 0}, {'U', 50}, {'D', 350}, {'U', 399}}, {399}},
        Case{"SecondPressNotOnDesktop", {{'D', 0}, {'U', 40}, {'O', 120}, {'U', 160}}, {}},
        Case{"FirstPressNotOnDesktop", {{'O', 0}, {'U', 40}, {'D', 120}, {'U', 160}}, {}},
        Case{"ReleaseWithoutPress", {{'U', 0}, {'U', 10}}, {}},
        Case{"SingleClick", {{'D', 0}, {'U', 80}}, {}},
        // a third click inside the same window counts once and expires with the window
        Case{"TripleClick",
             {{'D', 0}, {'U', 30}, {'D', 100}, {'U', 130}, {'D', 200}, {'U', 230}},
             {130}},
        Case{"TwoDoubleClicks",
             {{'D', 0},
              {'U', 30},
              {'D', 100},
              {'U', 130},
              {'D', 500},
              {'U', 530},
              {'D', 600},
              {'U', 630}},
             {130, 630}},
        // the next double click may start while the first one's 400 ms still run
        Case{"SecondDoubleClickRightAfterTheFirst",
             {{'D', 0},
              {'U', 30},
              {'D', 100},
              {'U', 130},
              {'D', 350},
              {'U', 380},
              {'D', 450},
              {'U', 480}},
             {130, 480}},
        // a late first click starts a fresh window for the next pair
        Case{"LonePressThenDoubleClick",
             {{'D', 0}, {'U', 30}, {'D', 700}, {'U', 730}, {'D', 800}, {'U', 830}},
             {830}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(DesktopDoubleClickDetector, CountsPressesAndButtonState) {
    DesktopDoubleClickDetector detector;
    detector.Press(0, true);
    EXPECT_EQ(detector.PressCount(), 1);
    EXPECT_TRUE(detector.ButtonDown());
    detector.Press(10, true);  // still down: the same press
    EXPECT_EQ(detector.PressCount(), 1);
    EXPECT_FALSE(detector.Release(20));
    EXPECT_FALSE(detector.ButtonDown());
    detector.Advance(400);
    EXPECT_EQ(detector.PressCount(), 0);
}

TEST(DesktopDoubleClickDetector, DisabledIgnoresEverythingAndStartsAfresh) {
    DesktopDoubleClickDetector detector;
    detector.Press(0, true);
    detector.Release(30);
    detector.SetEnabled(false);
    EXPECT_EQ(detector.PressCount(), 0);
    EXPECT_EQ(Feed(detector, {{'D', 100}, {'U', 130}, {'D', 200}, {'U', 230}}), std::vector<int>{});
    detector.SetEnabled(true);
    // the press from before disabling does not pair with a new one
    EXPECT_EQ(Feed(detector, {{'D', 300}, {'U', 330}}), std::vector<int>{});
    EXPECT_EQ(Feed(detector, {{'D', 400}, {'U', 430}}), std::vector<int>{430});
}

}  // namespace
