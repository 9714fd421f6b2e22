// Setting the Windows desktop wallpaper, and which way it was done.
#pragma once

#include <string>

namespace platform::win {

// The interface's styles are the values Windows keeps in "WallpaperStyle": 0 centre,
// 1 tile, 2 stretch, 6 fit, 10 fill. Anything else is taken as stretch.
int NormalizeWallpaperStyle(int style);
// The same style as IActiveDesktop's WPSTYLE_* number (fit and fill have their own there).
unsigned ActiveDesktopStyle(int normalizedStyle);

enum class WallpaperRoute {
    ActiveDesktop,     // the shell's IActiveDesktop took it
    SystemParameters,  // IActiveDesktop is missing or not implemented (Wine): SPI_SETDESKWALLPAPER
    Failed,
};

// SetSystemWallpaper, telling the way it went. Initialises COM on the calling thread.
WallpaperRoute SetWallpaperReportingRoute(const std::wstring& path, int style);

}  // namespace platform::win
