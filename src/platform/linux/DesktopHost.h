// Everything the aquarium's full-screen window needs from the desktop, behind one object, in
// an X11 session (X11DesktopHost) or on a Wayland compositor with the layer shell
// (WaylandDesktopHost): the window kept above the desktop's wallpaper and icons and below
// every normal window, clicks taken only over the fish, the desktop double click where it can
// be seen, and whether the aquarium can be seen at all.
//
// Use: make it with Create() before the window's first show(); give the window
// WindowGeometry() and show it; after every show() call Placed(); give the fish's area with
// SetFishRegion() whenever the fish moved (the unchanged area is not sent again); paint the
// wallpaper under the fish while PaintsWallpaperItself() is true; hide/show the aquarium on
// desktopDoubleClicked(). When TakesRepaints() is true, the window's pixels go through the host:
// give it the painter with SetPainter() and every changed rectangle with Repaint().
#pragma once

#include <QObject>
#include <QRect>
#include <QRegion>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace platform {

namespace x11 {
class WindowPixels;
}

class DesktopHost : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        IconsShown,    // transparent window over the desktop's icons, the desktop's wallpaper
        IconsCovered,  // opaque window over the icons that paints the wallpaper itself
    };
    // The host of this session: Wayland's when the program runs on a compositor with the
    // layer shell (DesktopSession.h), X11's otherwise.
    static DesktopHost* Create(QWidget* window, Mode mode, QObject* parent = nullptr);

    Mode GetMode() const { return mode_; }
    // The window's geometry for a screen of this size.
    virtual QRect WindowGeometry(const QSize& screen) const { return {QPoint(0, 0), screen}; }
    // After every show(): checks and corrects the window's place.
    virtual void Placed() {}
    // The fish's area in window coordinates (icons shown): clicks land there and fall through
    // to the desktop elsewhere.
    virtual void SetFishRegion(const QRegion& region) = 0;
    // True while the window has to paint the wallpaper under the fish (icons shown and
    // transparent pixels would be black). Then paint the desktop's wallpaper as the desktop
    // lays it out (fill: scaled to cover the screen, centred) under the fish.
    virtual bool PaintsWallpaperItself() const { return false; }
    virtual bool IsCompositing() const { return true; }
    // Nothing of the window can be seen (covered by windows, screen saver, locked, monitors
    // off): the aquarium can stop until unseenChanged(false).
    virtual bool IsUnseen() const { return false; }
    // The computer runs on battery.
    virtual bool OnBattery() const { return false; }
    // Follows IsDblClickShowHide.
    virtual void SetDoubleClickEnabled(bool) {}
    // The setting read at every press instead (no timer needed to follow it).
    virtual void SetDoubleClickEnabledQuery(std::function<bool()>) {}

    // X11: the buffer shared with the X server through which the window's pixels can go
    // (see WindowPixels); nullptr when they go through the toolkit or the host.
    virtual x11::WindowPixels* Pixels() const { return nullptr; }
    // The window's pixels go through the host, not the toolkit (Wayland: the window is never
    // on screen itself; the host's surfaces show what the painter paints).
    virtual bool TakesRepaints() const { return false; }
    // Paints the window's rectangle (window coordinates) with the painter as it is set up.
    using Painter = std::function<void(QPainter& painter, const QRect& rect)>;
    virtual void SetPainter(Painter) {}
    // These rectangles of the window changed.
    virtual void Repaint(const std::vector<QRect>&) {}

signals:
    // A double click on the empty desktop: toggle the aquarium.
    void desktopDoubleClicked();
    // A compositor started or stopped; PaintsWallpaperItself() may have changed: repaint.
    void compositingChanged(bool compositing);
    void unseenChanged(bool unseen);
    void onBatteryChanged(bool onBattery);

protected:
    DesktopHost(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {}

    Mode mode_;
};

}  // namespace platform
