#include "platform/linux/DesktopWallpaper.h"

#include <xcb/xcb.h>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform::x11 {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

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
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    QImage expected(part.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.translate(-part.topLeft());
        PaintWallpaper(painter, picture, size, style);
    }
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
