// The main window's desktop needs on Windows, with the same interface as the X11 desktop
// host: the window placed below the desktop's icons (or inside the icon host when they are
// covered) and kept at the bottom by its window procedure, and the 50 ms poll that sees a
// double click on the empty desktop. Transparent pixels of a layered window let clicks
// through by themselves, so the fish region needs no shape here. Built on Windows only.
#pragma once

#include <QObject>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <functional>

#include "platform/windows/DesktopDoubleClick.h"

class QWidget;

class TWinDesktopHost : public QObject {
    Q_OBJECT
public:
    enum class Mode { IconsShown, IconsCovered };

    TWinDesktopHost(QWidget* window, Mode mode, QObject* parent = nullptr);
    static TWinDesktopHost* Create(QWidget* window, Mode mode, QObject* parent = nullptr) {
        return new TWinDesktopHost(window, mode, parent);
    }

    Mode GetMode() const { return FMode; }
    QRect WindowGeometry(const QSize& screen) const { return QRect(QPoint(0, 0), screen); }
    void Placed();
    void SetFishRegion(const QRegion&) {}
    bool PaintsWallpaperItself() const { return false; }
    bool IsCompositing() const { return true; }
    // Not watched here yet: always seen, never on battery.
    bool IsUnseen() const { return false; }
    bool OnBattery() const { return false; }
    // A change of the option forgets a double click counted half-way.
    void SetDoubleClickEnabled(bool enabled);
    // Asked at every check: once the program is ending the check does nothing.
    void SetClosingQuery(std::function<bool()> isClosing) { FIsClosing = std::move(isClosing); }
    // The periodic check also trims the working set (unless in high-performance mode).
    bool TrimsMemoryItself() const { return true; }

signals:
    void desktopDoubleClicked();
    void compositingChanged(bool compositing);
    void unseenChanged(bool unseen);
    void onBatteryChanged(bool onBattery);

private:
    void PeriodicCheck();

    QWidget* FWindow;
    Mode FMode;
    bool FIconsShown;
    bool FProcInstalled = false;
    bool FDoubleClickEnabled = true;
    std::function<bool()> FIsClosing;
    QTimer FPoll;         // the 50 ms check
    QTimer FClickWindow;  // the 400 ms from the first counted press
    platform::win::DesktopDoubleClick FDetector;
};
