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
    OnInputRectsChanged = [this](const std::vector<QRect>& fish) {
        if (FIconsShown && FClickArea.Update(fish)) FDesktop->SetFishRegion(FClickArea.Region());
    };
}

TFrmDeskBase::~TFrmDeskBase() = default;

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
    if (FIconsShown) {
        FClickArea.Update(InputRects());
        FDesktop->SetFishRegion(FClickArea.Region());
    }
    FDesktop->Placed();
}

void TFrmDeskBase::showEvent(QShowEvent* event) {
    TControlHost::showEvent(event);
    if (event->spontaneous()) return;
    InitWindow();
    FormShow();
}
