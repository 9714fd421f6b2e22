/*
 * Sets the desktop wallpaper by one of two routes and reports which one worked.
 * SetWallpaperReportingRoute normalises the style once, tries IActiveDesktop, and turns to the
 * registry and SystemParametersInfoW only if that fails. Both routes take the normalised style and
 * translate it into their own form. SetSystemWallpaper reduces the route to success or failure.
 */
#include "platform/windows/Wallpaper.h"

#include <windows.h>

// wininet.h first: shlobj.h declares IActiveDesktop only after it.
#include <wininet.h>

#include <shlobj.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {
namespace win {
namespace {

constexpr DWORD ApplySaveHtmlgenRefresh = AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH;

bool SetThroughActiveDesktop(const std::wstring& path, int style) {
    IActiveDesktop* desktop = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IActiveDesktop, reinterpret_cast<void**>(&desktop))) ||
        !desktop)
        return false;
    WALLPAPEROPT options{};
    options.dwSize = sizeof(options);
    options.dwStyle = ActiveDesktopStyle(style);
    // The first failing call skips the others, and the picture and style take effect only with
    // ApplyChanges. Release below runs in either case.
    const bool ok = SUCCEEDED(desktop->SetWallpaperOptions(&options, 0)) &&
                    SUCCEEDED(desktop->SetWallpaper(path.c_str(), 0)) &&
                    SUCCEEDED(desktop->ApplyChanges(ApplySaveHtmlgenRefresh));
    desktop->Release();
    return ok;
}

// What the desktop control panel writes for a style, then the system call that applies it.
bool SetThroughSystemParameters(const std::wstring& path, int style) {
    // The system call takes only the path, so the style must be in the registry before it. If the
    // key cannot be opened, the picture is still set, with whatever style is stored there.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        // Tiling is a stretch style of 0 with the tile flag set.
        const std::wstring styleText = std::to_wstring(style == 1 ? 0 : style);
        // Style 1 is written as "0" with tile "1", style 10 as "10" with tile "0".
        const std::wstring tileText = style == 1 ? L"1" : L"0";
        // The size is in bytes and includes the terminator: "10" takes 3 * 2 = 6.
        RegSetValueExW(key, L"WallpaperStyle", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(styleText.c_str()),
                       static_cast<DWORD>((styleText.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"TileWallpaper", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(tileText.c_str()),
                       static_cast<DWORD>((tileText.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    std::wstring buffer = path;  // the call takes a non-const pointer
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, buffer.data(),
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

}  // namespace

int NormalizeWallpaperStyle(int style) {
    switch (style) {
        case 0:
        case 1:
        case 2:
        case 6:
        case 10:
            return style;
        default:
            // An unlisted value such as 3 becomes 2, so the later steps see just the five known
            // styles.
            return 2;
    }
}

unsigned ActiveDesktopStyle(int normalizedStyle) {
    switch (normalizedStyle) {
        case 0:
            return 0;  // WPSTYLE_CENTER
        case 1:
            return 1;  // WPSTYLE_TILE
        case 6:
            return 3;  // WPSTYLE_KEEPASPECT
        case 10:
            return 4;  // WPSTYLE_CROPTOFIT
        default:
            return 2;  // WPSTYLE_STRETCH
    }
}

WallpaperRoute SetWallpaperReportingRoute(const std::wstring& path, int style) {
    style = NormalizeWallpaperStyle(style);
    const HRESULT comState = CoInitialize(nullptr);
    WallpaperRoute route = WallpaperRoute::Failed;
    if (SetThroughActiveDesktop(path, style))
        route = WallpaperRoute::ActiveDesktop;
    else if (SetThroughSystemParameters(path, style))
        route = WallpaperRoute::SystemParameters;
    // CoInitialize also succeeds when COM was already initialised on this thread, and that success
    // needs its own CoUninitialize. After a failure, such as a different threading model, the call
    // must not be balanced. The interface is released by now.
    if (SUCCEEDED(comState)) CoUninitialize();
    return route;
}

}  // namespace win

bool SetSystemWallpaper(const std::string& path, int style) {
    return win::SetWallpaperReportingRoute(win::WidenPath(path), style) !=
           win::WallpaperRoute::Failed;
}

}  // namespace platform
