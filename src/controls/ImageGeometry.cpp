/*
 * Turns a bitmap size, a target rectangle and a mode into pairs of source and destination
 * rectangles; it draws nothing itself and keeps no state between calls. The layouts append to the
 * caller's vector through Add, which drops pairs without area, so degenerate input needs few
 * special cases. Repeating layouts go through LayTiles, whose callback decides whether a partial
 * tile gets a cut or a squeezed source. MonitorWrapRects runs WrapModeRects per monitor, then
 * trims in place what that call appended.
 */
#include "controls/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Edges given in the wrong order yield a negative width or height rather than being swapped;
// HasArea relies on that to reject them.
QRectF Ltrb(qreal l, qreal t, qreal r, qreal b) {
    return QRectF(QPointF(l, t), QPointF(r, b));
}

bool HasArea(const QRectF& r) {
    return r.width() > 0 && r.height() > 0;
}

void Add(std::vector<TDrawPiece>& out, const QRectF& src, const QRectF& dst, bool smooth) {
    if (HasArea(src) && HasArea(dst)) out.push_back({src, dst, smooth});
}

// Intersection of two rectangles; empty (zero size) when they do not overlap.
QRectF Intersect(const QRectF& a, const QRectF& b) {
    const qreal l = std::max(a.left(), b.left());
    const qreal t = std::max(a.top(), b.top());
    const qreal r = std::min(a.right(), b.right());
    const qreal bottom = std::min(a.bottom(), b.bottom());
    // Rectangles that merely share an edge count as not overlapping.
    if (r <= l || bottom <= t) return QRectF();
    return Ltrb(l, t, r, bottom);
}

// Lays tiles of tileW × tileH from the top-left of `band` and calls `piece` with each tile
// and its intersection with the band (columns in the outer loop).
template <typename Piece>
void LayTiles(const QRectF& band, qreal tileW, qreal tileH, Piece&& piece) {
    // Written as a negated comparison so that a NaN tile size is refused along with zero and
    // negative ones, before it is used as a divisor.
    if (!(tileW > 0) || !(tileH > 0) || !HasArea(band)) return;
    // Truncation plus two leaves at least one spare column: a band of 100 with tiles of 30 gives 3
    // + 2 = 5, though four suffice. The fifth starts at 120, misses the band and is dropped below.
    const long columns = static_cast<long>(std::trunc(band.width() / tileW)) + 2;
    const long rows = static_cast<long>(std::trunc(band.height() / tileH)) + 2;
    for (long i = 0; i < columns; ++i) {
        for (long j = 0; j < rows; ++j) {
            // Positions are multiplied from the index, not summed step by step, so rounding errors
            // do not build up with fractional tile sizes.
            const QRectF tile(band.left() + i * tileW, band.top() + j * tileH, tileW, tileH);
            const QRectF p = Intersect(band, tile);
            if (HasArea(p)) piece(tile, p);
        }
    }
}

}  // namespace

qreal RoundHalfEven(qreal value) {
    const qreal lower = std::floor(value);
    const qreal diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1;
    // An exact half goes to whichever neighbour is even: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor
    // -3, odd) gives -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

void WrapModeRects(TImageWrapMode mode, int bitmapW, int bitmapH, const QRectF& rect,
                   std::vector<TDrawPiece>& out, qreal bitmapScale, bool highSpeed) {
    if (bitmapW <= 0 || bitmapH <= 0) return;
    const qreal W = bitmapW;
    const qreal H = bitmapH;
    const QRectF whole(0, 0, W, H);
    const bool smooth = !highSpeed;
    // Guards the divisions in the fitting modes. With a zero width or height they skip scaling and
    // keep the starting size.
    const bool hasArea = rect.width() != 0 && rect.height() != 0;
    const qreal s = bitmapScale > 0 ? bitmapScale : 1;

    switch (mode) {
        case TImageWrapMode::Original: {
            const QRectF natural(rect.left(), rect.top(), W, H);
            // Both rectangles share their top-left corner, so the overlap starts there too and the
            // source can start at 0, 0.
            const QRectF p = Intersect(rect, natural);
            Add(out, QRectF(0, 0, p.width(), p.height()),
                QRectF(natural.left(), natural.top(), p.width(), p.height()), smooth);
            break;
        }
        case TImageWrapMode::Fit: {
            qreal w = W / s;
            qreal h = H / s;
            if (hasArea) {
                // The larger ratio belongs to the tighter side. A 400 × 200 bitmap at scale 1 in
                // 100 × 100 gives q = max(4, 2) = 4, hence 100 × 50; below 1 the picture already
                // fits and keeps its size.
                const qreal q = std::max(w / rect.width(), h / rect.height());
                if (q >= 1) {
                    w /= q;
                    h /= q;
                }
            }
            const qreal l = rect.left() + RoundHalfEven((rect.width() - w) / 2);
            const qreal t = rect.top() + RoundHalfEven((rect.height() - h) / 2);
            // Edges are rounded, not the size, so the drawn width can differ slightly from w. A
            // very thin picture may round to zero height, and Add then drops it.
            Add(out, whole,
                Ltrb(RoundHalfEven(l), RoundHalfEven(t), RoundHalfEven(l + w),
                     RoundHalfEven(t + h)),
                smooth);
            break;
        }
        case TImageWrapMode::FitMax:
        case TImageWrapMode::StretchFit: {
            qreal w = W;
            qreal h = H;
            if (hasArea) {
                const qreal qx = W / rect.width();
                const qreal qy = H / rect.height();
                // For 200 × 100 in 100 × 100 the ratios are 2 and 1: FitMax takes 2 and gives 100
                // × 50, StretchFit takes 1 and gives 200 × 100, overhanging by 50 on the left and
                // right. The overhang stays in the destination.
                const qreal q =
                    mode == TImageWrapMode::FitMax ? std::max(qx, qy) : std::min(qx, qy);
                w = W / q;
                h = H / q;
            }
            // Truncation goes towards zero, so a negative offset of -12.5 becomes -12, unlike the
            // half-even rounding of Fit and Center.
            const qreal l = rect.left() + std::trunc((rect.width() - w) / 2);
            const qreal t = rect.top() + std::trunc((rect.height() - h) / 2);
            Add(out, whole, QRectF(l, t, w, h), smooth);
            break;
        }
        case TImageWrapMode::Stretch:
            Add(out, whole, rect, smooth);
            break;
        case TImageWrapMode::Tile:
            LayTiles(rect, W, H, [&](const QRectF& tile, const QRectF& p) {
                // A tile is cut only at its right or bottom, since tiling starts at the band's
                // corner; the source therefore starts at 0, 0. Smoothing is off here whatever
                // highSpeed says.
                Add(out, QRectF(0, 0, p.width(), p.height()),
                    QRectF(tile.left(), tile.top(), p.width(), p.height()), false);
            });
            break;
        case TImageWrapMode::Center: {
            const qreal w = W / s;
            const qreal h = H / s;
            const qreal l = rect.left() + RoundHalfEven((rect.width() - w) / 2);
            const qreal t = rect.top() + RoundHalfEven((rect.height() - h) / 2);
            Add(out, whole, QRectF(l, t, w, h), smooth);
            break;
        }
    }
}

std::vector<TDrawPiece> WrapModeRects(TImageWrapMode mode, int bitmapW, int bitmapH,
                                      const QRectF& rect, qreal bitmapScale, bool highSpeed) {
    std::vector<TDrawPiece> out;
    WrapModeRects(mode, bitmapW, bitmapH, rect, out, bitmapScale, highSpeed);
    return out;
}

void MonitorWrapRects(TImageWrapMode mode, int bitmapW, int bitmapH,
                      const std::vector<QRectF>& monitors, std::vector<TDrawPiece>& out,
                      bool highSpeed) {
    for (const QRectF& monitor : monitors) {
        // Pieces before this index came from the caller or earlier monitors and must stay
        // untouched.
        const std::size_t first = out.size();
        WrapModeRects(mode, bitmapW, bitmapH, monitor, out, 1, highSpeed);
        // A picture that covers (or is centred larger than) the monitor overhangs it: the
        // overhang is cut off, with the matching part of the source.
        std::size_t kept = first;
        for (std::size_t i = first; i < out.size(); ++i) {
            // A copy, because the write to out[kept] below may land on this same element.
            const TDrawPiece piece = out[i];
            const QRectF dst = Intersect(piece.dst, monitor);
            if (!HasArea(dst)) continue;
            // Source pixels per drawn unit. Add admitted only destinations with area, so the
            // divisor is never zero.
            const qreal sx = piece.src.width() / piece.dst.width();
            const qreal sy = piece.src.height() / piece.dst.height();
            // A 400 × 200 bitmap covering a 100 × 100 monitor at 0, 0 is laid out from -50, 200
            // wide, so sx is 2. The cut destination starts 50 further in, and the source becomes
            // 100 to 300.
            const QRectF src(piece.src.left() + (dst.left() - piece.dst.left()) * sx,
                             piece.src.top() + (dst.top() - piece.dst.top()) * sy, dst.width() * sx,
                             dst.height() * sy);
            out[kept++] = {src, dst, piece.smooth};
        }
        out.resize(kept);
    }
}

void NineSlicePieces(int bitmapW, int bitmapH, const TMarginsF& m, const QRectF& R,
                     TImageWrapMode marginMode, TImageWrapMode centerMode,
                     std::vector<TDrawPiece>& out) {
    if (bitmapW <= 0 || bitmapH <= 0) return;
    const qreal W = bitmapW;
    const qreal H = bitmapH;
    // Margins serve both as bitmap pixels and as units of R, which keeps the corners unscaled. A
    // zero margin gives its corners and edge no area, so with four zero margins only the centre
    // remains.
    const qreal mL = m.left, mT = m.top, mR = m.right, mB = m.bottom;
    const qreal rl = R.left(), rt = R.top(), rr = R.right(), rb = R.bottom();

    // Corners at natural size.
    Add(out, Ltrb(W - mR, H - mB, W, H), Ltrb(rr - mR, rb - mB, rr, rb), false);
    Add(out, Ltrb(0, 0, mL, mT), Ltrb(rl, rt, rl + mL, rt + mT), false);
    Add(out, Ltrb(W - mR, 0, W, mT), Ltrb(rr - mR, rt, rr, rt + mT), false);
    Add(out, Ltrb(0, H - mB, mL, H), Ltrb(rl, rb - mB, rl + mL, rb), false);

    const bool tileEdges = marginMode == TImageWrapMode::Tile;
    // Top and bottom edges: each piece receives the whole slice.
    auto horizontalEdge = [&](const QRectF& slice, const QRectF& band) {
        if (!tileEdges) return Add(out, slice, band, false);
        const QRectF row(band.left(), band.top(), band.width(), band.height());
        // The tile is at least as tall as the band, so this makes a single row. With a 30-wide
        // slice and a band of 100, the last piece is 10 wide and squeezes all 30 source pixels
        // into it.
        LayTiles(row, slice.width(), std::max<qreal>(band.height(), 1),
                 [&](const QRectF&, const QRectF& p) { Add(out, slice, p, false); });
    };
    // Left and right edges: the slice is cut to the piece.
    auto verticalEdge = [&](const QRectF& slice, const QRectF& band) {
        if (!tileEdges) return Add(out, slice, band, false);
        LayTiles(band, std::max<qreal>(band.width(), 1), slice.height(),
                 [&](const QRectF&, const QRectF& p) {
                     // A slice 40 tall in a band of 100 gives pieces of 40, 40 and 20; the last
                     // takes just the first 20 source rows, so the pattern keeps its vertical
                     // scale.
                     Add(out, Ltrb(slice.left(), mT, slice.right(), mT + p.height()), p, false);
                 });
    };
    horizontalEdge(Ltrb(mL, 0, W - mR, mT), Ltrb(rl + mL, rt, rr - mR, rt + mT));
    verticalEdge(Ltrb(0, mT, mL, H - mB), Ltrb(rl, rt + mT, rl + mL, rb - mB));
    verticalEdge(Ltrb(W - mR, mT, W, H - mB), Ltrb(rr - mR, rt + mT, rr, rb - mB));
    horizontalEdge(Ltrb(mL, H - mB, W - mR, H), Ltrb(rl + mL, rb - mB, rr - mR, rb));

    // Where the left and right margins together reach the bitmap's width, this slice and those of
    // the top and bottom edges have no area, so nothing is drawn there even if R has room.
    const QRectF centreSlice = Ltrb(mL, mT, W - mR, H - mB);
    const QRectF centreBand = Ltrb(rl + mL, rt + mT, rr - mR, rb - mB);
    if (centerMode != TImageWrapMode::Tile) {
        Add(out, centreSlice, centreBand, false);
    } else {
        LayTiles(centreBand, centreSlice.width(), centreSlice.height(),
                 [&](const QRectF& tile, const QRectF& p) {
                     // Partial tiles at the right and bottom take a matching part of the slice,
                     // measured from its top-left corner, so the centre is never scaled when
                     // tiled.
                     Add(out, QRectF(mL, mT, p.width(), p.height()),
                         QRectF(tile.left(), tile.top(), p.width(), p.height()), false);
                 });
    }
}

std::vector<TDrawPiece> NineSlicePieces(int bitmapW, int bitmapH, const TMarginsF& margins,
                                        const QRectF& rect, TImageWrapMode marginMode,
                                        TImageWrapMode centerMode) {
    std::vector<TDrawPiece> out;
    NineSlicePieces(bitmapW, bitmapH, margins, rect, marginMode, centerMode, out);
    return out;
}
