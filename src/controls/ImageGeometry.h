// Where an image's pixels go: the destination rectangles of the wrap modes and of the
// nine-slice pieces, as plain arithmetic on numbers.
#pragma once

#include <QRectF>

#include <vector>

// How a bitmap fills a rectangle. The ordinal is stored in the setting "WallWrapMode",
// so the order is fixed.
enum class TImageWrapMode {
    Original = 0,   // natural size at the top-left corner, cut at the rectangle
    Fit = 1,        // shrunk (never enlarged) to fit, aspect kept, centred, whole units
    FitMax = 2,     // scaled up or down to fit inside, aspect kept, centred
    Stretch = 3,    // stretched to the whole rectangle
    Tile = 4,       // repeated at natural size from the top-left corner
    Center = 5,     // natural size, centred
    StretchFit = 6  // scaled to cover the whole rectangle, aspect kept, centred, cut
};

// One drawing: bitmap pixels `src` into `dst`. `smooth` false means no smoothing.
struct TDrawPiece {
    QRectF src;
    QRectF dst;
    bool smooth = true;
    bool operator==(const TDrawPiece&) const = default;
};

struct TMarginsF {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const TMarginsF&) const = default;
};

// Rounds to the nearest whole number, halves to the even neighbour.
qreal RoundHalfEven(qreal value);

// The pieces that draw a bitmapW × bitmapH bitmap into `rect` by `mode`. `bitmapScale` is
// the bitmap's own scale factor (Fit and Center draw it at W / scale × H / scale).
// `highSpeed` is the no-smoothing flag of the modes other than Tile. Appends to `out`.
void WrapModeRects(TImageWrapMode mode, int bitmapW, int bitmapH, const QRectF& rect,
                   std::vector<TDrawPiece>& out, qreal bitmapScale = 1, bool highSpeed = false);
std::vector<TDrawPiece> WrapModeRects(TImageWrapMode mode, int bitmapW, int bitmapH,
                                      const QRectF& rect, qreal bitmapScale = 1,
                                      bool highSpeed = false);

// The pieces of a desktop wallpaper over several monitors: each monitor (a rectangle of the
// drawing area) gets its own copy laid out by `mode`, cut at the monitor's edges, as desktops
// do; no copy spans two monitors. Appends to `out`.
void MonitorWrapRects(TImageWrapMode mode, int bitmapW, int bitmapH,
                      const std::vector<QRectF>& monitors, std::vector<TDrawPiece>& out,
                      bool highSpeed = false);

// The nine-slice pieces: corners at natural size, edges by `marginMode`, centre by
// `centerMode` (Tile tiles, anything else stretches). Pieces of no area are left out, so
// margins that meet or overlap draw what remains. Appends to `out`.
void NineSlicePieces(int bitmapW, int bitmapH, const TMarginsF& margins, const QRectF& rect,
                     TImageWrapMode marginMode, TImageWrapMode centerMode,
                     std::vector<TDrawPiece>& out);
std::vector<TDrawPiece> NineSlicePieces(int bitmapW, int bitmapH, const TMarginsF& margins,
                                        const QRectF& rect, TImageWrapMode marginMode,
                                        TImageWrapMode centerMode);
