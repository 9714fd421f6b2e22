// What a change of a painted shape repaints: all of the old and the new pixels, no pixel
// twice, and not much more than they cover.
#include <gtest/gtest.h>
#include <QRegion>

#include <vector>

#include "controls/PaintedShape.h"

namespace {

TPaintedShape Shape(const std::vector<QRect>& rects) {
    TPaintedShape shape;
    for (const QRect& r : rects) shape.Add(r);
    return shape;
}

// A fish like the angelfish: a tall thin fin over a wide body, at (x, y).
std::vector<QRect> Fish(int x, int y) {
    return {QRect(x + 28, y, 4, 30), QRect(x, y + 30, 60, 16)};
}

std::vector<QRect> Moved(std::vector<QRect> rects, int dx, int dy) {
    for (QRect& r : rects) r.translate(dx, dy);
    return rects;
}

struct ChangeCase {
    const char* name;
    std::vector<QRect> before, after;
    int maxRects;  // at most this many rectangles
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ShapeChangeTest, CoversBothOnceAndLittleMore) {
    const TPaintedShape before = Shape(GetParam().before), after = Shape(GetParam().after);
    std::array<QRect, kMaxShapeChangeRects> out;
    const int count = CoverShapeChange(before, after, out);
    EXPECT_LE(count, GetParam().maxRects);
    QRegion covered;
    qint64 area = 0;
    for (int i = 0; i < count; ++i) {
        if (!before.overflow && !after.overflow) {  // (overlaps are the host's to merge then)
            EXPECT_FALSE(covered.intersects(out[std::size_t(i)])) << "painted twice: " << i;
        }
        covered += out[std::size_t(i)];
        area += qint64(out[std::size_t(i)].width()) * out[std::size_t(i)].height();
    }
    QRegion wanted;
    for (const QRect& r : GetParam().before) wanted += r;
    for (const QRect& r : GetParam().after) wanted += r;
    EXPECT_TRUE((wanted - covered).isEmpty()) << "left unpainted";
    qint64 wantedArea = 0;
    for (const QRect& r : wanted) wantedArea += qint64(r.width()) * r.height();
    if (!before.overflow && !after.overflow) {
        EXPECT_LE(area, wantedArea + wantedArea / 4) << "much more than changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeChangeTest,
    ::testing::Values(ChangeCase{"SwamSideways", Fish(100, 100), Moved(Fish(100, 100), 3, 0), 2},
                      ChangeCase{"SwamDownARow", Fish(100, 100), Moved(Fish(100, 100), -2, 1), 3},
                      ChangeCase{"SwamUpTwoRows", Fish(100, 100), Moved(Fish(100, 100), 4, -2), 3},
                      ChangeCase{"NextFrameInPlace",
                                 Fish(100, 100),
                                 {QRect(125, 98, 10, 32), QRect(100, 130, 62, 17)},
                                 3},
                      ChangeCase{"Appeared", {}, Fish(0, 0), 2},
                      ChangeCase{"JumpedAway", Fish(0, 0), Fish(300, 200), 4},
                      ChangeCase{"TooManyToFollow",
                                 {QRect(0, 0, 5, 5), QRect(10, 0, 5, 5), QRect(20, 0, 5, 5),
                                  QRect(30, 0, 5, 5), QRect(40, 0, 5, 5), QRect(50, 0, 5, 5),
                                  QRect(60, 0, 5, 5), QRect(70, 0, 5, 5), QRect(80, 0, 5, 5)},
                                 {QRect(2, 2, 5, 5)},
                                 2}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
