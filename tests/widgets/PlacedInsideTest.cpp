// Fish brought back into the desktop when it became smaller (a monitor removed, a lower
// resolution): where each one goes.
#include <gtest/gtest.h>

#include "widgets/ScreenMetrics.h"

namespace {

struct PlaceCase {
    const char* name;
    QRect fish;
    QPoint expected;
};

// the desktop after the right monitor of two 1280x800 ones went away
const QRect kArea(0, 0, 1280, 800);

class PlacedInsideTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacedInsideTest, WithinTheArea) {
    const PlaceCase& c = GetParam();
    const QPoint place = PlacedInside(c.fish, kArea);
    EXPECT_EQ(place, c.expected);
    if (c.fish.width() <= kArea.width() && c.fish.height() <= kArea.height()) {
        EXPECT_TRUE(kArea.contains(QRect(place, c.fish.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacedInsideTest,
    ::testing::Values(
        PlaceCase{"InsideStays", QRect(100, 200, 300, 100), QPoint(100, 200)},
        PlaceCase{"TouchingTheEdgesStays", QRect(980, 700, 300, 100), QPoint(980, 700)},
        // on the removed monitor: the least way back, its height kept
        PlaceCase{"OnTheRemovedMonitor", QRect(2000, 300, 300, 100), QPoint(980, 300)},
        PlaceCase{"HalfOverTheRightEdge", QRect(1200, 300, 300, 100), QPoint(980, 300)},
        PlaceCase{"BelowTheBottom", QRect(500, 900, 300, 100), QPoint(500, 700)},
        PlaceCase{"BeyondTheCorner", QRect(1900, 1000, 300, 100), QPoint(980, 700)},
        // swum out at the left to turn there
        PlaceCase{"LeftOfTheLeftEdge", QRect(-302, 300, 300, 100), QPoint(0, 300)},
        PlaceCase{"AboveTheTop", QRect(40, -50, 300, 100), QPoint(40, 0)},
        // larger than the desktop: its top-left corner on the desktop's
        PlaceCase{"WiderThanTheArea", QRect(-100, 300, 1500, 100), QPoint(0, 300)},
        PlaceCase{"TallerThanTheArea", QRect(200, 50, 300, 900), QPoint(200, 0)}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
