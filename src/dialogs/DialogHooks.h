// What the dialogs do outside themselves, gathered in one place: the main window's fish and
// theme operations, the catalogues, the packages, the shell and the questions they ask.
// Each hook defaults to the program's real operation; tests replace single hooks to watch
// or answer them, and ResetDialogHooks() puts the defaults back.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

#include "support/SharedTypes.h"

class QWidget;
class TZubitBase;

struct TDialogHooks {
    // ---- the main window (its aquarium when there is no main window) ------------------
    std::function<void(const QString& themeName, bool withWallpaper)> LoadTheme;
    std::function<void()> SaveTheme;
    std::function<void()> CloseTheme;
    std::function<void(const TWidgetInfo& wi)> AddWidget;
    std::function<void(const QString& folder)> AddWidgetFolder;
    std::function<void(TZubitBase* fish)> CloseWidget;
    std::function<void(const QString& folder)> CloseWidgetFolder;
    // The main window painted into a picture (wallpaper and fish); null when unavailable.
    std::function<QImage()> MakeSnap;
    std::function<void()> Reload;
    // The fish swimming now, in list order, and the description of one of them.
    std::function<QList<TZubitBase*>()> RunningFish;
    std::function<TWidgetInfo(const TZubitBase* fish)> FishInfo;

    // ---- catalogues: rescan, then a consistent copy -----------------------------------
    std::function<QList<TWidgetInfo>()> ScanWidgets;
    std::function<QList<TFWKThemeInfo>()> ScanThemes;
    std::function<void(const QString& folder)> DeleteTheme;

    // ---- packages: the Import hooks return the installed file's path ("" or "false" when
    // nothing was installed) -------------------------------------------------------------
    std::function<void(const QString& folder)> PackWidget;
    std::function<void(const QString& theme)> PackTheme;
    std::function<QString(const QString& file)> ImportWidgetPackage;
    std::function<QString(const QString& file)> ImportThemePackage;

    // ---- shell, registration, questions -----------------------------------------------
    std::function<void(const QString& url)> OpenUrl;
    std::function<QString()> HomePageUrl;
    std::function<QString()> UserGuideUrl;
    std::function<QString()> DownloadPageUrl;
    std::function<void(bool enabled)> SetAutoRun;
    // IsSlowerOnBattery changed: the main window sets its frame pace again.
    std::function<void()> AnimationPaceChanged;
    // Yes/No confirmation over `parent`; true for Yes.
    std::function<bool(QWidget* parent, const QString& question, bool yesIsDefault)> Confirm;
};

TDialogHooks& DialogHooks();
void ResetDialogHooks();
