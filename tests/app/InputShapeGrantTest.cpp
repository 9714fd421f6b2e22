// Where the aquarium takes clicks: fish rectangles grown by a margin, changed only when a fish
// leaves its grown rectangle (each change makes a compositor repaint the whole screen).
#include <gtest/gtest.h>

#include "app/InputShapeGrant.h"

namespace {

constexpr int kX = TInputShapeGrant::kMarginX;
constexpr int kY = TInputShapeGrant::kMarginY;

TEST(InputShapeGrant, ASwimmingFishChangesTheShapeOnlyAfterCrossingItsMargin) {
    TInputShapeGrant grant;
    QRect fish(200, 100, 120, 60);
    ASSERT_TRUE(grant.Update({fish}));
    EXPECT_EQ(grant.Region(), QRegion(fish.adjusted(-kX, -kY, kX, kY)));
    int changes = 0;
    for (int step = 1; step <= 4 * kX; ++step) {  // a pixel a step to the right
        fish.translate(1, 0);
        if (grant.Update({fish})) {
            ++changes;
            EXPECT_EQ(step % (kX + 1), 0) << step;  // only once it left the grown rectangle
            EXPECT_TRUE(grant.Region().contains(fish.adjusted(-kX, -kY, kX, kY)));
        }
    }
    EXPECT_EQ(changes, 4 * kX / (kX + 1));
    EXPECT_FALSE(grant.Update({fish}));  // standing still: nothing
}

TEST(InputShapeGrant, AnyFishLeavingRegrantsAllAndAddedOrRemovedFishCount) {
    TInputShapeGrant grant;
    const QRect a(0, 0, 50, 50), b(400, 300, 80, 40);
    grant.Update({a, b});
    // b leaves its margin: both get fresh margins, a's as well
    const QRect b2 = b.translated(0, kY + 1);
    ASSERT_TRUE(grant.Update({a, b2}));
    EXPECT_EQ(grant.Region(),
              QRegion(a.adjusted(-kX, -kY, kX, kY)) + QRegion(b2.adjusted(-kX, -kY, kX, kY)));
    EXPECT_TRUE(grant.Update({a}));  // closed fish: its area is given back
    EXPECT_EQ(grant.Region(), QRegion(a.adjusted(-kX, -kY, kX, kY)));
    EXPECT_TRUE(grant.Update({}));
    EXPECT_TRUE(grant.Region().isEmpty());
    EXPECT_FALSE(grant.Update({}));
}

}  // namespace
