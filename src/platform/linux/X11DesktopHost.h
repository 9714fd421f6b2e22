// The desktop host of an X11 session: the window set up for its mode, kept above the desktop's
// icons and below normal windows, clicks taken only over the fish, a stand-in for
// transparency when no compositor runs, and the desktop double click. Without an X display
// every call does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/linux/DesktopHost.h"

class QWidget;

namespace platform::x11 {

class HostWindowKeeper;
class DesktopDoubleClickWatcher;
class DesktopVisibility;
class PowerSource;

class X11DesktopHost : public DesktopHost {
    Q_OBJECT
public:
    // Call before the window's first show(): sets its flags and makes its native window.
    X11DesktopHost(QWidget* window, Mode mode, QObject* parent = nullptr);
    ~X11DesktopHost() override;

    // Icons shown: one pixel taller than the screen, so that window managers do not take the
    // undecorated full-screen window for an old-style full-screen one and lift it over every
    // window (openbox does so while no window has the focus, as after a click on a bare root
    // window).
    QRect WindowGeometry(const QSize& screen) const override;
    // Checks and corrects the window's place in the stack.
    void Placed() override;
    // Without a compositor only this area is on screen.
    void SetFishRegion(const QRegion& region) override;
    // Icons shown and no compositor.
    bool PaintsWallpaperItself() const override;
    bool IsCompositing() const override { return compositing_; }
    WindowPixels* Pixels() const override { return pixels_.get(); }
    bool IsUnseen() const override;
    bool OnBattery() const override;
    void SetDoubleClickEnabled(bool enabled) override;
    void SetDoubleClickEnabledQuery(std::function<bool()> query) override;

    // The parts, for diagnostics and tests; nullptr without an X display.
    HostWindowKeeper* Keeper() const { return keeper_; }
    DesktopDoubleClickWatcher* DoubleClicks() const { return doubleClicks_; }

private:
    void ApplyShapes();

    QWidget* window_;
    bool compositing_ = false;
    QRegion fish_;
    HostWindowKeeper* keeper_ = nullptr;
    DesktopDoubleClickWatcher* doubleClicks_ = nullptr;
    DesktopVisibility* visibility_ = nullptr;
    PowerSource* power_ = nullptr;
    std::unique_ptr<WindowPixels> pixels_;
};

}  // namespace platform::x11
