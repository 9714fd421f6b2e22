/*
 * Builds the table of default actions behind the dialogs and keeps the single copy that they all
 * share. The theme and fish operations go to the main window when it exists, otherwise to the
 * aquarium, and do nothing when neither does. The catalogue, package and shell entries wrap free
 * functions, turning out-parameters and load-then-read pairs into plain return values. Callers
 * reach an entry through the accessor at each use, so a replaced entry takes effect on the next
 * call.
 */
#include "dialogs/DialogHooks.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "app/FrmFinnwick.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "themes/Catalogues.h"
#include "themes/Packages.h"
#include "widgets/ZubitBase.h"

namespace {

// The lambdas capture nothing and read the globals when they run, not when the table is built. The
// table can therefore be made before the main window or the aquarium exists, and follows them as
// they come and go.
TDialogHooks MakeDefaults() {
    TDialogHooks h;
    // The main window forwards these to its aquarium; without one (tests) the aquarium of
    // the process is used directly.
    h.LoadTheme = [](const QString& name, bool withWall) {
        if (frmFinnwick)
            frmFinnwick->loadTheme(name, withWall);
        else if (Aquarium)
            Aquarium->loadTheme(name, withWall);
    };
    h.SaveTheme = [] {
        if (frmFinnwick)
            frmFinnwick->SaveTheme();
        else if (Aquarium)
            Aquarium->SaveTheme();
    };
    h.CloseTheme = [] {
        if (frmFinnwick)
            frmFinnwick->closeTheme();
        else if (Aquarium)
            Aquarium->closeTheme();
    };
    h.AddWidget = [](const TWidgetInfo& wi) {
        if (frmFinnwick)
            frmFinnwick->AddWidget(wi);
        else if (Aquarium)
            Aquarium->AddWidget(wi);
    };
    // The argument type picks the overload: a folder name here, a full description in the hook
    // above.
    h.AddWidgetFolder = [](const QString& folder) {
        if (frmFinnwick)
            frmFinnwick->AddWidget(folder);
        else if (Aquarium)
            Aquarium->AddWidget(folder);
    };
    h.CloseWidget = [](TZubitBase* fish) {
        if (frmFinnwick)
            frmFinnwick->CloseWidget(fish);
        else if (Aquarium)
            Aquarium->CloseWidget(fish);
    };
    h.CloseWidgetFolder = [](const QString& folder) {
        if (frmFinnwick)
            frmFinnwick->CloseWidget(folder);
        else if (Aquarium)
            Aquarium->CloseWidget(folder);
    };
    // Only the main window can supply this picture, so there is no fallback to the aquarium;
    // without a window the result is a null QImage.
    h.MakeSnap = [] { return frmFinnwick ? frmFinnwick->MakeSnap() : QImage(); };
    h.Reload = [] {
        if (frmFinnwick) frmFinnwick->ReloadOnClick();
    };
    h.RunningFish = [] { return RunningWidgets; };
    // A null fish yields a default-constructed description, so callers need no check of their own.
    h.FishInfo = [](const TZubitBase* fish) { return fish ? fish->wi : TWidgetInfo(); };

    // The load must come first, because the snapshot returns whatever the catalogue holds at that
    // moment.
    h.ScanWidgets = [] {
        LoadWidgetList();
        return WidgetCatalogueSnapshot();
    };
    h.ScanThemes = [] {
        LoadThemeList();
        return ThemeCatalogueSnapshot();
    };
    h.DeleteTheme = [](const QString& folder) { ::DeleteTheme(folder); };

    // The path filled in by the packing function is dropped, so the caller learns neither the
    // file's place nor whether one was written.
    h.PackWidget = [](const QString& folder) {
        QString path;
        ::PackWidget(folder, path);
    };
    h.PackTheme = [](const QString& theme) {
        QString path;
        ::PackTheme(theme, path);
    };
    // The result starts empty, so an import that leaves it untouched reports "" to the caller.
    h.ImportWidgetPackage = [](const QString& file) {
        QString result;
        ::ImportWidgetPackage(file, result);
        return result;
    };
    h.ImportThemePackage = [](const QString& file) {
        QString result;
        ::ImportThemePackage(file, result);
        return result;
    };

    h.OpenUrl = [](const QString& url) { platform::OpenUrl(url.toStdString()); };
    h.HomePageUrl = [] { return ::HomePageUrl(); };
    h.UserGuideUrl = [] { return ::UserGuideUrl(); };
    h.DownloadPageUrl = [] { return ::DownloadPageUrl(); };
    h.AnimationPaceChanged = [] {
        if (frmFinnwick) frmFinnwick->UpdateAnimationPace();
    };
    h.SetAutoRun = [](bool enabled) {
        platform::SetAutoRun(AppName, platform::ExecutablePath(), enabled);
    };
    // Blocks until the box is answered. Any answer but Yes counts as a refusal, and yesIsDefault
    // decides only which button the Enter key presses.
    h.Confirm = [](QWidget* parent, const QString& question, bool yesIsDefault) {
        const QString title = TranslateText(QGuiApplication::applicationDisplayName());
        return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                     yesIsDefault ? QMessageBox::Yes : QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return h;
}

}  // namespace

// The table is built on the first call. The reference is writable, which is how single hooks are
// replaced.
TDialogHooks& DialogHooks() {
    static TDialogHooks hooks = MakeDefaults();
    return hooks;
}

// Assigns into the existing table instead of making another, so references obtained earlier stay
// valid and see the defaults.
void ResetDialogHooks() {
    DialogHooks() = MakeDefaults();
}
