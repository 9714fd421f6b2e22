#include "platform/linux/DesktopWallpaper.h"

#include <xcb/xcb.h>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform::x11 {
namespace {

struct Remembered {
    std::mutex lock;
    WindowId desktop = 0;
    QString path;
    WallpaperStyle style = WallpaperStyle::Fill;
};

Remembered& Current() {
    static Remembered state;
    return state;
}

// Half the side of the square looked at around a press: small enough to stay within an icon
// picture (32 px and more), large enough to cover a thin label.
constexpr int kRadius = 8;
// A pixel is "drawn over" when a channel is this far from the wallpaper's: desktop managers
// scale the picture with filters of their own, which moves edges by a few levels only.
constexpr int kChannelTolerance = 48;
// Below this alpha a pixel of a translucent desktop window shows what lies below it (the root
// window's picture, which is ours too).
constexpr int kSeeThroughAlpha = 32;

bool IsLittleEndian() {
    const std::uint32_t one = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

WallpaperStyle WallpaperStyleFromCode(int style) {
    switch (style) {
        case 0:
            return WallpaperStyle::Centre;
        case 1:
            return WallpaperStyle::Tile;
        case 6:
            return WallpaperStyle::Fit;
        case 10:
            return WallpaperStyle::Fill;
        default:
            return WallpaperStyle::Stretch;
    }
}

void PaintWallpaper(QPainter& painter, const QImage& picture, QSize screen, WallpaperStyle style) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area(QPoint(0, 0), screen);
    switch (style) {
        case WallpaperStyle::Stretch:
            painter.drawImage(area, picture);
            break;
        case WallpaperStyle::Fill:
        case WallpaperStyle::Fit: {
            const QSize size = picture.size().scaled(screen, style == WallpaperStyle::Fill
                                                                 ? Qt::KeepAspectRatioByExpanding
                                                                 : Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), size);
            target.moveCenter(area.center());
            painter.drawImage(target, picture);
            break;
        }
        case WallpaperStyle::Centre: {
            QRect target(QPoint(0, 0), picture.size());
            target.moveCenter(area.center());
            painter.drawImage(target, picture);
            break;
        }
        case WallpaperStyle::Tile:
            if (picture.isNull()) break;
            for (int y = 0; y < screen.height(); y += picture.height()) {
                for (int x = 0; x < screen.width(); x += picture.width())
                    painter.drawImage(QPoint(x, y), picture);
            }
            break;
    }
}

void RememberDesktopWallpaper(WindowId desktop, const QString& path, WallpaperStyle style) {
    Remembered& r = Current();
    std::lock_guard<std::mutex> lock(r.lock);
    r.desktop = path.isEmpty() ? 0 : desktop;
    r.path = path;
    r.style = style;
}

namespace {
// Where the style puts the whole picture on the screen; empty for tiles.
QRectF PictureTarget(QSize picture, QSize screen, WallpaperStyle style) {
    const QRectF area(QPointF(0, 0), QSizeF(screen));
    QSizeF size;
    switch (style) {
        case WallpaperStyle::Stretch:
            return area;
        case WallpaperStyle::Fill:
            size = QSizeF(picture).scaled(QSizeF(screen), Qt::KeepAspectRatioByExpanding);
            break;
        case WallpaperStyle::Fit:
            size = QSizeF(picture).scaled(QSizeF(screen), Qt::KeepAspectRatio);
            break;
        case WallpaperStyle::Centre:
            size = QSizeF(picture);
            break;
        case WallpaperStyle::Tile:
            return {};
    }
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(area.center());
    return target;
}

// Paints the screen's part `part` of the laid-out wallpaper into `out`, decoding only the
// piece of the picture that lands there where the picture's format allows (a whole 2560x1440
// photograph is 15 MiB and tens of milliseconds; the piece is a few kilobytes).
bool PaintPart(QImage& out, const QString& path, QSize screen, WallpaperStyle style, QRect part) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize pictureSize = reader.size();
    const QRectF target = PictureTarget(pictureSize, screen, style);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-part.topLeft());
    if (pictureSize.isEmpty() || target.isEmpty() ||
        reader.transformation() != QImageIOHandler::TransformationNone ||
        !reader.supportsOption(QImageIOHandler::ClipRect)) {
        const QImage picture = reader.read();
        if (picture.isNull()) return false;
        PaintWallpaper(painter, picture, screen, style);
        return true;
    }
    const double sx = pictureSize.width() / target.width();
    const double sy = pictureSize.height() / target.height();
    // a margin of a few picture pixels for the smoothing filter at the piece's edges
    const QRect piece = QRectF((part.x() - target.x()) * sx - 2, (part.y() - target.y()) * sy - 2,
                               part.width() * sx + 4, part.height() * sy + 4)
                            .toAlignedRect() &
                        QRect(QPoint(0, 0), pictureSize);
    if (piece.isEmpty()) return true;  // only the bare screen around the picture here
    reader.setClipRect(piece);
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    painter.drawImage(QRectF(target.x() + piece.x() / sx, target.y() + piece.y() / sy,
                             piece.width() / sx, piece.height() / sy),
                      picture);
    return true;
}
}  // namespace

std::optional<bool> ShowsPlainWallpaper(WindowId desktop, QPoint at) {
    QString path;
    WallpaperStyle style;
    {
        Remembered& r = Current();
        std::lock_guard<std::mutex> lock(r.lock);
        if (!desktop || r.desktop != desktop || r.path.isEmpty()) return std::nullopt;
        path = r.path;
        style = r.style;
    }
    xcb_connection_t* c = Connection();
    if (!c || !IsLittleEndian() || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, desktop), nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, RootWindow(), desktop, static_cast<int16_t>(at.x()),
                                  static_cast<int16_t>(at.y())),
        nullptr));
    if (!g || !t || (g->depth != 24 && g->depth != 32)) return std::nullopt;
    const QSize size(g->width, g->height);
    const QRect part =
        QRect(t->dst_x - kRadius, t->dst_y - kRadius, 2 * kRadius + 1, 2 * kRadius + 1) &
        QRect(QPoint(0, 0), size);
    if (part.isEmpty()) return std::nullopt;
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, desktop, static_cast<int16_t>(part.x()),
                      static_cast<int16_t>(part.y()), static_cast<uint16_t>(part.width()),
                      static_cast<uint16_t>(part.height()), ~0u),
        nullptr));
    const int pixels = part.width() * part.height();
    if (!image || xcb_get_image_data_length(image.get()) != pixels * 4) return std::nullopt;

    // Only the looked-at part of the screen-sized layout is painted.
    QImage expected(part.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    if (!PaintPart(expected, path, size, style, part)) return std::nullopt;
    const auto* shown = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    int drawnOver = 0;
    for (int y = 0; y < part.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const std::uint32_t pixel = shown[y * part.width() + x];
            if (g->depth == 32 && qAlpha(pixel) < kSeeThroughAlpha) continue;
            const QRgb w = want[x];
            const int d =
                std::max({std::abs(qRed(pixel) - qRed(w)), std::abs(qGreen(pixel) - qGreen(w)),
                          std::abs(qBlue(pixel) - qBlue(w))});
            if (d > kChannelTolerance) ++drawnOver;
        }
    }
    // A few odd pixels are scaling; an icon, a letter or a highlight covers more.
    return drawnOver * 20 < pixels;
}

}  // namespace platform::x11
