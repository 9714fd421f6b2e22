// Smooth outlines from a few authored points: closed and open Catmull-Rom curves turned into
// cubic Bezier segments, with optional sharp corners (fin tips, tail forks).
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QVector>

struct SplinePoint {
    double x = 0;
    double y = 0;
    bool sharp = false;  // a corner: the curve arrives and leaves without a tangent
};
using Outline = QVector<SplinePoint>;

QPainterPath SmoothClosedPath(const Outline& points, double tension = 1.0);
QPainterPath SmoothOpenPath(const QVector<QPointF>& points, double tension = 1.0);
// A tapered ribbon along an open spine: width w0 at the start narrowing to w1 at the end.
QPainterPath TaperedRibbon(const QVector<QPointF>& spine, double w0, double w1);
// Every point of the path (control points included) moved to `scale` times its distance from
// `center`, then shifted by `offset`.
QPainterPath Scaled(const QPainterPath& path, QPointF center, double scale, QPointF offset = {});
