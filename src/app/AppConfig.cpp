#include "app/AppConfig.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "controls/ImageGeometry.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "widgets/FishFolder.h"

QString DataRoot, ResDir, ThemesDir, DataDir, CacheDir, WidgetsDir, PackagedDir, CurThemeDir;

bool IsFirstRun = true;
QString ThemeName = QStringLiteral("Default");
bool AutoRun = true;
bool IsDblClickShowHide = true;
bool IsHighPerformanceMode = false;
bool IsSlowerOnBattery = true;
bool IsDisplayDesktopIcons = true;
int WallWrapMode = 6;

int ScreenWidth = 0;
int ScreenHeight = 0;

TCmdData PendingCmd;

namespace {

// The program's own files: beside the executable (build tree, portable copy) or in the
// installed data folder.
QString ProgramDataFolder(const QString& name) {
    const QString beside = AppDir + name + PathDelim;
    if (DirectoryExists(beside)) return beside;
    const QString installed =
        QDir::cleanPath(AppDir + QStringLiteral(FINNWICK_DATA_RELATIVE) + QLatin1Char('/') + name);
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(installed));
}

}  // namespace

void ReadScreenSize() {
    if (!qGuiApp) return;
    // the whole desktop: every monitor (the X screen)
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        ScreenWidth = screen->virtualSize().width();
        ScreenHeight = screen->virtualSize().height();
    }
}

void EnsureDir(const QString& path) {
    // One level only; a path of three characters or fewer (a drive root) is never touched.
    if (path.trimmed().isEmpty() || path.size() <= 3 || DirectoryExists(path)) return;
    QDir().mkdir(path);
}

void InitDirs() {
    const QString portable = AppDir + QStringLiteral("AppData") + PathDelim;
    DataRoot = DirectoryExists(portable) ? portable
                                         : DocumentsDir + QStringLiteral("Finnwick") + PathDelim;
    ResDir = ProgramDataFolder(QStringLiteral("res"));
    LangDir = ProgramDataFolder(QStringLiteral("lang"));
    ThemesDir = DataRoot + QStringLiteral("Themes") + PathDelim;
    CacheDir = DataRoot + QStringLiteral("Cache") + PathDelim;
    DataDir = DataRoot + QStringLiteral("Data") + PathDelim;
    PackagedDir = DataRoot + QStringLiteral("Packaged") + PathDelim;
    // Each call makes one level, so the root comes first.
    EnsureDir(DataRoot);
    EnsureDir(ThemesDir);
    EnsureDir(DataDir);
    EnsureDir(CacheDir);
    WidgetsDir = DataRoot + QStringLiteral("Widgets") + PathDelim;
    EnsureDir(WidgetsDir);
}

QString ExecutablePath() {
    return QString::fromStdString(platform::ExecutablePath());
}

void ReadRootSettings() {
    const QString root = QStringLiteral("Root");
    IsFirstRun = ReadSettingBool(root, QStringLiteral("isFirstRun"), true);
    // Both names become part of a path: anything but one entry of its folder would reach
    // files elsewhere (a language file rewrites every message the user is asked).
    const QString defaultTheme = QStringLiteral("Default");
    ThemeName = ReadSettingStr(root, QStringLiteral("ThemeName"), defaultTheme);
    if (!IsSafeFolderName(ThemeName)) ThemeName = defaultTheme;
    CurThemeDir = ThemesDir + ThemeName + PathDelim;
    const QString systemLang = GetSystemLangCode();
    LangName = ReadSettingStr(root, QStringLiteral("LangName"), systemLang);
    if (!IsSafeFolderName(LangName)) LangName = systemLang;
    LangFile = LangDir + LangName + QStringLiteral(".txt");
    AutoRun = ReadSettingBool(root, QStringLiteral("AutoRun"), true);
    IsDblClickShowHide = ReadSettingBool(root, QStringLiteral("IsDblClickShowHide"), true);
    IsHighPerformanceMode = ReadSettingBool(root, QStringLiteral("IsHighPerformanceMode"), false);
    IsSlowerOnBattery = ReadSettingBool(root, QStringLiteral("IsSlowerOnBattery"), true);
    IsDisplayDesktopIcons = ReadSettingBool(root, QStringLiteral("IsDisplayDesktopIcons"), true);
    const int defaultWrap = static_cast<int>(TImageWrapMode::StretchFit);
    WallWrapMode = ReadSettingInt(root, QStringLiteral("WallWrapMode"), defaultWrap);
    // A number that names no wrap mode would lay out no wallpaper at all.
    if (WallWrapMode < static_cast<int>(TImageWrapMode::Original) ||
        WallWrapMode > static_cast<int>(TImageWrapMode::StretchFit))
        WallWrapMode = defaultWrap;
}

void InitConfig() {
    ReadScreenSize();
    InitDirs();
    SettingsFile = DataRoot + QStringLiteral("settings.ini");
    // What saves cut short by a crash left behind.
    RemoveAbandonedSaveFiles(SettingsFile);
    QStringList themes;
    ListSubFolders(ThemesDir, themes, QString(), true);
    for (const QString& theme : themes)
        for (const char* document : {"theme.fwkt", "preview.jpg"})
            RemoveAbandonedSaveFiles(theme + QLatin1String(document));
    ReadRootSettings();
    // Repaired or removed on every start.
    platform::SetAutoRun(AppName, platform::ExecutablePath(), AutoRun);
}

QString GetWidgetDir(const QString& folder) {
    return WidgetsDir + folder + PathDelim;
}

bool DoOnFirstRun() {
    if (!IsFirstRun) return false;
    IsFirstRun = false;
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("isFirstRun"), false);
    SaveSettings();
    const std::string exe = platform::ExecutablePath();
    platform::RegisterPackageType(
        ".fwwp", "Finnwick_Widget_Pkg", AppName, exe,
        (ResDir + QStringLiteral("Images/WidgetPackage.ico")).toStdString());
    platform::RegisterPackageType(
        ".fwtp", "Finnwick_Theme_Pkg", AppName, exe,
        (ResDir + QStringLiteral("Images/ThemePackage.ico")).toStdString());
    return true;
}
