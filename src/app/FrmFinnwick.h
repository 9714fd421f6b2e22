// The main window: the full-screen aquarium itself, and the owner of everything the user
// controls the program with: the tray icon and its menu, the four dialogs, show/hide,
// reload and exit, and the command left by a package installed at start-up.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/Aquarium.h"
#include "app/FrmDeskBase.h"
#include "app/WallpaperWorker.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class TXSimpleImage;

class TfrmFinnwick : public TFrmDeskBase {
    Q_OBJECT
public:
    TfrmFinnwick();
    ~TfrmFinnwick() override;  // the exit sequence: theme saved, fish, dialogs and tray freed

    TAquarium& aquarium() { return *FAquarium; }

    // ---- the aquarium's operations, as the dialogs and fish menus know them ----------
    void loadTheme(const QString& AThemeName, bool aIsNeedLoadWall) {
        FAquarium->loadTheme(AThemeName, aIsNeedLoadWall);
    }
    void SaveTheme() { FAquarium->SaveTheme(); }
    void closeTheme() { FAquarium->closeTheme(); }
    TZubitBase* AddWidget(const TWidgetInfo& aWi) { return FAquarium->AddWidget(aWi); }
    TZubitBase* AddWidget(const QString& aFolder) { return FAquarium->AddWidget(aFolder); }
    void CloseWidget(TZubitBase* aWb) { FAquarium->CloseWidget(aWb); }
    void CloseWidget(const QString& aFolderName) { FAquarium->CloseWidget(aFolderName); }

    void HideDesk();
    void ShowDesk();
    // The frame pace: the default, or half of it on battery when IsSlowerOnBattery.
    void UpdateAnimationPace();
    // Shows a wallpaper in the current mode; empty = CurThemeDir + "wall.jpg".
    void loadWallpaper(const QString& path);
    // The window's content (wallpaper and fish) painted into a new picture.
    QImage MakeSnap();
    void DoCmd(const TCmdData& command);
    void DoExitApp();

    // Menu commands.
    void miThemesClick();
    void AddWdgOnClick();
    void WdgMgrOnClick();
    void OptionOnClick();
    void miVisibleClick();
    void miDownMoreClick();
    void ReloadOnClick();
    void ExitOnClick() { DoExitApp(); }

    QSystemTrayIcon* Tray() const { return tray; }
    QMenu* TrayMenu() const { return pm; }
    bool IsClosing() const { return isClosing; }

    // The dialogs, one per kind; each clears its reference when it is freed.
    QPointer<QWidget> frmThemes, frmAddFish, frmWidgetMgr, frmOptions;

protected:
    void FormShow() override;
    // Fish left outside a smaller desktop come back into view; the wallpaper is laid out
    // again on each monitor.
    void MonitorsChanged() override;
    // A close request from the window manager (or a pager, or a session tool) ends the
    // program as Exit does, theme saved; merely hiding the window would leave a process
    // running with nothing on screen but its tray icon.
    void closeEvent(QCloseEvent* event) override;

private:
    // The start's theme, once the window is being mapped.
    void LoadFirstTheme();
    void InitVars();
    void InitMenus();
    void refreshLang();
    void OnMenuPopup();
    void tmhOnTimer();
    void UpdateWallpaperUnderFish();
    // The clock stops while the window is hidden or nothing of it can be seen; the fish go on
    // where they were when it runs again.
    void UpdateClockPause();
    void UpdateWallpaperMonitors();
    QAction* AddMenuItem(QMenu* menu, const QString& caption, void (TfrmFinnwick::*handler)());

    std::unique_ptr<TAquarium> FAquarium;
    TXSimpleImage* imgwp = nullptr;
    bool isClosing = false;
    bool FThemeSavedForReload = false;  // Reload wrote the theme before starting the new process
    bool IsFirstShow = true;
    QSystemTrayIcon* tray = nullptr;
    QMenu* pm = nullptr;
    QAction* miVisible = nullptr;
    QTimer tmh;
    QString FWallpaper;              // the wallpaper last given to the desktop
    bool FWallpaperRefused = false;  // the desktop would not show it: painted here instead
    TWallpaperWorker FWallpaperWorker;
};

extern TfrmFinnwick* frmFinnwick;

// Addresses opened by "Download More Themes/Fishes" and the About tab: settings with a
// default of the user guide installed with the program.
QString DownloadPageUrl();
QString HomePageUrl();
QString UserGuideUrl();
