#include "app/FrmDeskBase.h"

#include <QShowEvent>

#include "app/AppConfig.h"

TFrmDeskBase::TFrmDeskBase(bool iconsShown) : FIconsShown(iconsShown) {
    InitVars();
    // The window manager needs the window's type and states before its first map.
    FDesktop = new TDesktopHost(
        this, iconsShown ? TDesktopHost::Mode::IconsShown : TDesktopHost::Mode::IconsCovered, this);
    HostWindowHandle = winId();
    // Clicks reach the program only over the fish; elsewhere they fall through to the desktop.
    OnInputRegionChanged = [this](const QRegion& region) {
        if (FIconsShown) FDesktop->SetFishRegion(CoarseRegion(region));
    };
}

TFrmDeskBase::~TFrmDeskBase() = default;

QRegion TFrmDeskBase::CoarseRegion(const QRegion& region) {
    // The fish's rectangles grown to a 32-pixel grid: a fish moving a few pixels a step then
    // changes the window's shape only every few steps, sparing the X server and the
    // compositor a shape update (and a repaint of the whole window) at every step.
    constexpr int grid = 32;
    QRegion coarse;
    for (const QRect& r : region) {
        const int left = (r.left() / grid) * grid - (r.left() < 0 ? grid : 0);
        const int top = (r.top() / grid) * grid - (r.top() < 0 ? grid : 0);
        const int right = ((r.right() + grid) / grid) * grid;
        const int bottom = ((r.bottom() + grid) / grid) * grid;
        coarse += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    return coarse;
}

void TFrmDeskBase::InitVars() {
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(0, 0, 1, 1);
}

void TFrmDeskBase::setVisible(bool visible) {
    // Full screen from the size read at start-up, given before the window manager sees it
    // mapped (it may need a pixel more, see WindowGeometry).
    const QRect full = FDesktop->WindowGeometry(QSize(ScreenWidth, ScreenHeight));
    if (visible) setGeometry(full);
    TControlHost::setVisible(visible);
    // Qt applies the geometry of a window shown for the first time only once it is mapped.
    if (visible && geometry() != full) setGeometry(full);
}

void TFrmDeskBase::InitWindow() {
    HostWindowHandle = winId();
    if (FIconsShown) FDesktop->SetFishRegion(InputRegion());
    FDesktop->Placed();
}

void TFrmDeskBase::showEvent(QShowEvent* event) {
    TControlHost::showEvent(event);
    if (event->spontaneous()) return;
    InitWindow();
    FormShow();
}
