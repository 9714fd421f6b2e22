// Where a control paints, as a few bands of rows rather than one box: a fish's fins and tail
// leave wide empty corners in its box, and every pixel repainted costs here, in the display
// server and in the compositor.
#pragma once

#include <QRect>
#include <QRectF>

#include <array>

// The pixels a rectangle holds (none when empty).
inline qint64 RectArea(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Up to kMaxRects rectangles in the window's coordinates (one control's bands, or a fish's
// pictures); beyond that only their bounds are kept.
struct TPaintedShape {
    static constexpr int kMaxRects = 8;
    std::array<QRect, kMaxRects> rects{};
    int count = 0;
    bool overflow = false;  // more than kMaxRects: repaint `bounds` whole
    QRect bounds;

    void Add(const QRectF& rect);
    bool operator==(const TPaintedShape& other) const;
};

// What to repaint when a shape changes from `before` to `after` (a fish moved or showed another
// frame): every pixel of both, as a few rectangles that do not overlap. The rows are cut where
// a band of either shape begins or ends, each piece as wide as the bands it meets; a piece
// joins the one above it where that adds little. Returns the count written to `out`.
inline constexpr int kMaxShapeChangeRects = 4 * TPaintedShape::kMaxRects;
int CoverShapeChange(const TPaintedShape& before, const TPaintedShape& after,
                     std::array<QRect, kMaxShapeChangeRects>& out);
