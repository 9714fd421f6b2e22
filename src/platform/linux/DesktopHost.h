// Everything the aquarium's full-screen window needs from an X11 desktop, behind one object:
// the window set up for its mode, kept above the desktop's icons and below normal windows,
// clicks taken only over the fish, a stand-in for transparency when no compositor runs, and
// the desktop double click. Without an X display every call does nothing.
//
// Use: construct before the window's first show(); give the window WindowGeometry() and show
// it; after every show() call Placed(); give the
// fish's area with SetFishRegion() whenever the fish moved (the unchanged area is not sent
// again); paint the wallpaper under the fish while PaintsWallpaperItself() is true; hide/show
// the aquarium on desktopDoubleClicked().
#pragma once

#include <QObject>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace platform::x11 {

class HostWindowKeeper;
class WindowPixels;
class DesktopDoubleClickWatcher;
class DesktopVisibility;
class PowerSource;

class DesktopHost : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        IconsShown,    // transparent window over the desktop's icons, the desktop's wallpaper
        IconsCovered,  // opaque window of the desktop type that paints the wallpaper itself
    };

    // Call before the window's first show(): sets its flags and makes its native window.
    DesktopHost(QWidget* window, Mode mode, QObject* parent = nullptr);
    ~DesktopHost() override;

    Mode GetMode() const { return mode_; }
    // The window's geometry for a screen of this size. Icons shown: one pixel taller than the
    // screen, so that window managers do not take the undecorated full-screen window for an
    // old-style full-screen one and lift it over every window (openbox does so while no
    // window has the focus, as after a click on a bare root window).
    QRect WindowGeometry(const QSize& screen) const;
    // After every show(): checks and corrects the window's place in the stack.
    void Placed();
    // The fish's area in window coordinates (icons shown): clicks land there and fall through
    // to the desktop elsewhere; without a compositor only this area is on screen.
    void SetFishRegion(const QRegion& region);
    // True while the window has to paint the wallpaper under the fish (icons shown and no
    // compositor: transparent pixels would be black). Then paint the desktop's wallpaper as the
    // desktop lays it out (fill: scaled to cover the screen, centred) inside the fish region,
    // and the fish over it.
    bool PaintsWallpaperItself() const;
    bool IsCompositing() const { return compositing_; }
    // The buffer shared with the X server through which the window's pixels can go
    // (see WindowPixels); nullptr when they go through the toolkit.
    WindowPixels* Pixels() const { return pixels_.get(); }
    // Nothing of the window can be seen (covered by windows, screen saver, locked, monitors
    // off): the aquarium can stop until unseenChanged(false).
    bool IsUnseen() const;
    // The computer runs on battery.
    bool OnBattery() const;
    // Follows IsDblClickShowHide.
    void SetDoubleClickEnabled(bool enabled);
    // The setting read at every press instead (no timer needed to follow it).
    void SetDoubleClickEnabledQuery(std::function<bool()> query);

    // The parts, for diagnostics and tests; nullptr without an X display.
    HostWindowKeeper* Keeper() const { return keeper_; }
    DesktopDoubleClickWatcher* DoubleClicks() const { return doubleClicks_; }

signals:
    // A double click on the empty desktop: toggle the aquarium.
    void desktopDoubleClicked();
    // A compositor started or stopped; PaintsWallpaperItself() may have changed: repaint.
    void compositingChanged(bool compositing);
    void unseenChanged(bool unseen);
    void onBatteryChanged(bool onBattery);

private:
    void ApplyShapes();

    QWidget* window_;
    Mode mode_;
    bool compositing_ = false;
    QRegion fish_;
    HostWindowKeeper* keeper_ = nullptr;
    DesktopDoubleClickWatcher* doubleClicks_ = nullptr;
    DesktopVisibility* visibility_ = nullptr;
    PowerSource* power_ = nullptr;
    std::unique_ptr<WindowPixels> pixels_;
};

}  // namespace platform::x11
