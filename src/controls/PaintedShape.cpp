#include "controls/PaintedShape.h"

#include <algorithm>
#include <climits>

namespace {

// Each of `shape`'s rectangles (or its bounds) as they are.
int CoverAsIs(const TPaintedShape& shape, QRect* out) {
    if (shape.overflow) {
        if (shape.bounds.isEmpty()) return 0;
        out[0] = shape.bounds;
        return 1;
    }
    std::copy_n(shape.rects.begin(), shape.count, out);
    return shape.count;
}

}  // namespace

void TPaintedShape::Add(const QRectF& rect) {
    const QRect r = rect.toAlignedRect();
    if (r.isEmpty()) return;
    bounds |= r;
    // (a picture as large as the control that carries it adds nothing)
    for (int i = 0; i < count; ++i)
        if (rects[std::size_t(i)].contains(r)) return;
    if (count == kMaxRects) overflow = true;
    if (!overflow) rects[count++] = r;
}

bool TPaintedShape::operator==(const TPaintedShape& other) const {
    return count == other.count && overflow == other.overflow && bounds == other.bounds &&
           std::equal(rects.begin(), rects.begin() + count, other.rects.begin());
}

int CoverShapeChange(const TPaintedShape& before, const TPaintedShape& after,
                     std::array<QRect, kMaxShapeChangeRects>& out) {
    // Apart (a jump, a drag), or too many pieces to follow: each shape as it is.
    if (before.overflow || after.overflow || !before.bounds.intersects(after.bounds)) {
        const int n = CoverAsIs(before, out.data());
        return n + CoverAsIs(after, out.data() + n);
    }
    std::array<int, 4 * TPaintedShape::kMaxRects> cuts{};
    int cutCount = 0;
    for (const TPaintedShape* shape : {&before, &after}) {
        for (int i = 0; i < shape->count; ++i) {
            cuts[cutCount++] = shape->rects[i].top();
            cuts[cutCount++] = shape->rects[i].bottom() + 1;
        }
    }
    std::sort(cuts.begin(), cuts.begin() + cutCount);
    cutCount = static_cast<int>(std::unique(cuts.begin(), cuts.begin() + cutCount) - cuts.begin());

    int n = 0;
    for (int c = 0; c + 1 < cutCount; ++c) {
        const int top = cuts[c], bottom = cuts[c + 1] - 1;
        int left = INT_MAX, right = INT_MIN;
        for (const TPaintedShape* shape : {&before, &after}) {
            for (int i = 0; i < shape->count; ++i) {
                const QRect& r = shape->rects[i];
                if (r.top() > bottom || r.bottom() < top) continue;
                left = std::min(left, r.left());
                right = std::max(right, r.right());
            }
        }
        if (left > right) continue;  // a gap between bands
        const QRect piece(QPoint(left, top), QPoint(right, bottom));
        if (n > 0 && out[n - 1].bottom() + 1 == top) {
            // Joined with the piece above where the joint rectangle is hardly larger: a band
            // that moved a row leaves a thin piece as wide as its neighbours.
            const QRect joint = out[n - 1] | piece;
            const qint64 apart = RectArea(out[n - 1]) + RectArea(piece);
            if (RectArea(joint) - apart <= apart / 8) {
                out[n - 1] = joint;
                continue;
            }
        }
        out[n++] = piece;
    }
    return n;
}
