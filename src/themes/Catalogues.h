// The catalogues of installed fish (one entry per fish folder under WidgetsDir) and of
// installed themes (one entry per theme folder under ThemesDir), newest first.
//
// The start-up scan runs on a background thread while the dialogs rescan on the UI thread.
// A scan builds a new list and swaps it in under a lock, and scans of one catalogue take
// turns, so a reader never sees a half-built list; readers take a copy.
#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

#include "support/SharedTypes.h"

// Newest first by modification time: 1 when Right is newer than Left, -1 when older.
struct TWidgetComparer {
    static int Compare(const TWidgetInfo& Left, const TWidgetInfo& Right);
    bool operator()(const TWidgetInfo& a, const TWidgetInfo& b) const { return Compare(a, b) < 0; }
};

struct TThemeComparer {
    static int Compare(const TFWKThemeInfo& Left, const TFWKThemeInfo& Right);
    bool operator()(const TFWKThemeInfo& a, const TFWKThemeInfo& b) const {
        return Compare(a, b) < 0;
    }
};

// The entries of a folder, sorted: each subfolder holding "skin.ini" gives its name (the
// skin's, else the folder's), folder, x = y = -1, zoom 1.0 and the skin's modification time.
QList<TWidgetInfo> ScanWidgetFolders(const QString& widgetsDir);
// Each subfolder holding "theme.fwkt" gives its "info" with the real folder name, the folder
// name as name when that is blank, and the document's modification time. A document that
// does not parse gives an entry with only the folder name (as name and folder) and the time.
QList<TFWKThemeInfo> ScanThemeFolders(const QString& themesDir);

// Rescan WidgetsDir / ThemesDir into the catalogues.
void LoadWidgetList();
void LoadThemeList();
// Copies of the catalogues as the last finished scan left them.
QList<TWidgetInfo> WidgetCatalogueSnapshot();
QList<TFWKThemeInfo> ThemeCatalogueSnapshot();
// Empties both catalogues (tests, program end).
void ClearCatalogues();

// The start-up scan: LoadWidgetList then LoadThemeList on a background thread.
void StartCatalogueScan();
// Waits until the start-up scan (if one was started) has finished.
void WaitForCatalogueScan();
// At program end: asks the start-up scan to stop at its next folder (a stopped scan leaves
// both catalogues as they were) and waits at most `grace` for it. False when it still runs;
// it is then left to itself, and nothing it uses is freed under it.
bool StopCatalogueScan(std::chrono::milliseconds grace);

// Deletes the theme folder ThemesDir + folder with everything in it, then rescans the
// themes. Only a plain folder name directly under ThemesDir is accepted; a folder that is a
// link loses the link, never what it points to. Nothing happens when the folder is missing.
void DeleteTheme(const QString& folder);

// Called once per listed folder while a scan runs (tests watch scans overlap with it).
void SetCatalogueScanProbe(std::function<void()> probe);
