/*
 * Joins the window to the desktop layer through the platform::win helpers. The constructor only
 * prepares the window and both timers; Placed installs the window procedure, positions the window
 * and starts the poll, whose ticks can end in desktopDoubleClicked.
 */
#include "app/DesktopHost_win.h"

#include <windows.h>

#include <QWidget>

#include "app/AppConfig.h"
#include "platform/windows/DesktopWindows.h"

TWinDesktopHost::TWinDesktopHost(QWidget* window, Mode mode, QObject* parent)
    : QObject(parent),
      FWindow(window),
      FMode(mode),
      FIconsShown(mode == Mode::IconsShown),
      FDetector([this] { FClickWindow.start(); }) {
    platform::win::FindDesktopIcons();
    FWindow->setWindowFlag(Qt::FramelessWindowHint, true);
    FWindow->setWindowFlag(Qt::Tool, true);  // no taskbar button
    if (FIconsShown) FWindow->setAttribute(Qt::WA_TranslucentBackground, true);
    // Creates the native window now, since translucency has to be set before it exists.
    FWindow->winId();
    FClickWindow.setSingleShot(true);
    FClickWindow.setInterval(int(platform::win::DoubleClickWindowMs));
    connect(&FClickWindow, &QTimer::timeout, this, [this] { FDetector.OnWindowTimer(); });
    FPoll.setInterval(int(platform::win::DesktopPollIntervalMs));
    connect(&FPoll, &QTimer::timeout, this, &TWinDesktopHost::PeriodicCheck);
}

void TWinDesktopHost::SetDoubleClickEnabled(bool enabled) {
    // The main window's timer repeats the same value every 50 ms; resetting each time would lose a
    // half-counted double click.
    if (enabled != FDoubleClickEnabled) FDetector.Reset();
    FDoubleClickEnabled = enabled;
}

void TWinDesktopHost::PeriodicCheck() {
    // With no closing query set, the program counts as still running.
    const platform::win::PeriodicCheckSettings settings{
        FIsClosing && FIsClosing(), FDoubleClickEnabled, IsHighPerformanceMode, FIconsShown};
    if (platform::win::RunPeriodicCheck(FDetector, settings)) emit desktopDoubleClicked();
}

void TWinDesktopHost::Placed() {
    const HWND hwnd = reinterpret_cast<HWND>(FWindow->winId());
    // Placed runs again on later shows and monitor changes; a failed install is retried then.
    if (!FProcInstalled) {
        // Keeps the window at the bottom, also when a click on a fish activates it.
        FProcInstalled = platform::win::InstallHostWindowProc(hwnd, FIconsShown);
    }
    platform::win::PlaceHostWindow(hwnd, FIconsShown);
    FPoll.start();
}
