/*
 * Turns short point lists into QPainterPath curves, one cubic Bezier segment between neighbouring
 * points. A closed outline takes its neighbours round the end of the list, while an open one
 * repeats its first and last points. A ribbon offsets its spine to both sides and passes the
 * resulting loop to the closed version.
 */
#include "Spline.h"

#include <QLineF>
#include <cmath>

namespace {

// Wraps the index both ways, so with 5 points -1 gives 4 and 6 gives 1. The list must not be
// empty, as n divides.
QPointF At(const Outline& pts, int i) {
    const int n = pts.size();
    const SplinePoint& p = pts[((i % n) + n) % n];
    return {p.x, p.y};
}

bool SharpAt(const Outline& pts, int i) {
    const int n = pts.size();
    return pts[((i % n) + n) % n].sharp;
}

}  // namespace

QPainterPath SmoothClosedPath(const Outline& pts, double tension) {
    QPainterPath path;
    const int n = pts.size();
    if (n < 3) return path;
    path.moveTo(At(pts, 0));
    const double k = tension / 6.0;
    for (int i = 0; i < n; ++i) {
        const QPointF p0 = At(pts, i - 1), p1 = At(pts, i), p2 = At(pts, i + 1),
                      p3 = At(pts, i + 2);
        // A smooth point takes its handle direction from its two neighbours, so the curve passes
        // through without a kink. A sharp one puts the handle on the segment's own chord, which
        // breaks that continuity.
        QPointF c1 = SharpAt(pts, i) ? p1 + (p2 - p1) * 0.12 : p1 + (p2 - p0) * k;
        QPointF c2 = SharpAt(pts, i + 1) ? p2 - (p2 - p1) * 0.12 : p2 - (p3 - p1) * k;
        path.cubicTo(c1, c2, p2);
    }
    path.closeSubpath();
    return path;
}

QPainterPath SmoothOpenPath(const QVector<QPointF>& pts, double tension) {
    QPainterPath path;
    const int n = pts.size();
    if (n < 2) return path;
    path.moveTo(pts[0]);
    const double k = tension / 6.0;
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1],
                      p3 = pts[std::min(i + 2, n - 1)];
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    return path;
}

QPainterPath TaperedRibbon(const QVector<QPointF>& spine, double w0, double w1) {
    const int n = spine.size();
    if (n < 2) return {};
    QVector<QPointF> left, right;
    for (int i = 0; i < n; ++i) {
        const QPointF a = spine[std::max(i - 1, 0)], b = spine[std::min(i + 1, n - 1)];
        QPointF dir = b - a;
        const double len = std::hypot(dir.x(), dir.y());
        // Repeated spine points leave a zero direction, and both edges then meet on the spine.
        if (len > 0) dir /= len;
        const QPointF normal(-dir.y(), dir.x());
        const double f = static_cast<double>(i) / (n - 1);
        const double w = (w0 + (w1 - w0) * f) * 0.5;
        left.append(spine[i] + normal * w);
        // Prepending reverses this side, so left followed by right runs once round the ribbon.
        right.prepend(spine[i] - normal * w);
    }
    Outline outline;
    for (const QPointF& p : left) outline.append({p.x(), p.y(), false});
    for (const QPointF& p : right) outline.append({p.x(), p.y(), false});
    outline[0].sharp = true;
    outline[outline.size() - 1].sharp = true;
    // Below half a pixel the two end points practically coincide, and corners there keep the tip
    // pointed.
    outline[left.size() - 1].sharp = w1 < 0.5;
    outline[left.size()].sharp = w1 < 0.5;
    return SmoothClosedPath(outline);
}

QPainterPath Scaled(const QPainterPath& path, QPointF center, double scale, QPointF offset) {
    QPainterPath out = path;
    for (int i = 0; i < out.elementCount(); ++i) {
        const QPainterPath::Element e = out.elementAt(i);
        const QPointF p = center + (QPointF(e.x, e.y) - center) * scale + offset;
        out.setElementPositionAt(i, p.x(), p.y());
    }
    return out;
}
