/*
 * Paints underwater scenery: most functions draw vector shapes through the caller's painter, while
 * Caustics and Grain change the pixels of an RGB32 image directly. Shapes start as random points
 * or spines, become paths through Blob, SmoothOpenPath, SmoothClosedPath or TaperedRibbon, and are
 * filled with gradients made from lighter and darker tones of the given colours. The Random passed
 * in is shared state: each number taken advances it, so adding, removing or moving a draw changes
 * whatever is painted with it afterwards. Many functions leave their own pen and brush set, so
 * callers must not rely on the earlier ones.
 */
#include "Scenery.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "Spline.h"

namespace {

constexpr double Pi = 3.141592653589793;

// Round caps and joins let lines that are drawn separately but share an end point meet without a
// notch, which the branching corals depend on.
QPen RoundPen(const QColor& c, double w) {
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Angles are in radians and y grows downwards, so -Pi / 2 points up and a growing angle turns
// clockwise on screen.
QPointF Polar(QPointF from, double angle, double len) {
    return from + QPointF(std::cos(angle), std::sin(angle)) * len;
}

}  // namespace

// Blends all four channels, alpha included. Since t is clamped, values outside 0 to 1 give a or b
// itself and never an invalid colour.
QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Replaces the alpha and does not multiply it. A caller that wants to fade a translucent colour
// passes the product itself, such as color.alphaF() * 0.45.
QColor Alpha(QColor c, double a) {
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

void FillVertical(QPainter& p, const QRectF& r, const QGradientStops& stops) {
    // Both ends have the same x, so the colour varies only with height, and stops 0 and 1 fall on
    // the top and bottom of r.
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setStops(stops);
    p.fillRect(r, g);
}

QImage NewLayer(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without this fill, unpainted parts of the layer would
    // show garbage.
    img.fill(Qt::transparent);
    return img;
}

void Haze(QImage& layer, const QColor& water, double amount) {
    QPainter p(&layer);
    // SourceAtop keeps the alpha of the layer, so the tint colours only what is already painted
    // and the empty parts stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(layer.rect(), Alpha(water, amount));
}

QImage Soften(const QImage& img, double factor) {
    // Blurs by shrinking and enlarging with smooth filtering: 800 x 600 with factor 4 passes
    // through 200 x 150. Each side is kept at one pixel or more, since scaling to zero would give
    // a null image.
    const QSize small(std::max(1, static_cast<int>(img.width() / factor)),
                      std::max(1, static_cast<int>(img.height() / factor)));
    return img.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PaintSoft(QPainter& target, QSize size, double factor, QPainter::CompositionMode mode,
               const std::function<void(QPainter&)>& paint) {
    // The layer is smaller than the target by the factor, and enlarging it later does the
    // blurring. Each side of size has to be at least factor, so that the layer has pixels to paint
    // on.
    QImage layer = NewLayer(
        QSize(static_cast<int>(size.width() / factor), static_cast<int>(size.height() / factor)));
    {
        // This painter lives in its own block so that it has finished with the layer before the
        // layer is drawn. Its scale lets paint use full-size coordinates.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1.0 / factor, 1.0 / factor);
        paint(p);
    }
    target.save();
    // The mode applies to the finished layer as a whole; within the layer, shapes are combined
    // normally.
    target.setCompositionMode(mode);
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), layer);
    target.restore();
}

void LightRays(QPainter& p, const QRectF& area, Random& rng, int count, const QColor& color,
               double slant) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Each ray gets its own slot and a random place within the middle 80% of it, so the rays
        // look irregular but do not bunch up. For an area 1000 wide with 5 rays, ray 2 starts
        // between 420 and 580.
        const double x = area.left() + area.width() * (i + rng.Range(0.1, 0.9)) / count;
        const double w0 = area.width() * rng.Range(0.012, 0.04);
        // The foot is 2.2 to 4 times as wide as the top, so the ray spreads on its way down.
        const double w1 = w0 * rng.Range(2.2, 4.0);
        const double len = area.height() * rng.Range(0.55, 1.0);
        const double dx = slant * len;
        QPainterPath ray;
        ray.moveTo(x - w0 / 2, area.top());
        ray.lineTo(x + w0 / 2, area.top());
        ray.lineTo(x + dx + w1 / 2, area.top() + len);
        ray.lineTo(x + dx - w1 / 2, area.top() + len);
        ray.closeSubpath();
        const double a = color.alphaF() * rng.Range(0.5, 1.0);
        // Nested copies, each narrower about the ray's middle line and as faint as 1/n of
        // it: the light is strongest in the middle and fades out at the sides.
        constexpr int Layers = 6;
        for (int k = 0; k < Layers; ++k) {
            const double narrow = 1.0 - 0.13 * k;
            // The steps act on the path from last to first: move the ray's top to the origin,
            // shear the slanted middle line upright, narrow it, shear it back and return it.
            // Scaling without the shears would change the slant as well. The innermost copy, k =
            // 5, has 0.35 of the full width.
            QTransform squeeze;
            squeeze.translate(x, area.top());
            squeeze.shear(dx / len, 0);  // along the slanted middle line
            squeeze.scale(narrow, 1);
            squeeze.shear(-dx / len, 0);
            squeeze.translate(-x, -area.top());
            QLinearGradient g(0, area.top(), 0, area.top() + len);
            g.setColorAt(0, Alpha(color, a / Layers));
            g.setColorAt(0.45, Alpha(color, a * 0.45 / Layers));
            g.setColorAt(1, Alpha(color, 0));
            p.fillPath(squeeze.map(ray), g);
        }
    }
}

void SurfaceShimmer(QPainter& p, const QRectF& band, Random& rng, const QColor& color,
                    double feather) {
    // the underside of the waves: a bright glow with a net of short rippling highlights
    // `feather` > 0: a band narrower than the picture fades out over that share of its width
    // at each side, and its highlights die out towards its lower edge
    auto sideFade = [&](double x) {
        if (feather <= 0) return 1.0;
        const double t = std::clamp(
            std::min(x - band.left(), band.right() - x) / (band.width() * feather), 0.0, 1.0);
        // Smooths the fade so that it starts and ends gently. In a band 1000 wide with feather
        // 0.2, a point 50 from the side has t = 50 / 200 = 0.25 and gets 0.16.
        return t * t * (3 - 2 * t);
    };
    // The gradient handles only the vertical fade, so the sideways fade is built from 48 strips of
    // constant strength. Without a feather one strip covers the band.
    const int strips = feather > 0 ? 48 : 1;
    for (int i = 0; i < strips; ++i) {
        const QRectF strip(band.left() + band.width() * i / strips, band.top(),
                           band.width() / strips, band.height());
        const double fade = sideFade(strip.center().x());
        QLinearGradient glow(0, band.top(), 0, band.bottom());
        glow.setColorAt(0, Alpha(color, color.alphaF() * 0.8 * fade));
        glow.setColorAt(1, Alpha(color, 0));
        p.fillRect(strip, glow);
    }
    p.setBrush(Qt::NoBrush);
    const int n = 260;
    for (int i = 0; i < n; ++i) {
        // The exponent draws the highlights towards the surface: a random 0.5 becomes a depth of
        // 0.33. Further down they also get smaller, thinner and fainter.
        const double depth = std::pow(rng.Unit(), 1.6);
        const double x = band.left() + rng.Unit() * band.width();
        const double y = band.top() + depth * band.height();
        const double w = band.width() * rng.Range(0.008, 0.03) * (1.0 - depth * 0.6);
        const double h = w * rng.Range(0.15, 0.3);
        const double fade = feather > 0 ? sideFade(x) * (1.0 - depth) : 1.0;
        QPen pen(Alpha(color, color.alphaF() * rng.Range(0.4, 1.0) * (1.0 - depth * 0.7) * fade),
                 rng.Range(1.5, 4.0) * (1.0 - depth * 0.5));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const int start = rng.Below(360);
        // Qt measures arc angles in sixteenths of a degree, hence the factor 16. Each highlight is
        // an open piece of an ellipse, 90 to 220 degrees long, beginning at a random angle.
        p.drawArc(QRectF(x - w, y - h, 2 * w, 2 * h), start * 16, rng.Range(90, 220) * 16);
    }
}

void Caustics(QImage& img, const QRect& region, const QPainterPath& area, double strength,
              double scale, const QColor& tint, double phase) {
    const QRect r = region.intersected(img.rect());
    // Pixels are read and written as 32-bit values below, so an image in another format is left
    // unchanged, as is one that the region does not touch.
    if (r.isEmpty() || img.format() != QImage::Format_RGB32) return;
    const int tr = tint.red(), tg = tint.green(), tb = tint.blue();
    // The path is drawn once into an 8-bit mask, which gives each pixel a coverage from 0 to 255
    // and so keeps the edge of the lit area antialiased.
    QImage mask(img.size(), QImage::Format_Alpha8);
    mask.fill(Qt::transparent);
    {
        // The mask's painter is closed at the end of this block, before the mask is read row by
        // row.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.fillPath(area, Qt::black);
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uchar* cover = mask.constScanLine(y);
        const double depth = static_cast<double>(y - r.top()) / std::max(1, r.height());
        // rows near the horizon are squeezed: the floor recedes into the distance
        const double sy = y * (0.6 + 0.8 * depth) / scale;
        // The light fades in over the top third of the region: a depth of 0.1 gives 0.3 of the
        // strength, and from one third downwards it is full.
        const double fade = strength * std::min(1.0, depth * 3.0);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (cover[x] == 0) continue;
            const double sx = x / scale;
            // Two wave patterns, one running mainly across and one mainly down, are each bent by
            // further sines so that their lines wander and do not form a regular grid. The phase
            // shifts only this first one directly.
            const double a = sx + 1.3 * std::sin(sy * 1.7 + 0.8 * std::sin(sx * 0.9 + phase));
            const double b = sy * 1.4 + 1.1 * std::sin(sx * 1.3 + 0.7 * std::sin(sy * 1.1));
            // The value peaks at 1 where the sine crosses zero, which gives lines where a plain
            // sine would give broad bands. Taking the larger of v1 and v2 joins both sets of lines
            // into a net.
            const double v1 = 1.0 - std::abs(std::sin(a));
            const double v2 = 1.0 - std::abs(std::sin(b + 0.5 * std::sin(a)));
            double v = std::max(v1, v2);
            // The sixth power thins the lines: 0.9 stays at 0.53, while 0.5 drops to about 0.016.
            v = v * v * v * v * v * v;
            // Coverage brings this to the 0 to 255 scale: v = 0.53, fade = 0.5 and full coverage
            // give 67. A tint channel of 128 then adds 67 * 128 / 255 = 33 to its colour channel,
            // limited to 255.
            const int add = static_cast<int>(v * fade * cover[x]);
            if (add <= 0) continue;
            const QRgb c = line[x];
            line[x] = qRgb(std::min(255, qRed(c) + add * tr / 255),
                           std::min(255, qGreen(c) + add * tg / 255),
                           std::min(255, qBlue(c) + add * tb / 255));
        }
    }
}

QPainterPath FloorPath(const QRectF& r, double topY, double waviness, Random& rng) {
    QVector<QPointF> pts;
    const int n = 9;
    for (int i = 0; i <= n; ++i) {
        // The ten points run from 2% left of the rectangle to 2% right of it, for example from -20
        // to 1020 for a width of 1000, so the ends of the curve lie outside the picture.
        const double x = r.left() - r.width() * 0.02 + r.width() * 1.04 * i / n;
        pts.append(QPointF(x, topY + rng.Range(-waviness, waviness)));
    }
    QPainterPath path = SmoothOpenPath(pts);
    // The sides and bottom are closed 10 units below the rectangle, so no edge of the shape shows
    // there.
    path.lineTo(r.right() + 10, r.bottom() + 10);
    path.lineTo(r.left() - 10, r.bottom() + 10);
    path.closeSubpath();
    return path;
}

void SandFloor(QPainter& p, const QPainterPath& floor, const QRectF& r, Random& rng,
               const QColor& far, const QColor& near, double rippleStrength) {
    // The highest point of the floor serves as the horizon: depth is measured from it, 0 there and
    // 1 at the bottom of r.
    const QRectF fb = floor.boundingRect();
    QLinearGradient g(0, fb.top(), 0, r.bottom());
    g.setColorAt(0, far);
    g.setColorAt(1, near);
    p.fillPath(floor, g);
    p.save();
    p.setClipPath(floor);
    // ripples: ridges with a lit crest and a shaded trough, wider apart towards the viewer
    double y = fb.top() + 6;
    // Rows continue 20 units below the picture because a ridge can rise by up to 1.4 * amp, which
    // is 18.2 at depth 1, and so still reach into view.
    while (y < r.bottom() + 20) {
        const double depth = (y - fb.top()) / std::max(1.0, r.bottom() - fb.top());
        // The gap grows from 8 at the horizon to 54 at the bottom, plus up to 6 at random. It is
        // never below 8, so the loop always moves on.
        const double gap = 8 + 46 * depth * depth + rng.Range(0, 6);
        const double amp = 3 + 10 * depth;
        const double phase = rng.Range(0, 2 * Pi);
        const double wl = rng.Range(260, 420) * (0.6 + depth);
        QPainterPath ridge;
        for (double x = r.left() - 20; x <= r.right() + 20; x += 12) {
            // The second sine has a shorter wavelength, 0.37 of the first, and less height, which
            // keeps the ridge from looking like a plain wave.
            const double yy = y + amp * std::sin(x / wl * 2 * Pi + phase) +
                              amp * 0.4 * std::sin(x / (wl * 0.37) + phase * 1.7);
            // The exact comparison works because x starts from this very expression; it is true
            // only for the first point.
            if (x == r.left() - 20)
                ridge.moveTo(x, yy);
            else
                ridge.lineTo(x, yy);
        }
        const double w = 1.0 + 4.0 * depth;
        p.setBrush(Qt::NoBrush);
        p.setPen(RoundPen(QColor(255, 255, 255, static_cast<int>(70 * rippleStrength)), w));
        p.drawPath(ridge);
        p.setPen(RoundPen(QColor(60, 40, 20, static_cast<int>(50 * rippleStrength)), w * 1.3));
        // The dark line lies just below the light one, so the pair reads as a ridge lit from
        // above.
        p.drawPath(ridge.translated(0, w * 1.6));
        y += gap;
    }
    // grains
    p.setPen(Qt::NoPen);
    // The number of grains is fixed whatever the size of r. Their radius ranges from 0.5 at the
    // horizon up to 2.1 at the bottom, in keeping with the ripples.
    for (int i = 0; i < 9000; ++i) {
        const double gx = r.left() + rng.Unit() * r.width();
        const double gy = fb.top() + rng.Unit() * (r.bottom() - fb.top());
        const double depth = (gy - fb.top()) / std::max(1.0, r.bottom() - fb.top());
        const double rad = 0.5 + 1.6 * depth * rng.Unit();
        p.setBrush(rng.Chance(0.5) ? QColor(255, 255, 255, 40) : QColor(70, 50, 30, 45));
        p.drawEllipse(QPointF(gx, gy), rad, rad);
    }
    p.restore();
}

// Lays water colour over what is already on the floor, so it belongs after the sand and whatever
// else should fade into the distance. With reach 200 the alpha is 0.85 at the top, 0.35 at 70
// units down and 0 from 200 on.
void FloorHaze(QPainter& p, const QPainterPath& floor, const QColor& water, double reach) {
    const QRectF fb = floor.boundingRect();
    QLinearGradient g(0, fb.top(), 0, fb.top() + reach);
    g.setColorAt(0, Alpha(water, 0.85));
    g.setColorAt(0.35, Alpha(water, 0.35));
    g.setColorAt(1, Alpha(water, 0));
    p.fillPath(floor, g);
}

void Pebbles(QPainter& p, Random& rng, const QPainterPath& floor, const QRectF& area, int count,
             double minR, double maxR, const QVector<QColor>& colors) {
    p.save();
    p.setClipPath(floor);
    QVector<QPointF> pos;
    for (int i = 0; i < count; ++i)
        pos.append(QPointF(area.left() + rng.Unit() * area.width(),
                           area.top() + rng.Unit() * area.height()));
    // Sorting from top to bottom paints the far pebbles first, so that nearer ones overlap them.
    std::sort(pos.begin(), pos.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    for (const QPointF& c : pos) {
        const double depth = (c.y() - area.top()) / std::max(1.0, area.height());
        // The random radius is scaled for distance, by 0.45 at the top and 1.25 at the bottom:
        // with radii 4 to 10, a far pebble has at most 4.5 and a near one at most 12.5.
        const double r = (minR + (maxR - minR) * rng.Unit()) * (0.45 + 0.8 * depth);
        // The colours must not be empty: Below(0) returns 0, which would index a missing element.
        const QColor col = colors[rng.Below(colors.size())];
        QPainterPath b = Blob(rng, c, r, r * rng.Range(0.55, 0.8), 7, 0.12, false);
        p.fillPath(b.translated(r * 0.15, r * 0.35), QColor(0, 0, 0, 60));
        QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.45), r * 1.3);
        g.setColorAt(0, col.lighter(135));
        g.setColorAt(0.6, col);
        g.setColorAt(1, col.darker(160));
        p.fillPath(b, g);
    }
    p.restore();
}

QPainterPath Blob(Random& rng, QPointF centre, double rx, double ry, int points, double roughness,
                  bool flatBottom) {
    Outline o;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * Pi * i / points;
        // Each point moves in or out along its own direction by at most the roughness. Below 1
        // this keeps the points in order around the centre, so the outline does not fold over
        // itself.
        const double k = 1.0 + rng.Range(-roughness, roughness);
        double y = std::sin(a) * ry * k;
        // Positive y is the lower half. With ry = 50 and no roughness, the lowest possible point
        // moves from 50 to 17.5 below the centre, which gives a flatter underside.
        if (flatBottom && y > 0) y *= 0.35;
        o.append({centre.x() + std::cos(a) * rx * k, centre.y() + y, false});
    }
    return SmoothClosedPath(o);
}

void Rock(QPainter& p, Random& rng, QPointF base, double w, double h, const QColor& color,
          const QColor& moss) {
    // contact shadow on the floor
    QRadialGradient shadow(base, w * 0.6);
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    // Moving to the base, scaling and moving back flattens the round gradient into a pool of
    // shadow around the base. Scaling alone would also shift it towards the top of the picture.
    p.translate(base);
    p.scale(1.0, 0.25);
    p.translate(-base);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(base, w * 0.62, w * 0.62);
    p.restore();

    const QPointF c(base.x(), base.y() - h * 0.5);
    QPainterPath body = Blob(rng, c, w / 2, h / 2, 11, 0.16, true);
    QRadialGradient g(QPointF(c.x() - w * 0.15, c.y() - h * 0.35), std::max(w, h) * 0.75);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(0.5, color);
    g.setColorAt(1, color.darker(220));
    p.fillPath(body, g);
    p.save();
    // Specks, cracks, moss and the dark foot are scattered over the bounding box and rely on this
    // clip to stay on the stone.
    p.setClipPath(body);
    const QRectF br = body.boundingRect();
    // pitted texture and facets
    p.setPen(Qt::NoPen);
    // The number of specks follows the area, so large and small rocks look equally rough: 240 x
    // 150 gives 300.
    for (int i = 0; i < static_cast<int>(w * h / 120); ++i) {
        const QPointF q(br.left() + rng.Unit() * br.width(), br.top() + rng.Unit() * br.height());
        const double r = rng.Range(0.8, std::max(1.5, w / 90));
        p.setBrush(rng.Chance(0.5) ? QColor(0, 0, 0, 30) : QColor(255, 255, 255, 22));
        p.drawEllipse(q, r * 1.3, r * 0.7);
    }
    for (int i = 0; i < 5; ++i) {
        const QPointF a(br.left() + rng.Unit() * br.width(), br.top() + rng.Unit() * br.height());
        p.setPen(RoundPen(QColor(0, 0, 0, 45), std::max(1.5, w / 150)));
        p.drawLine(a, a + QPointF(rng.Range(-w, w) * 0.25, rng.Range(0, h) * 0.3));
    }
    // moss and algae on the lit top
    if (moss.alpha() > 0) {
        // Reached only when the moss colour has some alpha; a fully transparent one leaves the
        // rock bare.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < static_cast<int>(w / 3); ++i) {
            const double x = br.left() + rng.Unit() * br.width();
            // Squaring gathers the moss near the top: a random 0.5 lands at an eighth of the
            // height, and none is centred below the middle.
            const double y = br.top() + std::pow(rng.Unit(), 2.0) * br.height() * 0.5;
            const double r = rng.Range(2.0, std::max(3.0, w / 28));
            const QColor tone = rng.Chance(0.5) ? moss : Mix(moss, color, 0.5);
            p.setBrush(Alpha(tone, rng.Range(0.2, 0.55)));
            p.drawEllipse(QPointF(x, y), r * 1.4, r * 0.8);
        }
    }
    QLinearGradient foot(0, br.bottom() - h * 0.35, 0, br.bottom());
    foot.setColorAt(0, QColor(0, 0, 0, 0));
    foot.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(br, foot);
    p.restore();
    // The contour is drawn after the clip is lifted, since the clip would cut away the outer half
    // of the line.
    p.setPen(QPen(QColor(0, 0, 0, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

namespace {

// One piece of a branching coral. The pieces are collected before anything is painted, because
// BranchCoral goes over all of them several times.
struct CoralSegment {
    QPainterPath path;
    QPointF end;
    double width;
    QColor colour;
    bool tip;
};

// Appends one curved piece, then calls itself from its end with two or three thinner, shorter
// children until depth reaches 0. A parent always precedes its children in the list, so the
// children are painted over it. From depth 4 a stem has five generations, between 31 and 121
// pieces. maxDepth must not be 0, as it is a divisor.
void Branch(QVector<CoralSegment>& out, Random& rng, QPointF from, double angle, double len,
            double width, int depth, const QColor& root, const QColor& tip, int maxDepth,
            double spread) {
    const double bend = rng.Range(-0.25, 0.25);
    const QPointF mid = Polar(from, angle + bend * 0.5, len * 0.5);
    const QPointF to = Polar(mid, angle - bend * 0.3, len * 0.5);
    // Runs from 0 at the stem to 1 at the last generation, so the colour shifts from root to tip:
    // with maxDepth 4, depth 3 gives 0.25.
    const double t = 1.0 - static_cast<double>(depth) / maxDepth;
    QPainterPath path(from);
    path.quadTo(mid, to);
    out.append({path, to, width, Mix(root, tip, t), depth <= 0});
    if (depth <= 0) return;
    const int kids = rng.Chance(0.3) ? 3 : 2;
    for (int k = 0; k < kids; ++k) {
        // The children are spread evenly about the parent's direction: factors -0.5 and 0.5 for
        // two, -1, 0 and 1 for three.
        const double da = (k - (kids - 1) / 2.0) * rng.Range(0.35, 0.6) * spread;
        Branch(out, rng, to, angle + da + rng.Range(-0.12, 0.12), len * rng.Range(0.68, 0.85),
               width * 0.74, depth - 1, root, tip, maxDepth, spread);
    }
}

// Unlike Branch, this draws each line at once, since the fan uses one colour and needs no separate
// passes. Every piece forks in two, so depth 4 gives 31 lines.
void FanBranch(QPainter& p, Random& rng, QPointF from, double angle, double len, double width,
               int depth, const QColor& color) {
    const QPointF to = Polar(from, angle, len);
    p.setPen(RoundPen(color, width));
    p.drawLine(from, to);
    if (depth <= 0) return;
    for (int k = 0; k < 2; ++k) {
        // One child always turns left and the other right, which keeps the fan open and flat.
        const double da = (k == 0 ? -1 : 1) * rng.Range(0.18, 0.42);
        FanBranch(p, rng, to, angle + da, len * rng.Range(0.7, 0.88), width * 0.72, depth - 1,
                  color);
    }
}

}  // namespace

void BranchCoral(QPainter& p, Random& rng, QPointF base, double size, const QColor& root,
                 const QColor& tip, double spread) {
    QVector<CoralSegment> segments;
    const int stems = 2 + rng.Below(3);
    for (int s = 0; s < stems; ++s) {
        // Stems are spread evenly about straight up: three stems with spread 1 stand at -0.35, 0
        // and 0.35 radians from it, each with a small random turn.
        const double angle =
            -Pi / 2 + (s - (stems - 1) / 2.0) * 0.35 * spread + rng.Range(-0.1, 0.1);
        Branch(segments, rng, base + QPointF(rng.Range(-size, size) * 0.08, 0), angle, size * 0.32,
               size * 0.075, 4, root, tip, 4, spread);
    }
    // contour, body and highlight in separate passes, so the joints do not show
    p.setBrush(Qt::NoBrush);
    for (const CoralSegment& s : segments) {
        p.setPen(RoundPen(s.colour.darker(170), s.width * 1.2));
        p.drawPath(s.path);
    }
    for (const CoralSegment& s : segments) {
        p.setPen(RoundPen(s.colour, s.width));
        p.drawPath(s.path);
    }
    for (const CoralSegment& s : segments) {
        p.setPen(RoundPen(Alpha(s.colour.lighter(140), 0.55), s.width * 0.32));
        // The thin light line is shifted up and to the left, so every branch seems lit from the
        // same side.
        p.drawPath(s.path.translated(-s.width * 0.18, -s.width * 0.18));
    }
    p.setPen(Qt::NoPen);
    for (const CoralSegment& s : segments) {
        // Only the last generation gets the pale rounded buds, which also cover the ends of its
        // lines.
        if (!s.tip) continue;
        p.setBrush(tip.lighter(125));
        p.drawEllipse(s.end, s.width * 0.6, s.width * 0.6);
    }
}

void BrainCoral(QPainter& p, Random& rng, QPointF base, double w, double h, const QColor& color) {
    QPainterPath dome;
    dome.moveTo(base.x() - w / 2, base.y());
    // A cubic with both control points at the same height reaches three quarters of that height,
    // so the factor 1.25 puts the top of the dome at about 0.94 * h.
    dome.cubicTo(base.x() - w / 2, base.y() - h * 1.25, base.x() + w / 2, base.y() - h * 1.25,
                 base.x() + w / 2, base.y());
    dome.closeSubpath();
    QRadialGradient g(QPointF(base.x() - w * 0.12, base.y() - h * 0.8), w * 0.75);
    g.setColorAt(0, color.lighter(140));
    g.setColorAt(0.6, color);
    g.setColorAt(1, color.darker(200));
    p.fillPath(dome, g);
    p.save();
    p.setClipPath(dome);
    // meandering grooves
    for (int i = 0; i < 55; ++i) {
        QPointF q(base.x() + rng.Range(-w / 2, w / 2), base.y() - rng.Range(0, h));
        double a = rng.Range(0, 2 * Pi);
        QPainterPath groove(q);
        // Each groove is a random walk of 40 short steps, and changing the direction by at most
        // 0.5 radians per step makes it wind without sharp corners. Grooves may leave the dome,
        // where the clip hides them.
        for (int s = 0; s < 40; ++s) {
            a += rng.Range(-0.5, 0.5);
            q = Polar(q, a, w / 60);
            groove.lineTo(q);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(RoundPen(Alpha(color.darker(190), 0.6), std::max(2.0, w / 70)));
        p.drawPath(groove);
        p.setPen(RoundPen(Alpha(color.lighter(150), 0.5), std::max(1.0, w / 200)));
        // A light copy slightly up and to the left of the dark line makes the groove look carved
        // in.
        p.drawPath(groove.translated(-w / 250, -w / 250));
    }
    QLinearGradient foot(0, base.y() - h * 0.4, 0, base.y());
    foot.setColorAt(0, QColor(0, 0, 0, 0));
    foot.setColorAt(1, QColor(0, 0, 0, 110));
    p.fillRect(dome.boundingRect(), foot);
    p.restore();
}

void FanCoral(QPainter& p, Random& rng, QPointF base, double size, const QColor& color) {
    // the lace between the branches, then the branches over it
    QPainterPath fan;
    // The fan is a closed heart-like outline from the base up one side and down the other; it is
    // filled faintly and also serves as the clip for the lace.
    fan.moveTo(base);
    fan.cubicTo(base + QPointF(-size * 0.7, -size * 0.2), base + QPointF(-size * 0.75, -size * 1.0),
                base + QPointF(0, -size * 1.02));
    fan.cubicTo(base + QPointF(size * 0.75, -size * 1.0), base + QPointF(size * 0.7, -size * 0.2),
                base);
    p.fillPath(fan, Alpha(color, 0.28));
    p.save();
    p.setClipPath(fan);
    p.setPen(QPen(Alpha(color.darker(130), 0.35), 1.2));
    // Two sets of slanted lines cross to form the mesh. They start well beyond both sides of the
    // fan because each one leans by 0.6 of the size on its way up; a narrower range would leave
    // corners empty.
    for (int i = -40; i < 40; ++i) {
        const double x = base.x() + i * size / 28;
        p.drawLine(QPointF(x, base.y()), QPointF(x + size * 0.6, base.y() - size));
        p.drawLine(QPointF(x, base.y()), QPointF(x - size * 0.6, base.y() - size));
    }
    p.restore();
    // Five main branches, 0.3 radians apart about straight up, are drawn without the clip, so
    // their twigs may stick out past the lace.
    for (int s = -2; s <= 2; ++s)
        FanBranch(p, rng, base, -Pi / 2 + s * 0.3, size * 0.3, size * 0.035, 4, color);
}

void Anemone(QPainter& p, Random& rng, QPointF base, double size, const QColor& body,
             const QColor& tip) {
    // column
    QPainterPath column;
    column.moveTo(base.x() - size * 0.28, base.y());
    column.cubicTo(base.x() - size * 0.25, base.y() - size * 0.12, base.x() - size * 0.3,
                   base.y() - size * 0.16, base.x() - size * 0.34, base.y() - size * 0.22);
    column.lineTo(base.x() + size * 0.34, base.y() - size * 0.22);
    column.cubicTo(base.x() + size * 0.3, base.y() - size * 0.16, base.x() + size * 0.25,
                   base.y() - size * 0.12, base.x() + size * 0.28, base.y());
    column.closeSubpath();
    QLinearGradient cg(base.x() - size * 0.3, 0, base.x() + size * 0.3, 0);
    cg.setColorAt(0, body.darker(160));
    cg.setColorAt(0.4, body.lighter(120));
    cg.setColorAt(1, body.darker(180));
    p.fillPath(column, cg);
    // The tentacles start slightly below the column's upper rim, so their roots overlap it and no
    // gap shows.
    const QPointF top(base.x(), base.y() - size * 0.2);
    const int n = 60;
    // Three rings of 60 tentacles are painted one over the other. Later ones are shorter, by 15%
    // per ring, and lighter, so the front stands out from the darker back.
    for (int layer = 0; layer < 3; ++layer) {
        for (int i = 0; i < n; ++i) {
            // One fraction sets both the root's place across the column and the direction: near 0
            // lies at the left and points left, 0.5 points up, and near 1 points right.
            const double f = (i + rng.Unit() * 0.5) / n;
            const double a = -Pi + f * Pi + rng.Range(-0.1, 0.1);
            const double len = size * rng.Range(0.45, 0.7) * (1.0 - 0.15 * layer);
            const QPointF start = top + QPointF((f - 0.5) * size * 0.6, 0);
            QVector<QPointF> spine;
            const double curl = rng.Range(-0.6, 0.6);
            for (int s = 0; s <= 6; ++s) {
                const double t = s / 6.0;
                // The curl grows with the square of the distance, so a tentacle leaves its root
                // straight and bends mostly near its end.
                spine.append(Polar(start, a + curl * t * t, len * t));
            }
            QPainterPath tentacle = TaperedRibbon(spine, size * 0.055, size * 0.02);
            QLinearGradient g(start, spine.last());
            const QColor shade = layer == 0   ? body.darker(135)
                                 : layer == 1 ? body
                                              : body.lighter(110);
            g.setColorAt(0, shade);
            g.setColorAt(0.75, Mix(shade, tip, 0.7));
            g.setColorAt(1, tip.lighter(115));
            p.fillPath(tentacle, g);
            p.setPen(QPen(Alpha(body.darker(220), 0.35), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tentacle);
        }
    }
}

void SeaGrass(QPainter& p, Random& rng, QPointF base, double height, int blades, const QColor& dark,
              const QColor& light, double lean) {
    for (int i = 0; i < blades; ++i) {
        const QPointF start = base + QPointF(rng.Range(-height, height) * 0.12, 0);
        const double h = height * rng.Range(0.55, 1.0);
        // The random bend is added to the lean given by the caller, so the blades differ but tend
        // the same way.
        const double bend = rng.Range(-0.35, 0.35) + lean;
        QVector<QPointF> spine;
        for (int s = 0; s <= 8; ++s) {
            const double t = s / 8.0;
            // The sideways shift grows with the square of the height: bend 0.3 on a blade of 200
            // moves the tip by 60 but the middle by only 15. The blade's index shifts the small
            // ripple, so neighbours do not run parallel.
            spine.append(start +
                         QPointF(bend * h * t * t + std::sin(t * 3 + i) * h * 0.03, -h * t));
        }
        QPainterPath blade = TaperedRibbon(spine, height * rng.Range(0.035, 0.06), 0.5);
        QLinearGradient g(start, spine.last());
        const QColor c = Mix(dark, light, rng.Unit() * 0.5);
        g.setColorAt(0, c.darker(150));
        g.setColorAt(0.6, c);
        g.setColorAt(1, Mix(c, light, 0.6));
        p.fillPath(blade, g);
        p.setPen(QPen(Alpha(light.lighter(130), 0.35), 1.0));
        p.setBrush(Qt::NoBrush);
        // The light centre line follows the same spine as the ribbon, which keeps it in the middle
        // of the blade.
        p.drawPath(SmoothOpenPath(spine));
    }
}

void Kelp(QPainter& p, Random& rng, QPointF base, double height, const QColor& dark,
          const QColor& light, double sway) {
    QVector<QPointF> stipe;
    const double phase = rng.Range(0, 2 * Pi);
    for (int s = 0; s <= 14; ++s) {
        const double t = s / 14.0;
        // Both sideways terms are multiplied by sway, so at 0 the stalk is exactly upright.
        // Otherwise it snakes and drifts further to the side towards the top.
        stipe.append(
            base + QPointF(sway * height * 0.08 * std::sin(t * 4 + phase) + sway * height * 0.1 * t,
                           -height * t));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(dark.darker(130), height * 0.012));
    p.drawPath(SmoothOpenPath(stipe));
    // blades, alternating sides, each hanging from a small gas bladder
    const int blades = 24 + rng.Below(8);
    for (int i = 0; i < blades; ++i) {
        const double t = 0.06 + 0.92 * i / blades + rng.Range(-0.01, 0.01);
        // Finds the stalk piece that holds t and interpolates within it: t = 0.55 gives 7.7, so
        // the blade sits 70% of the way from point 7 to point 8. The limit 13 keeps idx + 1 within
        // the 15 points.
        const int idx = std::min(13, static_cast<int>(t * 14));
        const QPointF a = stipe[idx], b = stipe[idx + 1];
        const QPointF at = a + (b - a) * (t * 14 - idx);
        // Even blades go right and odd ones left, all pointing upwards at an angle.
        const double side = (i % 2 == 0) ? 1.0 : -1.0;
        const double len = height * rng.Range(0.1, 0.16);
        const double ang = -Pi / 2 + side * rng.Range(0.45, 0.85);
        const double wave = rng.Range(0, 2 * Pi);
        QVector<QPointF> spine;
        for (int s = 0; s <= 8; ++s) {
            const double u = s / 8.0;
            // the blade leans with the current and ripples along its length
            spine.append(Polar(at, ang + side * 0.3 * u, len * u) +
                         QPointF(sway * len * 0.35 * u * u + len * 0.04 * std::sin(u * 8 + wave),
                                 len * 0.12 * u * u));
        }
        QPainterPath blade = TaperedRibbon(spine, len * 0.16, len * 0.03);
        QLinearGradient g(at, spine.last());
        const QColor c = Mix(dark, light, rng.Range(0.2, 0.9));
        // The fill gets more transparent towards the tip, so blades further back show through the
        // thin ends.
        g.setColorAt(0, Alpha(c.darker(125), 0.95));
        g.setColorAt(0.5, Alpha(c, 0.88));
        g.setColorAt(1, Alpha(c.lighter(130), 0.75));
        p.fillPath(blade, g);
        p.setPen(QPen(Alpha(c.darker(160), 0.45), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(blade);
        p.setPen(QPen(Alpha(light.lighter(140), 0.35), 1.0));
        p.drawPath(SmoothOpenPath(spine));
        p.setPen(Qt::NoPen);
        QRadialGradient bladder(at + QPointF(-len * 0.01, -len * 0.015), len * 0.06);
        bladder.setColorAt(0, light.lighter(140));
        bladder.setColorAt(1, dark);
        p.setBrush(bladder);
        // The bladder is drawn last so that it covers the joint between blade and stalk.
        p.drawEllipse(at, len * 0.04, len * 0.04);
    }
}

void SwordPlant(QPainter& p, Random& rng, QPointF base, double size, const QColor& dark,
                const QColor& light) {
    const int leaves = 9 + rng.Below(5);
    for (int i = 0; i < leaves; ++i) {
        const double f = (i + 0.5) / leaves;
        // The leaves fan out over 2.2 radians centred on straight up, each turned a little at
        // random.
        const double ang = -Pi / 2 + (f - 0.5) * 2.2 + rng.Range(-0.1, 0.1);
        // Outer leaves are shortened, by up to 17.5% at the edges of the fan.
        const double len = size * rng.Range(0.7, 1.0) * (1.0 - 0.35 * std::abs(f - 0.5));
        QVector<QPointF> spine;
        for (int s = 0; s <= 8; ++s) {
            const double u = s / 8.0;
            // The droop grows with the square of the distance: at the tip it is 0.35 of the leaf's
            // length, at the middle under 0.09.
            spine.append(Polar(base, ang, len * u) + QPointF(0, len * 0.35 * u * u));
        }
        const QPointF tip = spine.last();
        QPainterPath leaf;
        const QPointF mid = spine[4];
        const QPointF dir = tip - base;
        // This is at right angles to the line from base to tip and 12% of its length. Adding it on
        // one side and subtracting it on the other gives the leaf its width, which therefore grows
        // with its length.
        const QPointF n = QPointF(-dir.y(), dir.x()) * 0.12;
        leaf.moveTo(base);
        leaf.cubicTo(mid + n, spine[6] + n * 0.8, tip);
        leaf.cubicTo(spine[6] - n * 0.8, mid - n, base);
        QLinearGradient g(base, tip);
        const QColor c = Mix(dark, light, rng.Range(0.3, 0.9));
        g.setColorAt(0, c.darker(150));
        g.setColorAt(0.5, c);
        g.setColorAt(1, c.lighter(115));
        p.fillPath(leaf, g);
        p.setPen(QPen(Alpha(light.lighter(130), 0.5), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(SmoothOpenPath(spine));
        p.setPen(QPen(Alpha(dark.darker(150), 0.5), 1.0));
        p.drawPath(leaf);
    }
}

void StemPlant(QPainter& p, Random& rng, QPointF base, double height, const QColor& dark,
               const QColor& light, double leafSize) {
    QVector<QPointF> stem;
    const double lean = rng.Range(-0.12, 0.12);
    for (int s = 0; s <= 10; ++s) {
        const double t = s / 10.0;
        // The base's x position sets the phase of the wave, so plants standing side by side do not
        // bend alike.
        stem.append(base + QPointF(lean * height * t + std::sin(t * 5 + base.x()) * height * 0.02,
                                   -height * t));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(dark.darker(140), std::max(1.5, leafSize * 0.12)));
    p.drawPath(SmoothOpenPath(stem));
    // Leaf pairs are about 0.55 of a leaf apart: height 200 with leafSize 20 gives 18 pairs.
    // leafSize must be above 0, as it is a divisor.
    const int pairs = static_cast<int>(height / (leafSize * 0.55));
    for (int i = 1; i <= pairs; ++i) {
        // Dividing by pairs + 1 keeps the leaves away from both the root and the very end of the
        // stem.
        const double t = static_cast<double>(i) / (pairs + 1);
        // The same interpolation as in Kelp, here for 11 stem points, so the last usable piece is
        // 9.
        const int idx = std::min(9, static_cast<int>(t * 10));
        const QPointF at = stem[idx] + (stem[idx + 1] - stem[idx]) * (t * 10 - idx);
        // Leaves are largest, 1.1 times leafSize, a little above the middle of the stem and shrink
        // to roughly 0.85 times towards its ends.
        const double size = leafSize * (0.6 + 0.5 * (1 - std::abs(t - 0.55)));
        const QColor c = Mix(dark, light, t * 0.8 + rng.Range(0, 0.2));
        for (int side = -1; side <= 1; side += 2) {
            const double ang = -Pi / 2 + side * rng.Range(0.7, 1.3);
            const QPointF tip = Polar(at, ang, size);
            QPainterPath leaf;
            // A vector across the leaf, 28% of its length. A quadratic curve reaches only half way
            // to its control point, so each side bulges by 14%.
            const QPointF n = QPointF(-(tip - at).y(), (tip - at).x()) * 0.28;
            leaf.moveTo(at);
            leaf.quadTo((at + tip) / 2 + n, tip);
            leaf.quadTo((at + tip) / 2 - n, at);
            QLinearGradient g(at, tip);
            g.setColorAt(0, c.darker(115));
            g.setColorAt(1, c.lighter(118));
            p.fillPath(leaf, g);
            p.setPen(QPen(Alpha(c.darker(170), 0.5), 0.8));
            p.drawLine(at, tip);
        }
    }
}

void Starfish(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color) {
    Outline o;
    const double rot = rng.Range(0, 2 * Pi);
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the full radius and 0.42 of it, which
        // makes five arms. Heights are multiplied by 0.45, so the star seems to lie on the floor.
        const double a = rot + i * Pi / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.42;
        o.append({centre.x() + std::cos(a) * rr, centre.y() + std::sin(a) * rr * 0.45, false});
    }
    QPainterPath star = SmoothClosedPath(o, 0.8);
    p.fillPath(star.translated(r * 0.08, r * 0.12), QColor(0, 0, 0, 70));
    QRadialGradient g(centre + QPointF(-r * 0.2, -r * 0.15), r);
    g.setColorAt(0, color.lighter(140));
    g.setColorAt(0.7, color);
    g.setColorAt(1, color.darker(160));
    p.fillPath(star, g);
    p.save();
    p.setClipPath(star);
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(color.lighter(170), 0.7));
    for (int i = 0; i < 40; ++i) {
        // The dots are scattered over the star's bounding area, and the clip removes those that
        // fall between the arms.
        const QPointF q = centre + QPointF(rng.Range(-r, r), rng.Range(-r, r) * 0.45);
        p.drawEllipse(q, r * 0.04, r * 0.03);
    }
    p.restore();
}

void Urchin(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color) {
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 70; ++i) {
        // The spines cover the upper half and reach slightly below the horizontal on both sides;
        // the underside, where the animal rests, has none.
        const double a = -Pi + rng.Unit() * Pi * 1.05 - 0.02;
        const double len = r * rng.Range(1.4, 2.2);
        p.setPen(RoundPen(Mix(color.darker(200), color.lighter(130), rng.Unit()), r * 0.06));
        p.drawLine(centre, Polar(centre, a, len));
    }
    QRadialGradient g(centre + QPointF(-r * 0.3, -r * 0.4), r * 1.2);
    g.setColorAt(0, color.lighter(130));
    g.setColorAt(1, color.darker(220));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Drawn after the spines, the body hides the point where they all meet.
    p.drawEllipse(centre, r, r * 0.8);
}

void Driftwood(QPainter& p, Random& rng, QPointF base, double length, double angleDeg,
               double thickness, const QColor& color) {
    QVector<QPointF> spine;
    double a = angleDeg * Pi / 180.0;
    QPointF q = base;
    for (int s = 0; s <= 10; ++s) {
        spine.append(q);
        // The turns add up from step to step, so the trunk bends gradually as a whole and does not
        // zigzag about one line.
        a += rng.Range(-0.12, 0.12);
        q = Polar(q, a, length / 10);
    }
    QPainterPath wood = TaperedRibbon(spine, thickness, thickness * 0.25);
    const QRectF br = wood.boundingRect();
    QLinearGradient g(br.topLeft(), br.bottomLeft());
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(0.5, color);
    g.setColorAt(1, color.darker(200));
    p.fillPath(wood, g);
    p.save();
    p.setClipPath(wood);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 14; ++i) {
        const double off = rng.Range(-0.5, 0.5) * thickness;
        QPainterPath grain;
        for (int s = 0; s < spine.size(); ++s) {
            // The offset shrinks along the trunk, to about 0.36 of its starting value at the last
            // point, so the grain lines draw together as the wood tapers.
            const QPointF pt = spine[s] + QPointF(0, off * (1.0 - 0.7 * s / spine.size()));
            if (s == 0)
                grain.moveTo(pt);
            else
                grain.lineTo(pt);
        }
        p.setPen(QPen(rng.Chance(0.5) ? QColor(0, 0, 0, 60) : QColor(255, 230, 200, 40),
                      rng.Range(1.0, 2.5)));
        p.drawPath(grain);
    }
    p.restore();
    p.setPen(QPen(QColor(0, 0, 0, 80), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wood);
    // side twigs
    for (int i = 2; i < 9; i += 2 + rng.Below(2)) {
        // Twigs start at point 2 and then every second or third point below 9, which gives three
        // or four of them and leaves both ends of the trunk free.
        const QPointF from = spine[i];
        QVector<QPointF> twig;
        // Here a holds the heading after the trunk's last step. The twig turns to either side of
        // it, and the fixed part turns it a little further counterclockwise, which is upwards for
        // wood that points right.
        double ta = a + (rng.Chance(0.5) ? -1 : 1) * rng.Range(0.5, 1.0) - Pi * 0.15;
        QPointF t = from;
        for (int s = 0; s <= 5; ++s) {
            twig.append(t);
            ta += rng.Range(-0.15, 0.15);
            t = Polar(t, ta, length * 0.045);
        }
        QPainterPath tw = TaperedRibbon(twig, thickness * 0.14, 1.5);
        p.fillPath(tw, color.darker(120));
    }
}

void Shell(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color) {
    QPainterPath shell;
    shell.moveTo(centre + QPointF(0, r * 0.35));
    shell.cubicTo(centre + QPointF(-r * 1.2, r * 0.2), centre + QPointF(-r * 0.9, -r * 0.9),
                  centre + QPointF(0, -r * 0.75));
    shell.cubicTo(centre + QPointF(r * 0.9, -r * 0.9), centre + QPointF(r * 1.2, r * 0.2),
                  centre + QPointF(0, r * 0.35));
    p.fillPath(shell.translated(r * 0.1, r * 0.15), QColor(0, 0, 0, 60));
    QRadialGradient g(centre + QPointF(-r * 0.2, -r * 0.4), r * 1.2);
    g.setColorAt(0, color.lighter(130));
    g.setColorAt(1, color.darker(150));
    p.fillPath(shell, g);
    p.setPen(QPen(Alpha(color.darker(180), 0.6), std::max(1.0, r / 12)));
    // Seven ribs spread from one point near the bottom of the shell towards its upper edge.
    for (int i = -3; i <= 3; ++i)
        p.drawLine(centre + QPointF(0, r * 0.3), centre + QPointF(i * r * 0.28, -r * 0.6));
    (void)rng;
}

void Glow(QPainter& p, QPointF c, double r, const QColor& color) {
    QRadialGradient g(c, r);
    // The centre keeps the colour's own alpha, a quarter of the way out it is down to 45%, and at
    // the rim it is 0, so the circle has no visible edge.
    g.setColorAt(0, color);
    g.setColorAt(0.25, Alpha(color, color.alphaF() * 0.45));
    g.setColorAt(1, Alpha(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void Particles(QPainter& p, Random& rng, const QRectF& area, int count, const QColor& color,
               double minR, double maxR) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(area.left() + rng.Unit() * area.width(),
                        area.top() + rng.Unit() * area.height());
        const double r = rng.Range(minR, maxR);
        // The random factor scales the alpha of the given colour, so that colour sets the
        // strongest a particle can be.
        p.setBrush(Alpha(color, color.alphaF() * rng.Range(0.3, 1.0)));
        p.drawEllipse(c, r, r);
    }
}

void Bubbles(QPainter& p, Random& rng, QPointF source, double height, int count, double minR,
             double maxR, double drift) {
    for (int i = 0; i < count; ++i) {
        // The exponent moves the bubbles upwards a little: a random 0.5 becomes 0.57 of the
        // height.
        const double t = std::pow(rng.Unit(), 0.8);
        // The possible size grows with height: with radii 2 to 10 a bubble at the source has at
        // most 4.4, one at the top up to 10.
        const double r = minR + (maxR - minR) * (0.3 + 0.7 * t) * rng.Unit();
        // The swing is multiplied by t, so the stream is narrow at its source and widens as it
        // rises. The extra jitter of up to 3 units is absolute and does not follow the scale of
        // the picture.
        const QPointF c =
            source + QPointF(std::sin(t * 9 + i) * drift * t + rng.Range(-3, 3), -height * t);
        QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.35), r * 1.1);
        g.setColorAt(0, QColor(255, 255, 255, 120));
        // The low alpha in the middle and the higher one at 0.9 make a clear bubble with a bright
        // rim.
        g.setColorAt(0.6, QColor(220, 240, 255, 25));
        g.setColorAt(0.9, QColor(230, 245, 255, 90));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.4), r * 0.22, r * 0.16);
    }
}

void Vignette(QPainter& p, const QRectF& r, double strength) {
    // The radius is 0.55 of the diagonal, so the corners lie at 0.91 of it and get a little less
    // than full strength: in a picture of 1600 x 1200 it is 1100, darkening starts 605 from the
    // centre and the corners are 1000 away. strength belongs in 0 to 1.
    QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) * 0.55);
    g.setColorAt(0.55, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, static_cast<int>(255 * strength)));
    p.fillRect(r, g);
}

void Grain(QImage& img, Random& rng, int amount) {
    // Only 32-bit RGB pixels are handled; an image in another format is left as it is, without a
    // message, and takes no random numbers.
    if (img.format() != QImage::Format_RGB32) return;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Gives a whole number from -amount to amount: for 3, the remainder 0 to 6 becomes -3
            // to 3. The same value goes to all three channels, so the grain changes the brightness
            // and not the hue, apart from clamping. amount must not be negative.
            const int n = static_cast<int>(rng.Next() % (2 * amount + 1)) - amount;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}
