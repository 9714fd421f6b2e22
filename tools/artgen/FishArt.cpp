/*
 * Paints animated side-view fish, and a jellyfish, from a FishSpec with QPainter, as a horizontal
 * strip of frames or as a square icon. Both renderers measure the art with FishExtent, scale those
 * fish units to pixels and call PaintFish, which draws one moment of the swim cycle in layers from
 * back to front. FishDeform bends the resting outlines for a given phase, and both the measuring
 * and the painting go through it, so the frame fits the moving shape. The motion repeats after a
 * phase of 1, which lets the strip loop. The jellyfish takes a separate path with its own motion
 * and a fixed extent.
 */
#include "FishArt.h"

#include <QLineF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;

// Replaces the colour's own alpha instead of multiplying it; callers that want to keep it pass
// alphaF() times a factor. The clamp keeps computed opacities within the range Qt accepts.
QColor WithAlpha(QColor c, double a) {
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

// The width is in device pixels whatever the painter's scale. Without that, a width of 0.8 would
// be taken in fish units and cover most of a fish whose body is about 1 long.
QPen Cosmetic(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Bounds of the spline's points, not of the curve through them, which may bulge further. An empty
// outline gives a null rectangle, which leaves a union unchanged.
QRectF OutlineBounds(const Outline& o, QPointF offset = {}) {
    if (o.isEmpty()) return {};
    double x0 = o[0].x, x1 = o[0].x, y0 = o[0].y, y1 = o[0].y;
    for (const SplinePoint& s : o) {
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y);
        y1 = std::max(y1, s.y);
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0).translated(offset);
}

// Fills the fin with a gradient that fades away from the ray origin, then adds light, tip colour
// and rays inside the fin's shape, and last the edge. It expects the painter in fish units and
// receives the outline undeformed.
void PaintFin(QPainter& p, const FinSpec& fin, const FishDeform& d) {
    const QPainterPath path = d.Map(SmoothClosedPath(fin.outline), fin.ripple);
    const QRectF r = path.boundingRect();
    const QPointF origin = d.Map(fin.rayOrigin);
    // The distance to the farthest corner of the bounds, so the gradient ends no earlier than the
    // fin does. The lower limit of 0.01 below keeps the radius above zero for a degenerate
    // outline.
    const double reach = std::max({std::hypot(r.left() - origin.x(), r.top() - origin.y()),
                                   std::hypot(r.right() - origin.x(), r.bottom() - origin.y()),
                                   std::hypot(r.left() - origin.x(), r.bottom() - origin.y()),
                                   std::hypot(r.right() - origin.x(), r.top() - origin.y())});
    QRadialGradient g(origin, std::max(reach, 0.01));
    g.setColorAt(0.0, WithAlpha(fin.color.darker(108), fin.opacity));
    g.setColorAt(0.55, WithAlpha(fin.color, fin.opacity * 0.92));
    g.setColorAt(1.0, WithAlpha(fin.color.lighter(118), fin.opacity * 0.62));
    p.fillPath(path, g);

    p.save();
    // The fills below cover the whole bounding rectangle and rely on this clip. It intersects,
    // because replacing the clip would drop the frame's own and let paint reach the neighbouring
    // frame.
    p.setClipPath(path, Qt::IntersectClip);
    // light from above: the upper part of a fin is brighter
    QLinearGradient shade(0, r.top(), 0, r.bottom());
    shade.setColorAt(0, QColor(255, 255, 255, 40));
    shade.setColorAt(0.5, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(r, shade);
    if (fin.tip.isValid()) {
        // Finds the tip by sampling 61 points along the outline and keeping the one farthest from
        // the ray origin. The tip colour then fades out over 55 % of that distance.
        QPointF far = origin;
        for (int i = 0; i <= 60; ++i) {
            const QPointF q = path.pointAtPercent(i / 60.0);
            if (QLineF(origin, q).length() > QLineF(origin, far).length()) far = q;
        }
        const double len = QLineF(origin, far).length();
        QRadialGradient tip(far, len * 0.55);
        tip.setColorAt(0, fin.tip);
        tip.setColorAt(0.6, WithAlpha(fin.tip, fin.tip.alphaF() * 0.8));
        tip.setColorAt(1, WithAlpha(fin.tip, 0));
        p.fillRect(r, tip);
    }
    if (fin.rays > 0) {
        p.setPen(Cosmetic(WithAlpha(fin.color.darker(160), 0.35), 0.8));
        const int n = fin.rays;
        // Draws three times as many steps as fin.rays says: 5 rays give i = 0 to 15, spaced evenly
        // along the outline's length. The tiny sine offset bends the rays by differing amounts so
        // they look less mechanical.
        for (int i = 0; i <= n * 3; ++i) {
            const QPointF end = path.pointAtPercent(static_cast<double>(i) / (n * 3));
            const QPointF mid = (origin + end) / 2 + QPointF(0, 0.004 * std::sin(i * 1.7));
            QPainterPath ray(origin);
            ray.quadTo(mid, end);
            p.drawPath(ray);
        }
    }
    p.restore();
    const QColor edge = fin.edge.isValid() ? fin.edge : fin.color.darker(170);
    // Drawn after the restore, so the clip does not cut off the outer half of the line. A given
    // edge colour keeps its own alpha; the fallback derived from the fin colour uses 0.55.
    p.setPen(Cosmetic(WithAlpha(edge, fin.edge.isValid() ? edge.alphaF() : 0.55), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The pectoral outline is relative to its pivot. Only the pivot follows the body's bending; the
// fin itself stays rigid, and is turned and narrowed to suggest flapping.
void PaintPectoral(QPainter& p, const FishSpec& fish, const FishDeform& d, double phase) {
    const PectoralSpec& pec = fish.pectoral;
    if (!pec.present) return;
    const double a = std::sin(TwoPi * (phase + pec.flapLag));
    QTransform t;
    const QPointF pivot = d.Map(pec.pivot);
    t.translate(pivot.x(), pivot.y());
    t.rotate(pec.flapDeg * a);
    // QTransform applies the last call first: the outline is scaled, then rotated, then moved to
    // the pivot. The width factor runs from 0.64 to 1.0, a quarter cycle apart from the rotation,
    // so at full swing it is 0.82.
    t.scale(0.82 + 0.18 * std::cos(TwoPi * (phase + pec.flapLag)), 1.0);
    const QPainterPath path = t.map(SmoothClosedPath(pec.outline));
    const QRectF r = path.boundingRect();
    QLinearGradient g(pivot, QPointF(r.left(), r.center().y()));
    g.setColorAt(0, WithAlpha(pec.color.darker(105), pec.opacity));
    g.setColorAt(1, WithAlpha(pec.color.lighter(112), pec.opacity * 0.7));
    p.fillPath(path, g);
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    p.setPen(Cosmetic(WithAlpha(pec.color.darker(150), 0.35), 0.7));
    for (int i = 1; i < 9; ++i) {
        const QPointF end = path.pointAtPercent(i / 9.0);
        p.drawLine(pivot, end);
    }
    p.restore();
    p.setPen(Cosmetic(WithAlpha(pec.color.darker(190), 0.4), 1.0));
    p.drawPath(path);
}

// Only the centre is deformed, so the eye stays round while the body bends. A blink of 0 leaves
// the eye open and 1 closes it; the lid is painted over the finished eye.
void PaintEye(QPainter& p, const FishSpec& fish, const FishDeform& d, double blink) {
    const QPointF c = d.Map(fish.eye.center);
    const double r = fish.eye.radius;
    // soft socket shade
    QRadialGradient socket(c, r * 1.45);
    // 0.6 of 1.45 r is 0.87 r, just inside the eye's rim. The shade therefore starts under the
    // iris, which is painted over it, and fades outwards without a gap.
    socket.setColorAt(0.6, WithAlpha(fish.outline, 0.45));
    socket.setColorAt(1.0, WithAlpha(fish.outline, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(socket);
    p.drawEllipse(c, r * 1.45, r * 1.45);

    QRadialGradient iris(c + QPointF(-0.2 * r, -0.35 * r), r * 1.1);
    iris.setColorAt(0, fish.eye.iris.lighter(135));
    iris.setColorAt(0.7, fish.eye.iris);
    iris.setColorAt(1, fish.eye.iris.darker(170));
    p.setBrush(iris);
    p.drawEllipse(c, r, r);
    QRadialGradient pupil(c + QPointF(0.08 * r, 0.05 * r), r * 0.62);
    pupil.setColorAt(0, QColor(10, 12, 18));
    pupil.setColorAt(0.85, QColor(18, 20, 28));
    pupil.setColorAt(1, QColor(18, 20, 28, 0));
    p.setBrush(pupil);
    p.drawEllipse(c + QPointF(0.08 * r, 0.05 * r), r * 0.62, r * 0.62);
    // the highlight sits up and in front: the light is above the water
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(c + QPointF(0.22 * r, -0.34 * r), r * 0.24, r * 0.22);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(c + QPointF(-0.3 * r, 0.3 * r), r * 0.1, r * 0.1);
    p.setBrush(Qt::NoBrush);
    p.setPen(Cosmetic(WithAlpha(fish.outline.darker(150), 0.8), 1.0));
    p.drawEllipse(c, r, r);

    if (blink > 0) {
        p.save();
        QPainterPath eyeArea;
        eyeArea.addEllipse(c, r * 1.08, r * 1.08);
        p.setClipPath(eyeArea, Qt::IntersectClip);
        // The lid's lower edge moves from 1.1 r above the centre to 1.1 r below it. At a blink of
        // 0.45 it stands 0.11 r above the centre, so the eye is about half shut.
        const double lidBottom = c.y() - r * 1.1 + 2.2 * r * blink;
        QLinearGradient lid(0, c.y() - r, 0, lidBottom);
        const QColor lidColour = fish.eye.lid.isValid() ? fish.eye.lid : fish.side;
        lid.setColorAt(0, lidColour.darker(115));
        lid.setColorAt(1, lidColour.darker(125));
        QPainterPath lidPath;
        lidPath.moveTo(c.x() - 1.2 * r, c.y() - 1.2 * r);
        lidPath.lineTo(c.x() + 1.2 * r, c.y() - 1.2 * r);
        lidPath.lineTo(c.x() + 1.2 * r, lidBottom - 0.25 * r);
        // The control point lies as far below lidBottom as the ends lie above it, so the middle of
        // the curve touches lidBottom exactly.
        lidPath.quadTo(c.x(), lidBottom + 0.25 * r, c.x() - 1.2 * r, lidBottom - 0.25 * r);
        lidPath.closeSubpath();
        p.fillPath(lidPath, lid);
        p.setPen(Cosmetic(WithAlpha(fish.outline.darker(140), 0.8), 1.0));
        p.drawLine(QPointF(c.x() - r, lidBottom), QPointF(c.x() + r, lidBottom));
        p.restore();
    }
}

// Needs the caller's clip to the body: the gradients fill whole rectangles and the rim strokes
// reach past the outline.
void PaintBodyShading(QPainter& p, const FishSpec& fish, const QPainterPath& body) {
    const QRectF br = body.boundingRect();
    // light from above, shadow below
    QLinearGradient light(0, br.top(), 0, br.bottom());
    light.setColorAt(0.0, QColor(255, 255, 255, 70));
    light.setColorAt(0.32, QColor(255, 255, 255, 0));
    light.setColorAt(0.62, QColor(0, 0, 0, 0));
    light.setColorAt(1.0, QColor(0, 0, 0, 85));
    p.fillRect(br, light);
    // glossy sheen on the upper flank
    p.save();
    const QPointF sheenCentre(br.left() + br.width() * 0.6, br.top() + br.height() * 0.3);
    p.translate(sheenCentre);
    // Flattens the round gradient into a wide ellipse. The rectangle filled below is in these
    // scaled units, so it is made far larger than the sheen.
    p.scale(1.0, 0.42);
    QRadialGradient sheen(QPointF(0, 0), br.width() * 0.36);
    sheen.setColorAt(0, QColor(255, 255, 255, 95));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 35));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(-br.width(), -br.width(), 2 * br.width(), 2 * br.width()), sheen);
    p.restore();
    // rim shade gives the body its roundness
    p.setBrush(Qt::NoBrush);
    const double h = br.height();
    // Ten faint strokes from 0.34 h down to 0.034 h wide overlap most at the outline, where they
    // add up to about 30 % opacity (1 - 0.965^10). The clip hides their outer halves, so the shade
    // reaches at most 0.17 h inwards.
    for (int i = 0; i < 10; ++i) {
        const double w = 0.34 * (1.0 - i / 10.0);
        QPen pen(WithAlpha(fish.outline, 0.035), h * w);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(body);
    }
}

// Lays arcs in rows 0.7 steps apart, with odd rows shifted by half a step. It stops short of gillX
// so the head stays bare. Each arc's centre is deformed, but not its size or direction. The value
// of fish.scales is also the strength: 0.5 gives an opacity of 0.08.
void PaintScales(QPainter& p, const FishSpec& fish, const QPainterPath& body, const FishDeform& d) {
    if (fish.scales <= 0) return;
    const QRectF br = body.boundingRect();
    const double step = br.height() / 9.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(Cosmetic(WithAlpha(fish.outline, 0.16 * fish.scales), 0.7));
    int row = 0;
    for (double y = br.top(); y < br.bottom() + step; y += step * 0.7, ++row) {
        for (double x = br.left() + (row % 2) * step * 0.5; x < fish.gillX - 0.02; x += step) {
            const QPointF c = d.Map(QPointF(x, y));
            QPainterPath arc;
            arc.moveTo(c + QPointF(-0.1 * step, -0.5 * step));
            arc.cubicTo(c + QPointF(0.45 * step, -0.5 * step), c + QPointF(0.45 * step, 0.5 * step),
                        c + QPointF(-0.1 * step, 0.5 * step));
            p.drawPath(arc);
        }
    }
}

// A moon jelly: the bell leads, the arms and tentacles trail behind it.
void PaintJellyfish(QPainter& p, const FishSpec& fish, double phase) {
    // Every motion below depends on the phase through this angle alone, so the cycle closes like
    // that of the fish. fish.motion is not used.
    const double a = TwoPi * phase;
    // quick contraction, slower relaxation
    const double pulse = std::pow(0.5 + 0.5 * std::sin(a), 1.6);
    // The bell narrows as it grows taller: the half width goes from 0.34 to 0.272 and the height
    // from 0.30 to 0.348 when pulse reaches 1, at phase 0.25.
    const double bw = 0.34 * (1.0 - 0.2 * pulse);
    const double bh = 0.30 * (1.0 + 0.16 * pulse);
    p.save();
    p.translate(0.7, 0.0);
    // The bell is built upright with its top towards negative y. Turning it by 78 degrees points
    // the top right and slightly up, the way the fish face.
    p.rotate(78);
    p.translate(0, -0.02 * std::sin(a));

    // Builds a ribbon around 13 spine points. The sway grows with s, so the root stays attached
    // while the tip swings, and the -3.2 * s delay makes the wave run from root to tip. A
    // differing lag keeps neighbours out of step.
    auto tentacle = [&](double x0, double len, double amp, double lag, double w0, double w1) {
        QVector<QPointF> spine;
        for (int i = 0; i <= 12; ++i) {
            const double s = i / 12.0;
            const double sway = amp * s * std::sin(a - 3.2 * s + lag);
            spine.append(QPointF(x0 * (1.0 - 0.35 * s) * (1.0 - 0.15 * pulse) + sway,
                                 0.02 + len * s * (1.0 + 0.05 * pulse)));
        }
        return TaperedRibbon(spine, w0, w1);
    };
    // marginal tentacles behind everything
    for (int i = 0; i < 14; ++i) {
        const double x0 = -bw * 0.95 + 2 * bw * 0.95 * i / 13.0;
        QPainterPath t = tentacle(x0, 0.55 + 0.12 * std::sin(i * 2.3), 0.05, i * 0.7, 0.012, 0.003);
        p.fillPath(t, WithAlpha(fish.belly.lighter(110), 0.55));
    }
    // frilly oral arms
    for (int i = 0; i < 4; ++i) {
        const double x0 = -0.09 + 0.06 * i;
        QPainterPath arm = tentacle(x0, 0.5, 0.07, 1.3 + i * 1.1, 0.07, 0.012);
        QLinearGradient g(0, 0, 0, 0.5);
        g.setColorAt(0, WithAlpha(fish.side.darker(105), 0.85));
        g.setColorAt(1, WithAlpha(fish.side.lighter(120), 0.4));
        p.fillPath(arm, g);
        p.setPen(Cosmetic(WithAlpha(fish.outline, 0.45), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arm);
    }
    // the bell
    QPainterPath bell;
    // a dome whose margin curls slightly inwards, ending in a scalloped rim
    const double rim = bw * 0.9;
    bell.moveTo(-rim, 0.03);
    bell.cubicTo(-bw * 1.08, -bh * 0.12, -bw * 1.02, -bh * 0.78, -bw * 0.45, -bh * 0.97);
    bell.cubicTo(-bw * 0.2, -bh * 1.04, bw * 0.2, -bh * 1.04, bw * 0.45, -bh * 0.97);
    bell.cubicTo(bw * 1.02, -bh * 0.78, bw * 1.08, -bh * 0.12, rim, 0.03);
    const int lobes = 8;
    // Closes the margin from right to left with eight scallops. The first goes from rim to 0.75
    // rim with its control point midway at 0.875 rim; the last ends at -rim, where the bell began.
    for (int i = lobes - 1; i >= 0; --i) {
        const double x = -rim + 2 * rim * i / lobes;
        bell.quadTo(x + rim / lobes, 0.07, x, 0.03);
    }
    bell.closeSubpath();
    QRadialGradient g(QPointF(0, -bh * 0.55), bw * 1.25);
    g.setColorAt(0, WithAlpha(fish.side.lighter(125), 1.0));
    g.setColorAt(0.6, WithAlpha(fish.side, 1.0));
    g.setColorAt(0.85, WithAlpha(fish.side, 0.85));
    g.setColorAt(1, WithAlpha(fish.side.darker(115), 0.72));
    p.fillPath(bell, g);
    p.save();
    p.setClipPath(bell, Qt::IntersectClip);
    // four gonads, the solid heart of the jelly
    // four gonads, seen from the side as overlapping horseshoes
    for (int i = 0; i < 4; ++i) {
        const double cx = -bw * 0.36 + bw * 0.24 * i;
        // The two inner gonads sit higher, at 0.48 of the bell's height instead of 0.4, following
        // the dome.
        const double cy = -bh * (0.4 + 0.08 * ((i == 1 || i == 2) ? 1 : 0));
        QPainterPath ring;
        ring.addEllipse(QPointF(cx, cy), bw * 0.15, bh * 0.17);
        QPainterPath hole;
        hole.addEllipse(QPointF(cx, cy - bh * 0.03), bw * 0.08, bh * 0.08);
        p.fillPath(ring.subtracted(hole), WithAlpha(fish.belly, 0.8));
    }
    QPainterPath hollow;
    hollow.moveTo(-rim * 0.85, 0.04);
    hollow.cubicTo(-rim * 0.8, -bh * 0.45, rim * 0.8, -bh * 0.45, rim * 0.85, 0.04);
    hollow.closeSubpath();
    p.fillPath(hollow, QColor(255, 255, 255, 60));
    QLinearGradient shade(0, -bh, 0, 0.05);
    shade.setColorAt(0, QColor(255, 255, 255, 110));
    shade.setColorAt(0.45, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 50));
    p.fillRect(QRectF(-bw * 1.2, -bh * 1.2, bw * 2.4, bh * 1.4), shade);
    // A deliberately wide pen in jelly units, not pixels. The clip leaves only its inner half,
    // which shades the margin; the crisp contour follows after the restore.
    p.setPen(QPen(WithAlpha(fish.outline, 0.18), 0.05));
    p.drawPath(bell);
    p.restore();
    p.setPen(Cosmetic(WithAlpha(fish.outline, 0.75), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bell);
    // rim sparkle
    p.setPen(Cosmetic(QColor(255, 255, 255, 150), 1.0));
    QPainterPath rimLight;
    rimLight.moveTo(-bw * 0.75, -bh * 0.72);
    rimLight.quadTo(-bw * 0.45, -bh * 0.98, -bw * 0.05, -bh * 0.98);
    p.drawPath(rimLight);
    p.restore();
}

}  // namespace

// Maps a point of the resting fish to its place at this phase. The head is near x = 1, the tail
// root at x = 0 and the tail fin at negative x. The order matters: body wave, tail squash and fin
// ripple come first, then the rocking and bobbing of the whole fish.
QPointF FishDeform::Map(QPointF p, bool ripple) const {
    const double a = TwoPi * FPhase;
    const double stiff = FMotion.stiffFront;
    // Points in front of this x do not bend. With stiffFront 0.3 bending starts at 0.7, so x =
    // 0.35 gives u = 0.5 and x = -0.35 gives 1.5, which is then eased to 1.275. stiffFront must
    // stay below 1, as this is the divisor.
    const double bendStart = 1.0 - stiff;
    double u = std::max(0.0, bendStart - p.x()) / bendStart;  // 0 front .. 1 tail root
    if (u > 1.0) u = 1.0 + (u - 1.0) * 0.55;  // the tail fin bends less than the body
    double x = p.x();
    double y = p.y() + FMotion.wave * u * u * std::sin(a - FMotion.waveLag * u);
    if (x < 0) {
        // the tail fin looks shorter while it swings across the line of sight
        const double squash = 1.0 - FMotion.tailSquash * (0.5 - 0.5 * std::cos(2 * a));
        x *= squash;
    }
    if (ripple) {
        // No ripple up to 0.12 from the body's axis and full ripple from 0.32, so the fin's base
        // stays joined to the body while its edge flutters. At 0.22 the factor is 0.5.
        const double edge = std::clamp((std::abs(p.y()) - 0.12) / 0.2, 0.0, 1.0);
        y += FMotion.finRipple * edge * std::sin(a * 2 - 9.0 * p.x());
    }
    // gentle rocking about the middle of the body and a little bob
    const double rock = FMotion.swayDeg * (TwoPi / 360.0) * std::sin(a + 0.8);
    const double cx = 0.5;
    const double dx = x - cx;
    return {cx + dx * std::cos(rock) - y * std::sin(rock),
            dx * std::sin(rock) + y * std::cos(rock) + FMotion.bob * std::sin(a)};
}

// Moves the end points and the control points of the curves alike, and keeps the number and kind
// of elements. The result is a smooth approximation whose accuracy depends on how densely the
// outline is divided.
QPainterPath FishDeform::Map(const QPainterPath& path, bool ripple) const {
    QPainterPath out = path;
    for (int i = 0; i < out.elementCount(); ++i) {
        const QPainterPath::Element e = out.elementAt(i);
        const QPointF m = Map(QPointF(e.x, e.y), ripple);
        out.setElementPositionAt(i, m.x(), m.y());
    }
    return out;
}

// The extent in fish units that both renderers scale to their image. Only body, fins and pectoral
// are measured, so anything a pattern or overlay draws beyond them and the margin may be cut off.
QRectF FishExtent(const FishSpec& fish) {
    if (fish.jellyfish) return QRectF(-0.12, -0.44, 1.26, 0.86);
    // the union of every frame's outlines, so no frame is ever cut off
    QRectF r;
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        const double phase = static_cast<double>(i) / steps;
        const FishDeform d(fish.motion, phase);
        r = r.united(d.Map(SmoothClosedPath(fish.body)).boundingRect());
        for (const FinSpec& f : fish.fins)
            r = r.united(d.Map(SmoothClosedPath(f.outline), f.ripple).boundingRect());
        if (fish.pectoral.present) {
            // The flap's rotation is not computed here; 30 % of the fin's width is added above and
            // below to allow for it.
            const QRectF pr = OutlineBounds(fish.pectoral.outline, d.Map(fish.pectoral.pivot));
            r = r.united(pr.adjusted(0, -pr.width() * 0.3, 0, pr.width() * 0.3));
        }
    }
    const double m = 0.035;
    return r.adjusted(-m, -m, m, m);
}

int FishFrameHeight(const FishSpec& fish) {
    const QRectF e = FishExtent(fish);
    // Rounded up so the height always holds the whole extent: the jellyfish at a frameWidth of 100
    // needs 68.25 pixels and gets 69.
    return static_cast<int>(std::ceil(e.height() * fish.frameWidth / e.width()));
}

// Draws one moment of the cycle in fish units; the caller sets scale and origin. The layer order
// is what makes fins pass behind or in front of the body. A jellyfish ignores blink.
void PaintFish(QPainter& p, const FishSpec& fish, double phase, double blink) {
    if (fish.jellyfish) {
        PaintJellyfish(p, fish, phase);
        return;
    }
    const FishDeform d(fish.motion, phase);
    for (const FinSpec& f : fish.fins)
        if (!f.front) PaintFin(p, f, d);

    const QPainterPath body = d.Map(SmoothClosedPath(fish.body));
    const QRectF br = body.boundingRect();
    QLinearGradient base(0, br.top(), 0, br.bottom());
    base.setColorAt(0.0, fish.back);
    base.setColorAt(0.45, fish.side);
    base.setColorAt(1.0, fish.belly);
    p.fillPath(body, base);

    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    // The pattern comes before scales, gill and shading so that these lie over its markings. Clip
    // and painter state are undone by the restore below.
    if (fish.pattern) fish.pattern(p, d);
    PaintScales(p, fish, body, d);
    if (fish.gillX > 0) {
        QPainterPath gill;
        gill.moveTo(d.Map(QPointF(fish.gillX + 0.01, br.top() - 0.1)));
        gill.quadTo(d.Map(QPointF(fish.gillX - 0.07, 0.0)),
                    d.Map(QPointF(fish.gillX + 0.02, br.bottom() + 0.1)));
        p.setPen(Cosmetic(WithAlpha(fish.outline, 0.32), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(gill);
        // Shifts the same curve slightly towards the head for a light line beside the dark one.
        // The shift must be taken back before the shading is painted.
        p.translate(0.012, 0);
        p.setPen(Cosmetic(QColor(255, 255, 255, 28), 1.0));
        p.drawPath(gill);
        p.translate(-0.012, 0);
    }
    PaintBodyShading(p, fish, body);
    p.restore();
    // Runs outside the body clip, so it may draw past the outline. No restore follows it here, so
    // it must leave the painter's transform and clip as it found them.
    if (fish.overlay) fish.overlay(p, d);

    for (const FinSpec& f : fish.fins)
        if (f.front) PaintFin(p, f, d);
    PaintPectoral(p, fish, d, phase);

    // A mouthA of exactly (0, 0) means no mouth.
    if (!fish.mouthA.isNull()) {
        QPainterPath mouth(d.Map(fish.mouthA));
        const QPointF b = d.Map(fish.mouthB);
        mouth.quadTo((d.Map(fish.mouthA) + b) / 2 + QPointF(-0.01, 0.012), b);
        p.setPen(Cosmetic(WithAlpha(fish.outline.darker(130), 0.75), 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mouth);
    }
    PaintEye(p, fish, d, blink);

    // The contour comes last, so it covers the joins where front fins and markings meet the body's
    // edge.
    p.setPen(Cosmetic(WithAlpha(fish.outline, 0.8), 1.25));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

// Paints the frames side by side at phases i / frames. Phase 1 is left out because it equals phase
// 0 and would show the same pose twice when looping.
QImage RenderFishStrip(const FishSpec& fish, int frames) {
    const int w = fish.frameWidth;
    const int h = FishFrameHeight(fish);
    const QRectF e = FishExtent(fish);
    const double s = w / e.width();
    QImage strip(w * frames, h, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < frames; ++i) {
        p.save();
        // Set before the transform, so it is in pixels, and it keeps each frame's paint out of its
        // neighbours.
        p.setClipRect(QRect(i * w, 0, w, h));
        p.translate(i * w, (h - e.height() * s) / 2);
        p.scale(s, s);
        p.translate(-e.left(), -e.top());
        // With blinkFrame 5 the eye is shut in frame 5 and about half shut in frames 4 and 6. The
        // distance does not wrap round the strip's ends.
        const int fromBlink = std::abs(i - fish.blinkFrame);
        const double blink = fromBlink == 0 ? 1.0 : fromBlink == 1 ? 0.45 : 0.0;
        PaintFish(p, fish, static_cast<double>(i) / frames, blink);
        p.restore();
    }
    // Ends painting before the image is read. It is painted with premultiplied alpha, then
    // converted to plain ARGB for the caller.
    p.end();
    return strip.convertToFormat(QImage::Format_ARGB32);
}

QImage RenderFishIcon(const FishSpec& fish, int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const QRectF e = FishExtent(fish);
    const double inner = size * 0.9;
    // Fits the longer side into 90 % of the icon: at size 64 that is 57.6 pixels, leaving 3.2 on
    // either side. The shorter side is centred.
    const double s = inner / std::max(e.width(), e.height());
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((size - e.width() * s) / 2, (size - e.height() * s) / 2);
    p.scale(s, s);
    p.translate(-e.left(), -e.top());
    PaintFish(p, fish, 0.0, 0.0);
    p.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}
