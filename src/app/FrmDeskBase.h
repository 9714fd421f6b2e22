// The full-screen host window of the aquarium on the desktop layer, over every monitor; it
// follows at once when monitors come, go or change. Icons shown: a
// transparent window just above the desktop's icons and below every other window, taking
// clicks only over the fish. Icons covered: an opaque desktop-type window over the icons
// that paints the wallpaper itself. The mode is chosen when the window is made (a change of
// the setting takes effect at the next start).
#pragma once

#include "app/InputShapeGrant.h"
#include "controls/ControlHost.h"

#ifdef _WIN32
#include "app/DesktopHost_win.h"
using TDesktopHost = TWinDesktopHost;
#else
#include "platform/linux/DesktopHost.h"
#include "platform/linux/WindowPixels.h"
using TDesktopHost = platform::DesktopHost;
#endif

class TFrmDeskBase : public TControlHost {
    Q_OBJECT
public:
    explicit TFrmDeskBase(bool iconsShown);
    ~TFrmDeskBase() override;

    bool IconsShown() const { return FIconsShown; }
    void setVisible(bool visible) override;
    // The native window, set at every placement.
    WId HostWindowHandle = 0;

protected:
    // No frame; created 1 by 1 so that it is not seen before its first placement.
    void InitVars();
    // Placement on every show, on the desktop layer.
    void InitWindow();
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() {}
    // After the window followed a change of the monitors (ScreenWidth/ScreenHeight are new).
    virtual void MonitorsChanged() {}
    // Each monitor's rectangle in window coordinates.
    static std::vector<QRect> MonitorRects();

    TDesktopHost* FDesktop = nullptr;

private:
    // Linux: the window's pixels go through a buffer shared with the X server, or through the
    // Wayland host's surfaces.
    void UseDirectOutput();
    void WatchMonitors();
    void FollowMonitors();
    bool FFollowPending = false;
    bool FIconsShown;
    TInputShapeGrant FClickArea;  // where the window takes clicks
};
