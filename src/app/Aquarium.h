// The fish on the desktop and the current theme: the main window's operations on them.
// The main window (the full-screen host of the aquarium) owns one TAquarium and forwards
// to it; the dialogs and the fish's own menus call it through `Aquarium`.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "support/SharedTypes.h"

class TControlHost;
class TZubitBase;

// The open fish in creation order, which is also document order and drawing order.
// The list owns them: whoever removes an entry deletes the fish.
extern QList<TZubitBase*> RunningWidgets;

extern QString CurThemeFile;        // CurThemeDir + "theme.fwkt", set by loadTheme
extern TFWKThemeInfo CurThemeInfo;  // "info" of the current theme's document

class TAquarium : public QObject {
public:
    // Fish are created as children of `host` (the full-screen aquarium window).
    explicit TAquarium(TControlHost* host);
    ~TAquarium() override;  // frees every fish (no save)

    TControlHost* Host() const { return FHost; }

    // ---- fish --------------------------------------------------------------------------
    TZubitBase* loadWidget(const TWidgetInfo& aWi);
    TZubitBase* AddWidget(const TWidgetInfo& aWi);
    TZubitBase* AddWidget(const QString& aFolder);
    void CloseWidget(TZubitBase* aWb);
    void CloseWidget(QObject* aObj);
    void CloseWidget(const QString& aFolderName);
    // Hides the fish at once and closes it at least 100 ms later, after the menu click that
    // asked for it has returned; skipped when the fish is gone by then.
    void CloseWidgetThread(TZubitBase* aWb);
    static constexpr int CloseDelayMs = 100;

    // ---- theme -------------------------------------------------------------------------
    void loadTheme(const QString& AThemeName, bool aIsNeedLoadWall);
    void SaveTheme();
    void closeTheme();

    // ---- hooks the main window sets ------------------------------------------------------
    // Shows CurThemeDir + "wall.jpg" (or the given path) as the wallpaper.
    std::function<void(const QString& path)> OnLoadWallpaper;
    // A fish was added through AddWidget (the fish manager refreshes its rows).
    std::function<void()> OnWidgetAdded;

private:
    // Step 7 of loadTheme: the document's description and fish; a document that does not
    // parse leaves no fish and an empty description.
    void LoadThemeFish();

    TControlHost* FHost;
};

// The one aquarium of the process (set by its constructor, cleared by its destructor).
extern TAquarium* Aquarium;

// Starts decoding the pictures of the fish in the theme `themeName` on worker threads and
// returns at once, so that they are ready sooner when the theme loads (the start calls it
// before it makes its window). Does nothing for a theme without a document.
void StartDecodingThemePictures(const QString& themeName);
