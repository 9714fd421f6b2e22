#include "app/FrmDeskBase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "app/AppConfig.h"

TFrmDeskBase::TFrmDeskBase(bool iconsShown) : FIconsShown(iconsShown) {
    InitVars();
    // The window manager needs the window's type and states before its first map.
    FDesktop = TDesktopHost::Create(
        this, iconsShown ? TDesktopHost::Mode::IconsShown : TDesktopHost::Mode::IconsCovered, this);
    HostWindowHandle = winId();
    UseDirectOutput();
    // Clicks reach the program only over the fish; elsewhere they fall through to the desktop.
    OnInputRectsChanged = [this](const std::vector<QRect>& fish) {
        if (FIconsShown && FClickArea.Update(fish, rect()))
            FDesktop->SetFishRegion(FClickArea.Region());
    };
    WatchMonitors();
}

TFrmDeskBase::~TFrmDeskBase() = default;

#ifdef _WIN32
void TFrmDeskBase::UseDirectOutput() {}  // painted through the toolkit's backing store
#else
void TFrmDeskBase::UseDirectOutput() {
    if (FDesktop->TakesRepaints()) {
        FDesktop->SetPainter(
            [this](QPainter& painter, const QRect& rect) { PaintInto(painter, rect); });
        SetRepaintSink([this](const std::vector<QRect>& rects) { FDesktop->Repaint(rects); });
        return;
    }
    platform::x11::WindowPixels* pixels = FDesktop->Pixels();
    if (!pixels) return;
    SetDirectOutput(
        {QImage(reinterpret_cast<uchar*>(pixels->Memory()), pixels->Width(), pixels->Rows(),
                pixels->Width() * 4, QImage::Format_ARGB32_Premultiplied),
         [pixels](int half) { pixels->Claim(half); },
         [pixels](const QRect& source, const QPoint& target) {
             pixels->Put(source.x(), source.y(), source.width(), source.height(), target.x(),
                         target.y());
         },
         [pixels](int half) { pixels->Release(half); }});
}
#endif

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
        FClickArea.Update(InputRects(), rect());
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

void TFrmDeskBase::WatchMonitors() {
    // Several signals come for one change (each monitor's geometry, the one added or
    // removed): the window follows once, after them.
    const auto follow = [this] {
        if (FFollowPending) return;
        FFollowPending = true;
        QTimer::singleShot(0, this, [this] {
            FFollowPending = false;
            FollowMonitors();
        });
    };
    const auto watch = [this, follow](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, follow);
        connect(screen, &QScreen::availableGeometryChanged, this, follow);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, follow](QScreen* screen) {
        watch(screen);
        follow();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
}

void TFrmDeskBase::FollowMonitors() {
    ReadScreenSize();
    if (isVisible()) {
        const QRect full = FDesktop->WindowGeometry(QSize(ScreenWidth, ScreenHeight));
        if (geometry() != full) setGeometry(full);
        if (FIconsShown && FClickArea.Update(InputRects(), rect()))
            FDesktop->SetFishRegion(FClickArea.Region());
        FDesktop->Placed();  // the window manager may have restacked the resized window
    }
    MonitorsChanged();
}

std::vector<QRect> TFrmDeskBase::MonitorRects() {
    std::vector<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return monitors;
    const QPoint origin = primary->virtualGeometry().topLeft();
    for (const QScreen* screen : primary->virtualSiblings())
        monitors.push_back(screen->geometry().translated(-origin));
    return monitors;
}
