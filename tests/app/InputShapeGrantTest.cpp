// Where the aquarium takes clicks: fish rectangles grown by a margin, changed only when a fish
// leaves its grown rectangle (not at every frame of a swimming fish).
#include <gtest/gtest.h>

#include "app/InputShapeGrant.h"

namespace {

constexpr int kX = TInputShapeGrant::kMarginX;
constexpr int kY = TInputShapeGrant::kMarginY;
const QRect kWindow(0, 0, 1280, 801);

TEST(InputShapeGrant, ASwimmingFishChangesTheShapeOnlyAfterCrossingItsMargin) {
    TInputShapeGrant grant;
    QRect fish(200, 100, 120, 60);
    ASSERT_TRUE(grant.Update({fish}, kWindow));
    EXPECT_EQ(grant.Region(), QRegion(fish.adjusted(-kX, -kY, kX, kY)));
    int changes = 0;
    for (int step = 1; step <= 4 * kX; ++step) {  // a pixel a step to the right
        fish.translate(1, 0);
        if (grant.Update({fish}, kWindow)) {
            ++changes;
            EXPECT_EQ(step % (kX + 1), 0) << step;  // only once it left the grown rectangle
            EXPECT_TRUE(grant.Region().contains(fish.adjusted(-kX, -kY, kX, kY)));
        }
    }
    EXPECT_EQ(changes, 4 * kX / (kX + 1));
    EXPECT_FALSE(grant.Update({fish}, kWindow));  // standing still: nothing
}

TEST(InputShapeGrant, AnyFishLeavingRegrantsAllAndAddedOrRemovedFishCount) {
    TInputShapeGrant grant;
    const QRect a(100, 100, 50, 50), b(400, 300, 80, 40);
    grant.Update({a, b}, kWindow);
    // b leaves its margin: both get fresh margins, a's as well
    const QRect b2 = b.translated(0, kY + 1);
    ASSERT_TRUE(grant.Update({a, b2}, kWindow));
    EXPECT_EQ(grant.Region(),
              QRegion(a.adjusted(-kX, -kY, kX, kY)) + QRegion(b2.adjusted(-kX, -kY, kX, kY)));
    EXPECT_TRUE(grant.Update({a}, kWindow));  // closed fish: its area is given back
    EXPECT_EQ(grant.Region(), QRegion(a.adjusted(-kX, -kY, kX, kY)));
    EXPECT_TRUE(grant.Update({}, kWindow));
    EXPECT_TRUE(grant.Region().isEmpty());
    EXPECT_FALSE(grant.Update({}, kWindow));
}

// A frame that draws nothing (an empty rectangle) changes nothing: the fish keeps its grant,
// and a new fish in that state is granted nothing yet.
TEST(InputShapeGrant, AFishDrawingNothingForAMomentKeepsItsGrant) {
    TInputShapeGrant grant;
    const QRect a(200, 100, 120, 60);
    grant.Update({a}, kWindow);
    const QRegion granted = grant.Region();
    EXPECT_FALSE(grant.Update({QRect()}, kWindow));
    EXPECT_EQ(grant.Region(), granted);
    const QRect b(600, 300, 80, 40);
    ASSERT_TRUE(grant.Update({QRect(), b}, kWindow));
    EXPECT_EQ(grant.Region(), granted + QRegion(b.adjusted(-kX, -kY, kX, kY)));
    TInputShapeGrant fresh;
    fresh.Update({QRect()}, kWindow);
    EXPECT_TRUE(fresh.Region().isEmpty());
}

// X11 shapes are 16-bit rectangles: a fish placed far off the window must not come back as a
// rectangle that wraps round onto the screen and takes the desktop's clicks there.
TEST(InputShapeGrant, TheRegionNeverLeavesTheWindow) {
    const QRect onScreen(200, 100, 120, 60);
    const QRect grown = onScreen.adjusted(-kX, -kY, kX, kY);
    struct Case {
        const char* what;
        QRect fish;
        QRegion expected;
    } cases[] = {
        {"beyond 16 bits to the right", QRect(70000, 100, 120, 60), QRegion()},
        {"beyond 16 bits above", QRect(200, -70000, 120, 60), QRegion()},
        {"just past 32767", QRect(32760, 32760, 120, 60), QRegion()},
        {"wider than 16 bits", QRect(-40000, 100, 80000, 60),
         QRect(0, 100 - kY, 1280, 60 + 2 * kY)},
        {"over the left edge", QRect(-60, 100, 120, 60), QRect(0, 100 - kY, 60 + kX, 60 + 2 * kY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TInputShapeGrant grant;
        grant.Update({onScreen, c.fish}, kWindow);
        EXPECT_EQ(grant.Region(), QRegion(grown) + c.expected);
        EXPECT_TRUE(kWindow.contains(grant.Region().boundingRect()));
    }
}

TEST(InputShapeGrant, AFishSwimmingOffTheWindowChangesNothingThere) {
    TInputShapeGrant grant;
    QRect fish(-5000, 100, 120, 60);
    grant.Update({fish}, kWindow);
    for (int step = 0; step < 10; ++step) {
        fish.translate(-(kX + 1), 0);
        EXPECT_FALSE(grant.Update({fish}, kWindow));
    }
    EXPECT_TRUE(grant.Region().isEmpty());
    // a window given its full size later takes the fish that lie on it
    const QRect onScreen(10, 10, 20, 20);
    grant.Update({onScreen}, QRect(0, 0, 1, 1));
    EXPECT_TRUE(grant.Update({onScreen}, kWindow));
    EXPECT_EQ(grant.Region(), QRegion(onScreen.adjusted(-kX, -kY, kX, kY) & kWindow));
}

}  // namespace
