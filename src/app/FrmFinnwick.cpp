#include "app/FrmFinnwick.h"

#include <QCloseEvent>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "app/AppConfig.h"
#include "controls/ImageGeometry.h"
#include "controls/StripCache.h"
#include "controls/XSimpleImage.h"
#include "controls/XTimer.h"
#include "dialogs/Dialogs.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "themes/Catalogues.h"
#include "widgets/ScreenMetrics.h"
#include "widgets/ZubitBase.h"
#include "widgets/ZubitSwim.h"

TfrmFinnwick* frmFinnwick = nullptr;

namespace {

QString T(const char* text) {
    return TranslateText(QString::fromUtf8(text));
}

}  // namespace

// The user guide installed with the program: the default of both web addresses.
QString UserGuideUrl() {
    const QString beside = AppDir + QStringLiteral("doc/index.html");
    const QString installed = QDir::cleanPath(AppDir + QStringLiteral(FINNWICK_DATA_RELATIVE) +
                                              QStringLiteral("/doc/index.html"));
    return QUrl::fromLocalFile(QFileInfo::exists(beside) ? beside : installed).toString();
}

namespace {

// An address from the settings, opened with whatever handles it: only a web page or the
// user guide, never a local file, a program or another scheme's handler.
QString WebAddressSetting(const char* key) {
    const QString guide = UserGuideUrl();
    const QString value = ReadSettingStr(QStringLiteral("Root"), QString::fromLatin1(key), guide);
    if (value == guide) return guide;
    const QUrl url(value, QUrl::StrictMode);
    const bool web =
        url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return web ? value : guide;
}

}  // namespace

QString DownloadPageUrl() {
    return WebAddressSetting("DownloadPage");
}

QString HomePageUrl() {
    return WebAddressSetting("HomePage");
}

TfrmFinnwick::TfrmFinnwick()
    : TFrmDeskBase(IsDisplayDesktopIcons && !platform::SessionNeedsIconsCovered()),
      FWallpaperWorker(
          [this](const std::string& file) {
              // On the worker's thread; the answer goes back to the window's.
              const bool shown = platform::SetSystemWallpaper(file, 10);
              QMetaObject::invokeMethod(
                  this,
                  [this, shown] {
                      FWallpaperRefused = !shown;
                      UpdateWallpaperUnderFish();
                  },
                  Qt::QueuedConnection);
          },
          /*held=*/true) {
    frmFinnwick = this;
    setWindowTitle(QString::fromLatin1(AppName));
    FAquarium = std::make_unique<TAquarium>(this);
    FAquarium->OnLoadWallpaper = [this](const QString& path) { loadWallpaper(path); };
    FAquarium->OnWidgetAdded = [] { UpdateWidgetMgrList(); };

    // The wallpaper picture: painted by the window itself when the icons are covered (or
    // when no compositor can show the desktop's own wallpaper through the window).
    imgwp = new TXSimpleImage();
    imgwp->SetAlign(TAlignLayout::Client);
    imgwp->SetVisible(false);
    imgwp->SetWrapMode(TImageWrapMode::Stretch);
    imgwp->SetPrescaled(true);  // repainted piece by piece under every moving fish
    imgwp->SetIsAllowDrag(false);
    imgwp->SetHitTest(!IconsShown());
    imgwp->OnDblClick = [this](TVisualControl*) {
        if (IsDblClickShowHide) HideDesk();
    };
    imgwp->OnMouseUp = [this](TVisualControl*, Qt::MouseButton button, float, float) {
        if (button == Qt::RightButton) pm->popup(TControlHost::PointerPos());
    };
    AddControl(imgwp);
    SendToBack(imgwp);
    UpdateWallpaperMonitors();

    InitVars();
    InitMenus();
    refreshLang();
    // The first run registers the package types and shows the options once.
    if (DoOnFirstRun()) OptionOnClick();
    loadWallpaper(CurThemeDir + QStringLiteral("wall.jpg"));
}

TfrmFinnwick::~TfrmFinnwick() {
    isClosing = true;
    tmh.stop();
    if (!FThemeSavedForReload) FAquarium->SaveTheme();
    FAquarium->closeTheme();
    for (QPointer<QWidget>* dialog : {&frmAddFish, &frmWidgetMgr, &frmOptions, &frmThemes}) {
        if (*dialog) {
            (*dialog)->hide();
            delete dialog->data();
        }
        *dialog = nullptr;
    }
    delete tray;
    tray = nullptr;
    delete pm;
    pm = nullptr;
    // A scan stuck in a slow file must not keep the program from ending.
    StopCatalogueScan(std::chrono::milliseconds(250));
    frmFinnwick = nullptr;
}

void TfrmFinnwick::InitVars() {
    IsFirstShow = true;
    isClosing = false;
    tray = new QSystemTrayIcon();
    const QString icon = ResDir + QStringLiteral("Images/tray.ico");
    tray->setIcon(
        QIcon(QFileInfo::exists(icon) ? icon : ResDir + QStringLiteral("Images/tray.png")));
    tray->setToolTip(T("Loading") + QLatin1Char(' ') + T("Finnwick") + QStringLiteral("..."));
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) miVisibleClick();
    });
    // Shown once the first fish are (see LoadFirstTheme): it takes the tray host a few round
    // trips.
    CurThemeDir = ThemesDir + ThemeName + PathDelim;
#ifdef _WIN32
    tmh.setInterval(50);
    FDesktop->SetClosingQuery([this] { return isClosing; });
#else
    // Here the desktop double click is seen from events and the setting is read at each
    // press: the check only trims the heap, which can wait; it does not run while hidden.
    tmh.setInterval(5000);
    FDesktop->SetDoubleClickEnabledQuery([] { return IsDblClickShowHide; });
#endif
    connect(&tmh, &QTimer::timeout, this, &TfrmFinnwick::tmhOnTimer);

    // A compositor coming or going changes whether the window paints the wallpaper itself.
    connect(FDesktop, &TDesktopHost::compositingChanged, this,
            [this] { UpdateWallpaperUnderFish(); });
    FDesktop->SetDoubleClickEnabled(IsDblClickShowHide);
    connect(FDesktop, &TDesktopHost::desktopDoubleClicked, this, [this] {
        if (!isClosing) miVisibleClick();
    });
    connect(FDesktop, &TDesktopHost::unseenChanged, this, [this] { UpdateClockPause(); });
    connect(FDesktop, &TDesktopHost::onBatteryChanged, this, [this] { UpdateAnimationPace(); });
    UpdateAnimationPace();
}

QAction* TfrmFinnwick::AddMenuItem(QMenu* menu, const QString& caption,
                                   void (TfrmFinnwick::*handler)()) {
    if (!menu) return nullptr;
    if (caption == QLatin1String("-")) return menu->addSeparator();
    QAction* item = menu->addAction(caption);
    if (handler) connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return item;
}

void TfrmFinnwick::InitMenus() {
    pm = new QMenu();
    connect(pm, &QMenu::aboutToShow, this, &TfrmFinnwick::OnMenuPopup);
    AddMenuItem(pm, T("Themes"), &TfrmFinnwick::miThemesClick);
    AddMenuItem(pm, T("Download More Themes/Fishes"), &TfrmFinnwick::miDownMoreClick);
    AddMenuItem(pm, QStringLiteral("-"), nullptr);
    AddMenuItem(pm, T("Add Fish"), &TfrmFinnwick::AddWdgOnClick);
    AddMenuItem(pm, T("Manage Fishes"), &TfrmFinnwick::WdgMgrOnClick);
    AddMenuItem(pm, QStringLiteral("-"), nullptr);
    AddMenuItem(pm, T("Options"), &TfrmFinnwick::OptionOnClick);
    miVisible = AddMenuItem(pm, T("Hide") + QLatin1Char(' ') + T("Finnwick"),
                            &TfrmFinnwick::miVisibleClick);
    AddMenuItem(pm, T("Reload"), &TfrmFinnwick::ReloadOnClick);
    AddMenuItem(pm, T(platform::QuitMenuText()), &TfrmFinnwick::ExitOnClick);
    tray->setContextMenu(pm);
}

void TfrmFinnwick::refreshLang() {
    setWindowTitle(T("Finnwick"));
    QApplication::setApplicationDisplayName(T("Finnwick"));
}

void TfrmFinnwick::OnMenuPopup() {
    miVisible->setText((isVisible() ? T("Hide") : T("Show")) + QLatin1Char(' ') + T("Finnwick"));
}

void TfrmFinnwick::FormShow() {
    if (!IsFirstShow) {
        tmh.start();
        return;
    }
    IsFirstShow = false;
    // The window is mapped once this returns: the window manager and the compositor take it
    // on while the fish are made.
    QTimer::singleShot(0, this, &TfrmFinnwick::LoadFirstTheme);
}

void TfrmFinnwick::LoadFirstTheme() {
    FAquarium->loadTheme(ThemeName, false);
    // After the first fish's repaint (queued before): the tray icon and a new wallpaper make
    // other programs redraw (the tray host, the whole desktop), which would delay the fish.
    QTimer::singleShot(0, this, [this] {
        tray->show();
        FWallpaperWorker.Resume();
    });
    DoCmd(PendingCmd);
    // The catalogues of installed fish and themes are built without delaying the desktop.
    StartCatalogueScan();
    tray->setToolTip(T("Finnwick") + QLatin1Char(' ') + GetFileVersionText(ExecutablePath()));
    tmh.start();
}

void TfrmFinnwick::DoCmd(const TCmdData& command) {
    const QString cmd = command.cmd.trimmed();
    if (cmd.isEmpty()) return;
    if (cmd.compare(QLatin1String("openwidgetfolder"), Qt::CaseInsensitive) == 0)
        FAquarium->AddWidget(command.param);
    else if (cmd.compare(QLatin1String("openthemefolder"), Qt::CaseInsensitive) == 0)
        FAquarium->loadTheme(command.param, true);
}

void TfrmFinnwick::HideDesk() {
    hide();
    UpdateClockPause();
}

void TfrmFinnwick::ShowDesk() {
    show();
    UpdateClockPause();
}

void TfrmFinnwick::UpdateClockPause() {
    if (isClosing) return;
    const bool stopped = !isVisible() || FDesktop->IsUnseen();
    if (AniThread) AniThread->SetIsPause(stopped);
#ifndef _WIN32
    // Nothing runs while stopped: one trim now instead of the periodic check.
    if (stopped && tmh.isActive()) {
        tmh.stop();
        tmhOnTimer();
    } else if (!stopped && !IsFirstShow) {
        tmh.start();
    }
#endif
}

void TfrmFinnwick::UpdateAnimationPace() {
    // One frame per swim step, 20 a second: every fish moves once in each frame and by as much
    // (at 25 frames a second one frame in five left each fish where it was), and a compositor
    // that copies the whole screen for each frame (picom's xrender backend) does so a fifth
    // less often.
    constexpr int kFramePeriodMs = TZubitSwim::SwimInterval;
    const bool slower = IsSlowerOnBattery && FDesktop->OnBattery();
    if (AniThread) AniThread->SetFramePeriodMs(slower ? 2 * kFramePeriodMs : kFramePeriodMs);
}

void TfrmFinnwick::miVisibleClick() {
    if (isVisible())
        HideDesk();
    else
        ShowDesk();
}

void TfrmFinnwick::miThemesClick() {
    ShowThemesDialog();
}
void TfrmFinnwick::AddWdgOnClick() {
    ShowAddFishDialog();
}
void TfrmFinnwick::WdgMgrOnClick() {
    ShowWidgetMgrDialog();
}
void TfrmFinnwick::OptionOnClick() {
    ShowOptionsDialog();
}

void TfrmFinnwick::miDownMoreClick() {
    platform::OpenUrl(DownloadPageUrl().toStdString());
}

void TfrmFinnwick::ReloadOnClick() {
    // The new process reads the theme at its first show: the fish's places are written
    // before it starts, and not again while it may be reading them.
    FAquarium->SaveTheme();
    FThemeSavedForReload = true;
    platform::StartProcess(platform::ExecutablePath(), {"reload"});
    ExitOnClick();
}

void TfrmFinnwick::closeEvent(QCloseEvent* event) {
    // Exit's own quit closes every window too: then the close is the program's ending.
    if (isClosing) {
        event->accept();
        return;
    }
    event->ignore();
    DoExitApp();
}

void TfrmFinnwick::DoExitApp() {
    isClosing = true;
    tmh.stop();
    QApplication::quit();
}

namespace {
// The wallpaper is read only while its window-sized copy is made: the decoded picture (15 MiB
// for a 2560x1440 one) is not kept beside the copy.
std::function<QImage()> PictureReader(const QString& path) {
    return [path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        return reader.read();
    };
}
}  // namespace

void TfrmFinnwick::loadWallpaper(const QString& path) {
    const QString wall = path.isEmpty() ? CurThemeDir + QStringLiteral("wall.jpg") : path;
    if (IconsShown()) {
        // The picture becomes the desktop's wallpaper and the window stays transparent;
        // without a compositor transparency would show black, so the window then paints
        // the same picture, laid out as the desktop does, under the fish.
        FWallpaper = wall;
        UpdateWallpaperUnderFish();
        FWallpaperWorker.Request(wall.toStdString());
    } else {
        if (QFileInfo::exists(wall)) {
            imgwp->SetWrapMode(static_cast<TImageWrapMode>(WallWrapMode));
            imgwp->SetPrescaledSource(PictureReader(wall));
        }
        imgwp->SetVisible(true);
    }
}

void TfrmFinnwick::UpdateWallpaperMonitors() {
    // Desktops lay the wallpaper out on each monitor by itself, never one copy over all.
    std::vector<QRectF> monitors;
    for (const QRect& monitor : MonitorRects()) monitors.emplace_back(monitor);
    imgwp->SetMonitors(std::move(monitors));
}

void TfrmFinnwick::MonitorsChanged() {
    UpdateWallpaperMonitors();
    const QRect area(0, 0, ScreenWidth, ScreenHeight);
    const std::vector<QRect> monitors = MonitorRects();
    for (TZubitBase* fish : RunningWidgets) {
        if (!fish) continue;
        const QRect place(fish->Left(), fish->Top(), qRound(fish->Width() * fish->Zoom()),
                          qRound(fish->Height() * fish->Zoom()));
        const QPoint inside = PlacedInView(place, area, monitors);
        if (inside == place.topLeft()) continue;
        fish->SetLeft(inside.x());
        fish->SetTop(inside.y());
    }
}

void TfrmFinnwick::UpdateWallpaperUnderFish() {
    // Where the desktop would not take the picture, it is painted as with the icons covered:
    // the fish never swim over another one.
    if ((FDesktop->PaintsWallpaperItself() || FWallpaperRefused) && QFileInfo::exists(FWallpaper)) {
        imgwp->SetWrapMode(TImageWrapMode::StretchFit);
        imgwp->SetPrescaledSource(PictureReader(FWallpaper));
        imgwp->SetVisible(true);
    } else {
        imgwp->SetPrescaledSource({});
        imgwp->SetVisible(false);
    }
}

QImage TfrmFinnwick::MakeSnap() {
    QImage snap(width(), height(), QImage::Format_ARGB32_Premultiplied);
    snap.fill(Qt::black);
    QPainter painter(&snap);
    // With the icons shown the window itself is transparent: the theme's wallpaper goes
    // under the fish, or a preview made from the snapshot would be black.
    if (IconsShown() && !imgwp->Visible()) {
        QImage wall(CurThemeDir + QStringLiteral("wall.jpg"));
        if (!wall.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // as the desktop shows it: on each monitor by itself
            std::vector<QRectF> monitors;
            for (const QRect& monitor : MonitorRects()) monitors.emplace_back(monitor);
            if (monitors.empty()) monitors.emplace_back(snap.rect());
            std::vector<TDrawPiece> pieces;
            MonitorWrapRects(TImageWrapMode::StretchFit, wall.width(), wall.height(), monitors,
                             pieces);
            for (const TDrawPiece& piece : pieces) painter.drawImage(piece.dst, wall, piece.src);
        }
    }
    PaintInto(painter, snap.rect());
    return snap;
}

void TfrmFinnwick::tmhOnTimer() {
    if (isClosing) return;
    FDesktop->SetDoubleClickEnabled(IsDblClickShowHide);
    // Strips of kinds no longer on screen (closed fish, a theme switched away) go.
    StripCache::Trim();
#ifndef _WIN32
    // (On Windows the desktop host's 50 ms check trims the working set itself.)
    if (!IsHighPerformanceMode) platform::TrimWorkingSet(IconsShown() ? 9432000 : 4432000);
#endif
}
