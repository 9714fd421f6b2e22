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

// Monitors of different sizes: a 1920x1080 one and a 1280x800 one right of it, tops aligned;
// the desktop is 3200x1080 and its bottom right corner (1920..3200 x 800..1080) is on none.
struct ViewCase {
    const char* name;
    QRect fish;
    QPoint expected;
};

class PlacedInViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(PlacedInViewTest, OnAMonitor) {
    const ViewCase& c = GetParam();
    const std::vector<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 800)};
    const QPoint place = PlacedInView(c.fish, QRect(0, 0, 3200, 1080), monitors);
    EXPECT_EQ(place, c.expected);
    const QRect placed(place, c.fish.size());
    EXPECT_TRUE(placed.intersects(monitors[0]) || placed.intersects(monitors[1]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacedInViewTest,
    ::testing::Values(
        ViewCase{"OnTheLargeMonitor", QRect(300, 900, 300, 100), QPoint(300, 900)},
        // half on each monitor, or partly over the unseen corner: seen, so left alone
        ViewCase{"AcrossBothMonitors", QRect(1800, 300, 300, 100), QPoint(1800, 300)},
        ViewCase{"PartlyOverTheUnseenCorner", QRect(2500, 750, 300, 100), QPoint(2500, 750)},
        // wholly in the unseen corner: up onto the small monitor (200 px), not left onto the
        // large one (880 px)
        ViewCase{"InTheUnseenCorner", QRect(2500, 900, 300, 100), QPoint(2500, 700)},
        // a narrow fish just beside the large monitor: left onto it (50 px, not up 280)
        ViewCase{"UnseenNearTheLargeMonitor", QRect(1930, 1000, 40, 100), QPoint(1880, 980)},
        // beyond the desktop and below the small monitor: into the desktop, then onto it
        ViewCase{"BeyondTheDesktopBelowTheSmallMonitor", QRect(3000, 1500, 300, 100),
                 QPoint(2900, 700)},
        ViewCase{"LeftOfTheDesktop", QRect(-350, 20, 300, 100), QPoint(0, 20)}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
