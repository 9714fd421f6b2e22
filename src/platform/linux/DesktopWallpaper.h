// The wallpaper this program handed to the desktop manager, and how it looks on screen: the
// setter remembers the picture and its style, so that the desktop's pixels around a click can
// be told from the plain wallpaper (an icon, its label or a selection differs from it). This
// needs no help from the desktop manager, which often answers no accessibility questions.
#pragma once

#include "platform/linux/X11Desktop.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

class QPainter;

namespace platform::x11 {

enum class WallpaperStyle { Centre, Tile, Stretch, Fit, Fill };
// The Win32 wallpaper style codes SetSystemWallpaper takes: 0 centre, 1 tile, 6 fit, 10 fill,
// anything else stretch.
WallpaperStyle WallpaperStyleFromCode(int style);

// Paints the picture on a screen of `screen` pixels as the style lays it out (black where it
// leaves the screen bare). The painter may be translated to paint one part only.
void PaintWallpaper(QPainter& painter, const QImage& picture, QSize screen, WallpaperStyle style);

// Remembers the picture now on the desktop manager's window `desktop`; an empty path forgets
// it (the picture could not be set there). Thread-safe.
void RememberDesktopWallpaper(WindowId desktop, const QString& path, WallpaperStyle style);

// Whether the desktop window `desktop` shows nothing but the remembered wallpaper around `at`
// (root coordinates): false where something is drawn over it. Nothing when it cannot tell: no
// wallpaper of ours on that window, or its pixels cannot be read.
std::optional<bool> ShowsPlainWallpaper(WindowId desktop, QPoint at);

}  // namespace platform::x11
