// Where wrap modes and nine-slice margins put a bitmap's pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "controls/ImageGeometry.h"

namespace {

// Takes the edges rather than a size, so expected rectangles can be read as coordinates: Ltrb(0,
// 75, 300, 225) is 300 wide and 150 high.
QRectF Ltrb(qreal l, qreal t, qreal r, qreal b) {
    return QRectF(QPointF(l, t), QPointF(r, b));
}

}  // namespace

// Stands outside the unnamed namespace on purpose. GoogleTest looks the function up in the
// namespace of TDrawPiece, and inside the unnamed one it would not be found, so failures would
// print bytes instead of rectangles.
void PrintTo(const TDrawPiece& p, std::ostream* os) {
    auto rect = [](const QRectF& r) {
        return "(" + std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
               std::to_string(r.right()) + "," + std::to_string(r.bottom()) + ")";
    };
    *os << rect(p.src) << "->" << rect(p.dst) << (p.smooth ? " smooth" : " sharp");
}

namespace {

// Adding a half and cutting off would turn 2.5 into 3; here 1.5 and 2.5 both become 2. The
// negative values show the same rule below zero, and 2.4 and 2.6 show that values off the half go
// to the nearest integer.
TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

struct WrapCase {
    const char* name;
    TImageWrapMode mode;
    int w, h;
    QRectF rect;
    // Divides the natural size: a 100 x 50 bitmap at scale 2 is placed as 50 x 25.
    qreal bitmapScale;
    // Compared as a whole list, so the number and the order of the pieces count too. Entries
    // without a third value take the default of TDrawPiece for smoothing.
    std::vector<TDrawPiece> expected;
};

class WrapModeTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapModeTest, DestinationRectangles) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(WrapModeRects(c.mode, c.w, c.h, c.rect, c.bitmapScale), c.expected);
}

// A square target and a bitmap twice as wide as high make the modes give different results.
const QRectF k300(0, 0, 300, 300);
const QRectF kWhole100x50(0, 0, 100, 50);

// FitMax takes the smaller of 300/100 and 300/50, giving 300 x 150 with 75 above; StretchFit takes
// the larger, giving 600 x 300 from -150. Fit shrinks but does not enlarge, so 100 x 50 stays and
// is centred at (100, 125). At scale 2, Center has (300 - 25) / 2 = 137.5 above, rounded to 138.
// Tiles of 64 in 100 leave 36, and a column is finished before the next begins. An empty target
// centres the picture on the origin, and a bitmap without width yields no pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapModeTest,
    ::testing::Values(
        WrapCase{"FitMax",
                 TImageWrapMode::FitMax,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(0, 75, 300, 225)}}},
        WrapCase{"Fit",
                 TImageWrapMode::Fit,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(100, 125, 200, 175)}}},
        WrapCase{"StretchFit",
                 TImageWrapMode::StretchFit,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(-150, 0, 450, 300)}}},
        WrapCase{"Center",
                 TImageWrapMode::Center,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(100, 125, 200, 175)}}},
        WrapCase{"Original",
                 TImageWrapMode::Original,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(0, 0, 100, 50)}}},
        WrapCase{"Stretch",
                 TImageWrapMode::Stretch,
                 100,
                 50,
                 k300,
                 1,
                 {{kWhole100x50, Ltrb(0, 0, 300, 300)}}},
        WrapCase{"OriginalCutAtTheRectangle",
                 TImageWrapMode::Original,
                 100,
                 50,
                 QRectF(0, 0, 60, 40),
                 1,
                 {{QRectF(0, 0, 60, 40), Ltrb(0, 0, 60, 40)}}},
        WrapCase{"FitShrinksLargeBitmaps",
                 TImageWrapMode::Fit,
                 600,
                 300,
                 k300,
                 1,
                 {{QRectF(0, 0, 600, 300), Ltrb(0, 75, 300, 225)}}},
        // (300 - 103) / 2 = 98.5 -> 98 and (300 - 53) / 2 = 123.5 -> 124: halves to even
        WrapCase{"FitRoundsHalvesToEven",
                 TImageWrapMode::Fit,
                 103,
                 53,
                 k300,
                 1,
                 {{QRectF(0, 0, 103, 53), Ltrb(98, 124, 201, 177)}}},
        WrapCase{"CenterRoundsHalvesToEven",
                 TImageWrapMode::Center,
                 101,
                 51,
                 k300,
                 1,
                 {{QRectF(0, 0, 101, 51), Ltrb(100, 124, 201, 175)}}},
        WrapCase{"CenterUsesTheBitmapScale",
                 TImageWrapMode::Center,
                 100,
                 50,
                 k300,
                 2,
                 {{kWhole100x50, Ltrb(125, 138, 175, 163)}}},
        // 301 x 301: the height 150.5 leaves 75.25 above, truncated to 75
        WrapCase{"FitMaxTruncatesOffsets",
                 TImageWrapMode::FitMax,
                 100,
                 50,
                 QRectF(0, 0, 301, 301),
                 1,
                 {{kWhole100x50, Ltrb(0, 75, 301, 225.5)}}},
        // (301 - 600) / 2 = -149.5, truncated toward zero
        WrapCase{"StretchFitTruncatesTowardZero",
                 TImageWrapMode::StretchFit,
                 100,
                 50,
                 QRectF(0, 0, 301, 300),
                 1,
                 {{kWhole100x50, Ltrb(-149, 0, 451, 300)}}},
        WrapCase{"FitMaxInAnEmptyRectangleKeepsTheNaturalSize",
                 TImageWrapMode::FitMax,
                 100,
                 50,
                 QRectF(),
                 1,
                 {{kWhole100x50, Ltrb(-50, -25, 50, 25)}}},
        WrapCase{"Tile64In100",
                 TImageWrapMode::Tile,
                 64,
                 64,
                 QRectF(0, 0, 100, 100),
                 1,
                 {{QRectF(0, 0, 64, 64), QRectF(0, 0, 64, 64), false},
                  {QRectF(0, 0, 64, 36), QRectF(0, 64, 64, 36), false},
                  {QRectF(0, 0, 36, 64), QRectF(64, 0, 36, 64), false},
                  {QRectF(0, 0, 36, 36), QRectF(64, 64, 36, 36), false}}},
        WrapCase{"EmptyBitmapDrawsNothing", TImageWrapMode::Stretch, 0, 50, k300, 1, {}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The last argument asks for high speed. It decides about smoothing for Stretch, while tiles stay
// sharp even when it is false.
TEST(WrapModeHighSpeed, HighSpeedTurnsSmoothingOffExceptTileIsAlwaysSharp) {
    EXPECT_FALSE(WrapModeRects(TImageWrapMode::Stretch, 10, 10, k300, 1, true)[0].smooth);
    EXPECT_TRUE(WrapModeRects(TImageWrapMode::Stretch, 10, 10, k300, 1, false)[0].smooth);
    // Bitmaps of 10 x 10 in 300 x 300 give 900 tiles, and the flag is checked on all of them.
    for (const TDrawPiece& p : WrapModeRects(TImageWrapMode::Tile, 10, 10, k300, 1, false))
        EXPECT_FALSE(p.smooth);
}

// ---- nine-slice ---------------------------------------------------------------------------

const TMarginsF kTen{10, 10, 10, 10};

TEST(NineSlice, StretchedPiecesInDrawingOrder) {
    // Margins of 10 cut the 30 x 30 bitmap into nine squares of 10. The corners keep their size,
    // and between them the target has 80 x 40 left for the centre. The first mode is for the edges
    // and the second for the centre, where FitMax comes out as a plain stretch over the whole
    // band, without keeping proportions.
    const auto pieces = NineSlicePieces(30, 30, kTen, QRectF(0, 0, 100, 60),
                                        TImageWrapMode::Stretch, TImageWrapMode::FitMax);
    // The order is part of the contract: corners first, beginning at the bottom right, then the
    // edges, then the centre. Later pieces are drawn over earlier ones wherever they meet.
    const std::vector<TDrawPiece> expected{
        {Ltrb(20, 20, 30, 30), Ltrb(90, 50, 100, 60), false},  // bottom-right
        {Ltrb(0, 0, 10, 10), Ltrb(0, 0, 10, 10), false},       // top-left
        {Ltrb(20, 0, 30, 10), Ltrb(90, 0, 100, 10), false},    // top-right
        {Ltrb(0, 20, 10, 30), Ltrb(0, 50, 10, 60), false},     // bottom-left
        {Ltrb(10, 0, 20, 10), Ltrb(10, 0, 90, 10), false},     // top
        {Ltrb(0, 10, 10, 20), Ltrb(0, 10, 10, 50), false},     // left
        {Ltrb(20, 10, 30, 20), Ltrb(90, 10, 100, 50), false},  // right
        {Ltrb(10, 20, 20, 30), Ltrb(10, 50, 90, 60), false},   // bottom
        {Ltrb(10, 10, 20, 20), Ltrb(10, 10, 90, 50), false},   // centre
    };
    EXPECT_EQ(pieces, expected);
}

TEST(NineSlice, TiledEdgesCompressTopPiecesAndCutSidePieces) {
    // 95 x 55: top band 75 wide (7 whole tiles and one of 5), side bands 35 high (3 + 5).
    const auto pieces = NineSlicePieces(30, 30, kTen, QRectF(0, 0, 95, 55), TImageWrapMode::Tile,
                                        TImageWrapMode::Stretch);
    std::vector<TDrawPiece> top, left;
    for (const TDrawPiece& p : pieces) {
        // Picks pieces by where they are drawn. The limits 10 and 85 leave out the two corners,
        // which also touch the top; the next line does the same for the left side with 10 and 45.
        if (p.dst.top() == 0 && p.dst.left() >= 10 && p.dst.right() <= 85) top.push_back(p);
        if (p.dst.left() == 0 && p.dst.top() >= 10 && p.dst.bottom() <= 45) left.push_back(p);
    }
    // Stops the test on a wrong count, because the lines below read the last element and an index.
    ASSERT_EQ(top.size(), 8u);
    // Along the top even the last tile uses its full 10 source pixels, although just 5 are left in
    // the target (80 to 85), so it is squeezed to half its width.
    for (const TDrawPiece& p : top) EXPECT_EQ(p.src, Ltrb(10, 0, 20, 10));
    EXPECT_EQ(top.back().dst, Ltrb(80, 0, 85, 10));
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0].src, Ltrb(0, 10, 10, 20));
    // Down the left side the last tile is cut instead: 5 source rows go to 5 target rows, so its
    // pixels keep their size.
    EXPECT_EQ(left.back().src, Ltrb(0, 10, 10, 15));
    EXPECT_EQ(left.back().dst, Ltrb(0, 40, 10, 45));
    // centre stretched: one piece
    EXPECT_EQ(pieces.back(), (TDrawPiece{Ltrb(10, 10, 20, 20), Ltrb(10, 10, 85, 45), false}));
}

TEST(NineSlice, TiledCentreCutsTheSliceToEachPiece) {
    const auto pieces = NineSlicePieces(30, 30, kTen, QRectF(0, 0, 45, 35), TImageWrapMode::Stretch,
                                        TImageWrapMode::Tile);
    // centre band (10,10)-(35,25): 25 x 15 in tiles of 10 x 10, columns first
    const std::vector<TDrawPiece> centre(pieces.end() - 6, pieces.end());
    // The width 25 splits into 10, 10 and 5 and the height 15 into 10 and 5, which makes six
    // pieces. A short piece reads a source cut to the same size, always from the slice's corner at
    // (10, 10). Taking the last six pieces relies on the centre being drawn last.
    const std::vector<TDrawPiece> expected{
        {Ltrb(10, 10, 20, 20), Ltrb(10, 10, 20, 20), false},
        {Ltrb(10, 10, 20, 15), Ltrb(10, 20, 20, 25), false},
        {Ltrb(10, 10, 20, 20), Ltrb(20, 10, 30, 20), false},
        {Ltrb(10, 10, 20, 15), Ltrb(20, 20, 30, 25), false},
        {Ltrb(10, 10, 15, 20), Ltrb(30, 10, 35, 20), false},
        {Ltrb(10, 10, 15, 15), Ltrb(30, 20, 35, 25), false},
    };
    EXPECT_EQ(centre, expected);
}

// The margins add up to 30, more than the bitmap's 20 and the target's 10, so the middle bands
// have no positive size. Which pieces remain is left open; the rule is that none of them has a
// zero or negative width or height, in the source or in the target.
TEST(NineSlice, OverlappingMarginsDrawOnlyPiecesWithArea) {
    // Both modes are run, since tiling has to cope with a slice whose width is not positive just
    // as stretching does.
    for (TImageWrapMode mode : {TImageWrapMode::Stretch, TImageWrapMode::Tile}) {
        const auto pieces =
            NineSlicePieces(20, 20, TMarginsF{15, 15, 15, 15}, QRectF(0, 0, 10, 10), mode, mode);
        for (const TDrawPiece& p : pieces) {
            EXPECT_GT(p.src.width(), 0);
            EXPECT_GT(p.src.height(), 0);
            EXPECT_GT(p.dst.width(), 0);
            EXPECT_GT(p.dst.height(), 0);
        }
    }
}

// A wallpaper on two monitors side by side (the left 300x300, the right 200x100 beside it,
// its top aligned): each monitor gets its own copy, cut at its own edges.
struct MonitorCase {
    // Serves as the test name's suffix, so it must be unique and free of spaces and punctuation.
    const char* name;
    TImageWrapMode mode;
    int w, h;
    // The pieces of the left monitor come first, then those of the right one, with targets in
    // coordinates common to both.
    std::vector<TDrawPiece> expected;
};

class MonitorWrapTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorWrapTest, OneCopyPerMonitor) {
    const MonitorCase& c = GetParam();
    // The right monitor is smaller in both directions, so a size or offset carried over from the
    // left one gives wrong numbers. Together they do not fill their common bounds: below (300,
    // 100) there is no screen.
    const std::vector<QRectF> monitors{QRectF(0, 0, 300, 300), QRectF(300, 0, 200, 100)};
    std::vector<TDrawPiece> pieces;
    // The pieces are delivered through the last parameter. The list starts empty, so the
    // comparison sees this call's output alone.
    MonitorWrapRects(c.mode, c.w, c.h, monitors, pieces);
    EXPECT_EQ(pieces, c.expected);
    for (const TDrawPiece& piece : pieces) {
        // QRectF::contains accepts shared edges, so a piece that ends exactly at x = 300 still
        // belongs to the left monitor. This check holds for any case added later, even if its
        // expected list is wrong.
        const bool inOne = monitors[0].contains(piece.dst) || monitors[1].contains(piece.dst);
        EXPECT_TRUE(inOne) << "a piece spans two monitors or leaves them";
    }
}

// For Center the left offset is (300 - 400) / 2 = -50, so source columns 50 to 350 remain, with
// (300 - 40) / 2 = 130 above. On the right it is (200 - 400) / 2 = -100, leaving columns 100 to
// 300, with 30 above. For Tile the left monitor takes columns of 160 and 140 in three rows, and
// the right one 160 and 40 in a single row. One grid for both would instead have its second column
// run across x = 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorWrapTest,
    ::testing::Values(MonitorCase{"Stretch",
                                  TImageWrapMode::Stretch,
                                  100,
                                  50,
                                  {{kWhole100x50, Ltrb(0, 0, 300, 300)},
                                   {kWhole100x50, Ltrb(300, 0, 500, 100)}}},
                      // covers each monitor: 100x50 -> 600x300 on the left (cut to its middle 300
                      // columns, source 25..75), 200x100 on the right (exact)
                      MonitorCase{"StretchFitCutPerMonitor",
                                  TImageWrapMode::StretchFit,
                                  100,
                                  50,
                                  {{Ltrb(25, 0, 75, 50), Ltrb(0, 0, 300, 300)},
                                   {kWhole100x50, Ltrb(300, 0, 500, 100)}}},
                      // natural size in the middle of each; on the right (200x100) a 400x40 picture
                      // overhangs by 100 on both sides
                      MonitorCase{"CenterCutPerMonitor",
                                  TImageWrapMode::Center,
                                  400,
                                  40,
                                  {{Ltrb(50, 0, 350, 40), Ltrb(0, 130, 300, 170)},
                                   {Ltrb(100, 0, 300, 40), Ltrb(300, 30, 500, 70)}}},
                      // tiles start again at each monitor's own top-left corner (unsmoothed)
                      MonitorCase{"TileFromEachCorner",
                                  TImageWrapMode::Tile,
                                  160,
                                  100,
                                  {{QRectF(0, 0, 160, 100), Ltrb(0, 0, 160, 100), false},
                                   {QRectF(0, 0, 160, 100), Ltrb(0, 100, 160, 200), false},
                                   {QRectF(0, 0, 160, 100), Ltrb(0, 200, 160, 300), false},
                                   {QRectF(0, 0, 140, 100), Ltrb(160, 0, 300, 100), false},
                                   {QRectF(0, 0, 140, 100), Ltrb(160, 100, 300, 200), false},
                                   {QRectF(0, 0, 140, 100), Ltrb(160, 200, 300, 300), false},
                                   {QRectF(0, 0, 160, 100), Ltrb(300, 0, 460, 100), false},
                                   {QRectF(0, 0, 40, 100), Ltrb(460, 0, 500, 100), false}}}),
    [](const ::testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

// An empty monitor list is valid input: it draws nothing rather than falling back to some default
// area.
TEST(MonitorWrap, NoMonitorsNoPieces) {
    std::vector<TDrawPiece> pieces;
    MonitorWrapRects(TImageWrapMode::Stretch, 100, 50, {}, pieces);
    EXPECT_TRUE(pieces.empty());
}

}  // namespace
