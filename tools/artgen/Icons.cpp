/*
 * Draws the icons with code and saves them as PNG, ICO and, where built in, SVG. Each picture is a
 * function taking a painter and a side length, with its coordinates given as fractions of that
 * side, so one function serves every size. Render turns such a function into an image; WriteSet
 * makes a PNG and a multi-size ICO from it, and WriteHicolorIcons fills a directory tree by size.
 * The package and application pictures go from back to front, with the fish placed by DrawFish
 * over the scene or label.
 */
#include "Icons.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#ifdef FINNWICK_ARTGEN_SVG
#include <QSvgGenerator>
#endif
#include <functional>

#include "FishArt.h"
#include "IcoFile.h"
#include "Scenery.h"

namespace {

using Painter = std::function<void(QPainter&, double)>;  // paints into a square of the size

// Qt paints fastest on premultiplied pixels, so the picture is drawn in that format and converted
// to straight alpha on return. The fill is needed because a new QImage starts with undefined
// contents.
QImage Render(int size, const Painter& paint) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p, size);
    // Painting has to end before the image is converted, so that the copy holds the finished
    // picture.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The list is built on the first call and kept for the whole run, so the returned reference stays
// valid. A folder that is not found gives the first kind, which requires a list that is not empty.
const FishSpec& Kind(const QString& folder) {
    static const QVector<FishSpec> kinds = BundledFishKinds();
    for (const FishSpec& f : kinds)
        if (f.folder == folder) return f;
    return kinds.first();
}

// Draws a fish so that it fills `box`, optionally mirrored.
void DrawFish(QPainter& p, const FishSpec& fish, const QRectF& box, bool mirrored = false) {
    const QRectF e = FishExtent(fish);
    // The smaller ratio keeps the fish's proportions and fits it inside the box: an extent of 200
    // x 80 in a box of 100 x 50 gives min(0.5, 0.625) = 0.5, so the fish is 100 x 40 and is
    // centred in the remaining height.
    const double s = std::min(box.width() / e.width(), box.height() / e.height());
    p.save();
    // These act on the fish in reverse order: its centre moves to the origin, it is scaled and
    // perhaps mirrored there, then it moves to the middle of the box. Mirroring about the origin
    // is what keeps it in place.
    p.translate(box.center());
    if (mirrored) p.scale(-1, 1);
    p.scale(s, s);
    p.translate(-e.center());
    PaintFish(p, fish, 0.0, 0.0);
    p.restore();
}

// The inset is taken from all four sides: size 100 with inset 4 leaves a square of 92.
QPainterPath RoundedSquare(double size, double inset, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), radius, radius);
    return path;
}

// A little water scene in a rounded tile: the application icon.
void PaintAppIcon(QPainter& p, double s) {
    const QPainterPath tile = RoundedSquare(s, s * 0.04, s * 0.2);
    // The shadow is the same tile moved slightly down and is painted first, so only its lower rim
    // shows.
    p.fillPath(tile.translated(0, s * 0.015), QColor(0, 20, 40, 90));
    QLinearGradient water(0, 0, 0, s);
    water.setColorAt(0, QColor(0x8c, 0xe0, 0xf4));
    water.setColorAt(0.5, QColor(0x1e, 0x8a, 0xc4));
    water.setColorAt(1, QColor(0x0c, 0x48, 0x80));
    p.fillPath(tile, water);
    p.save();
    // The clip keeps sand, rays and bubbles inside the rounded corners. It is lifted before the
    // fish is drawn.
    p.setClipPath(tile);
    QPainterPath sand;
    sand.moveTo(0, s * 0.8);
    sand.cubicTo(s * 0.3, s * 0.74, s * 0.6, s * 0.84, s, s * 0.77);
    sand.lineTo(s, s);
    sand.lineTo(0, s);
    sand.closeSubpath();
    QLinearGradient sg(0, s * 0.75, 0, s);
    sg.setColorAt(0, QColor(0xe8, 0xd4, 0xa0));
    sg.setColorAt(1, QColor(0xc8, 0xa8, 0x70));
    p.fillPath(sand, sg);
    // light from the surface
    QLinearGradient rays(0, 0, 0, s * 0.7);
    rays.setColorAt(0, QColor(255, 255, 255, 80));
    rays.setColorAt(1, QColor(255, 255, 255, 0));
    for (int i = 0; i < 3; ++i) {
        QPainterPath ray;
        // The rays start at 0.2, 0.5 and 0.8 of the width. The last one slants as far as the right
        // edge of the square, where the tile's clip cuts it off.
        const double x = s * (0.2 + 0.3 * i);
        ray.moveTo(x, 0);
        ray.lineTo(x + s * 0.08, 0);
        ray.lineTo(x + s * 0.2, s * 0.7);
        ray.lineTo(x + s * 0.04, s * 0.7);
        ray.closeSubpath();
        p.fillPath(ray, rays);
    }
    // Below 32 pixels the bubbles would be specks of about half a pixel, so they are left out. The
    // generator is seeded anew on each call, which repeats the same arrangement at every size,
    // except that the sideways jitter inside Bubbles does not scale.
    if (s >= 32) {
        Random rng(5);
        Bubbles(p, rng, QPointF(s * 0.8, s * 0.55), s * 0.45, 5, s * 0.02, s * 0.045, s * 0.03);
    }
    p.restore();
    DrawFish(p, Kind("Clownfish"), QRectF(s * 0.12, s * 0.22, s * 0.76, s * 0.56));
    QLinearGradient gloss(0, 0, 0, s * 0.5);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.save();
    p.setClipPath(tile);
    p.fillRect(QRectF(0, 0, s, s * 0.42), gloss);
    p.restore();
    // The outline scales with the icon but never gets thinner than one pixel: 4 at size 256, 1 at
    // 64 and still 1 at 16.
    p.setPen(QPen(QColor(8, 40, 70, 200), std::max(1.0, s / 64)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
}

// The tray shows just the fish, as large as the square allows.
void PaintTrayIcon(QPainter& p, double s) {
    DrawFish(p, Kind("Clownfish"), QRectF(0, s * 0.08, s, s * 0.84));
}

// A parcel with a fish on its label: a fish package.
void PaintWidgetPackage(QPainter& p, double s) {
    const QRectF box(s * 0.1, s * 0.22, s * 0.8, s * 0.7);
    QPainterPath body;
    body.addRoundedRect(box, s * 0.06, s * 0.06);
    p.fillPath(body.translated(0, s * 0.02), QColor(0, 0, 0, 70));
    QLinearGradient g(0, box.top(), 0, box.bottom());
    g.setColorAt(0, QColor(0xf0, 0xc8, 0x80));
    g.setColorAt(1, QColor(0xc0, 0x8a, 0x48));
    p.fillPath(body, g);
    QPainterPath lid;
    lid.addRoundedRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.2), s * 0.05, s * 0.05);
    QLinearGradient lg(0, s * 0.12, 0, s * 0.32);
    lg.setColorAt(0, QColor(0xf8, 0xd8, 0x98));
    lg.setColorAt(1, QColor(0xd0, 0x9a, 0x58));
    p.fillPath(lid, lg);
    // The ribbon runs from the top of the lid to the bottom of the box, 0.12 to 0.92 of the
    // height. It comes before the label, which then covers its middle.
    p.fillRect(QRectF(s * 0.45, s * 0.12, s * 0.1, s * 0.8), QColor(0x2a, 0x8a, 0xd0));
    p.setPen(QPen(QColor(90, 50, 20, 200), std::max(1.0, s / 64)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawPath(lid);
    QPainterPath label;
    label.addEllipse(QPointF(s * 0.5, s * 0.6), s * 0.3, s * 0.22);
    QRadialGradient lab(QPointF(s * 0.45, s * 0.52), s * 0.35);
    lab.setColorAt(0, QColor(0x9a, 0xe4, 0xf8));
    lab.setColorAt(1, QColor(0x2a, 0x8a, 0xc8));
    p.fillPath(label, lab);
    p.setPen(QPen(QColor(20, 60, 100, 200), std::max(1.0, s / 80)));
    // The brush is still empty from the box outline above, so this strokes the label without
    // filling over its gradient.
    p.drawPath(label);
    DrawFish(p, Kind("BlueTang"), QRectF(s * 0.24, s * 0.42, s * 0.52, s * 0.36));
}

// A picture card with a water scene and a fish: a theme package.
void PaintThemePackage(QPainter& p, double s) {
    const QRectF card(s * 0.06, s * 0.16, s * 0.88, s * 0.68);
    QPainterPath frame;
    frame.addRoundedRect(card, s * 0.05, s * 0.05);
    p.fillPath(frame.translated(0, s * 0.02), QColor(0, 0, 0, 70));
    p.fillPath(frame, QColor(0xf4, 0xf0, 0xe6));
    const QRectF pic = card.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05);
    QPainterPath picture;
    picture.addRoundedRect(pic, s * 0.02, s * 0.02);
    QLinearGradient water(0, pic.top(), 0, pic.bottom());
    water.setColorAt(0, QColor(0x8c, 0xe0, 0xf4));
    water.setColorAt(1, QColor(0x10, 0x5a, 0x98));
    p.fillPath(picture, water);
    p.save();
    // Sand and plants reach past the picture's edge and are cut here, so that the card's border
    // stays plain.
    p.setClipPath(picture);
    QPainterPath sand;
    sand.moveTo(pic.left(), pic.bottom() - pic.height() * 0.18);
    sand.cubicTo(pic.left() + pic.width() * 0.4, pic.bottom() - pic.height() * 0.3,
                 pic.left() + pic.width() * 0.6, pic.bottom() - pic.height() * 0.1, pic.right(),
                 pic.bottom() - pic.height() * 0.22);
    sand.lineTo(pic.bottomRight());
    sand.lineTo(pic.bottomLeft());
    sand.closeSubpath();
    p.fillPath(sand, QColor(0xe8, 0xd0, 0x98));
    // As in the application icon, fine detail is dropped at the smallest sizes, and the fixed seed
    // starts the same random sequence at each size.
    if (s >= 32) {
        Random rng(9);
        SeaGrass(p, rng, QPointF(pic.left() + pic.width() * 0.12, pic.bottom()), pic.height() * 0.7,
                 5, QColor(0x2a, 0x7a, 0x2a), QColor(0xa0, 0xe0, 0x60));
        BranchCoral(p, rng, QPointF(pic.right() - pic.width() * 0.15, pic.bottom()),
                    pic.height() * 0.8, QColor(0xd8, 0x50, 0x7a), QColor(0xff, 0xa0, 0xc0));
    }
    p.restore();
    p.setPen(QPen(QColor(60, 60, 70, 200), std::max(1.0, s / 64)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    DrawFish(p, Kind("YellowTang"),
             QRectF(pic.left() + pic.width() * 0.25, pic.top() + pic.height() * 0.1,
                    pic.width() * 0.5, pic.height() * 0.6));
}

// File names are appended straight to dir, so it must end with a separator. The ICO is attempted
// even when the PNG could not be saved, and the result is true only if both succeeded.
bool WriteSet(const QString& dir, const QString& name, int pngSize, const Painter& paint) {
    QVector<QImage> sizes;
    for (int s : {16, 24, 32, 48, 64, 128, 256}) sizes.append(Render(s, paint));
    const bool png = Render(pngSize, paint).save(dir + name + ".png");
    return WriteIcoFile(dir + name + ".ico", sizes) && png;
}

}  // namespace

bool WriteProgramIcons(const QString& imagesDir) {
    bool ok = WriteSet(imagesDir, "finnwick", 256, PaintAppIcon);
    // WriteSet stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, short-circuiting would skip the remaining sets.
    ok = WriteSet(imagesDir, "tray", 64, PaintTrayIcon) && ok;
    ok = WriteSet(imagesDir, "WidgetPackage", 256, PaintWidgetPackage) && ok;
    ok = WriteSet(imagesDir, "ThemePackage", 256, PaintThemePackage) && ok;
    return ok;
}

bool WriteHicolorIcons(const QString& hicolorDir, const QString& appId) {
    struct Icon {
        const char* context;
        QString name;
        Painter paint;
        // The SVG generator keeps no clipping, and the clownfish's bands are clipped to its
        // body: the application icon has only its sizes.
        bool scalable;
    };
    // The package types' icon names follow their MIME types (application/x-finnwick-...).
    const Icon icons[] = {
        {"apps", appId, PaintAppIcon, false},
        {"mimetypes", QStringLiteral("application-x-finnwick-widget-pkg"), PaintWidgetPackage,
         true},
        {"mimetypes", QStringLiteral("application-x-finnwick-theme-pkg"), PaintThemePackage, true},
    };
    // The whole directory is deleted first so that no icon from an earlier run stays behind.
    // Anything else stored under hicolorDir is lost too, so it must be a directory that holds only
    // this output.
    QDir(hicolorDir).removeRecursively();
    for (const Icon& icon : icons) {
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString dir =
                hicolorDir + QStringLiteral("/%1x%1/").arg(s) + icon.context + QLatin1Char('/');
            // The first failure ends the function and leaves the tree partly written.
            if (!QDir().mkpath(dir) || !Render(s, icon.paint).save(dir + icon.name + ".png"))
                return false;
        }
#ifdef FINNWICK_ARTGEN_SVG
        if (!icon.scalable) continue;
        const QString dir = hicolorDir + "/scalable/" + icon.context + "/";
        if (!QDir().mkpath(dir)) return false;
        // The generator is declared before the painter, so on an early return the painter is
        // destroyed while its device still exists.
        QSvgGenerator svg;
        svg.setFileName(dir + icon.name + ".svg");
        svg.setSize(QSize(256, 256));
        svg.setViewBox(QRect(0, 0, 256, 256));
        svg.setTitle(icon.name);
        QPainter p;
        if (!p.begin(&svg)) return false;
        p.setRenderHint(QPainter::Antialiasing);
        // The painter works in the same 256 x 256 units as the view box, so the drawing fills the
        // SVG exactly.
        icon.paint(p, 256);
        if (!p.end()) return false;
#endif
    }
    return true;
}
