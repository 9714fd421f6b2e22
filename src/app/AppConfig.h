// Process-wide values settled at start-up: the data folders, the settings' in-memory
// values, the current theme folder and the command left for the main window.
#pragma once

#include <QString>

#include "support/SharedTypes.h"

// Data folders; every value ends with PathDelim.
extern QString DataRoot;     // AppDir + "AppData/" when that exists, else Documents + "Finnwick/"
extern QString ResDir;       // the program's pictures ("res/")
extern QString ThemesDir;    // DataRoot + "Themes/"
extern QString DataDir;      // DataRoot + "Data/"
extern QString CacheDir;     // DataRoot + "Cache/"
extern QString WidgetsDir;   // DataRoot + "Widgets/"
extern QString PackagedDir;  // DataRoot + "Packaged/" (output of packing)
extern QString CurThemeDir;  // ThemesDir + ThemeName + "/"; replaced by every theme load
// LangDir, LangName and LangFile live with the language table; SettingsFile with the settings.

// Settings, section "Root" of "settings.ini".
extern bool IsFirstRun;             // "isFirstRun", default true
extern QString ThemeName;           // "ThemeName", default "Default"
extern bool AutoRun;                // "AutoRun", default true
extern bool IsDblClickShowHide;     // "IsDblClickShowHide", default true
extern bool IsHighPerformanceMode;  // "IsHighPerformanceMode", default false
// "IsSlowerOnBattery", default true: half the frame pace while the computer runs on battery.
extern bool IsSlowerOnBattery;
extern bool IsDisplayDesktopIcons;  // "IsDisplayDesktopIcons", default true
extern int WallWrapMode;            // "WallWrapMode", default 6 (StretchFit)

// Size of the whole desktop (every monitor), read at start-up and again whenever a monitor
// comes, goes or changes; the host window covers exactly this.
extern int ScreenWidth;
extern int ScreenHeight;

// Left by a package installed from the command line; run once after the first theme load.
extern TCmdData PendingCmd;

inline constexpr const char* AppName = "Finnwick";
inline constexpr const char* InstanceMutexName = "FinnwickMutexFlag";

void ReadScreenSize();
void InitDirs();
void InitConfig();
// Section "Root" of the settings into the values above (and CurThemeDir, LangName,
// LangFile). A name that is not one plain entry of its folder, or a wrap mode that names
// none, is taken as its default.
void ReadRootSettings();
void EnsureDir(const QString& path);
// WidgetsDir + folder + "/": the folder of an installed fish.
QString GetWidgetDir(const QString& folder);
// Full path of the running program file.
QString ExecutablePath();

// First run: records that it happened and registers the two package file types. Returns
// true when this was the first run (the caller then opens the Options dialog).
bool DoOnFirstRun();
