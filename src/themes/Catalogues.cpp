#include "themes/Catalogues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <future>
#include <mutex>

#include "app/AppConfig.h"
#include "support/Paths.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFolder.h"

namespace {

std::mutex gWidgetScan;  // held for a whole scan: scans take turns
std::mutex gThemeScan;
std::mutex gData;  // guards the two lists and the probe
QList<TWidgetInfo> gWidgetCatalogue;
QList<TFWKThemeInfo> gThemeCatalogue;
std::function<void()> gProbe;

std::mutex gStartupMutex;
std::shared_future<void> gStartupScan;

template <typename T>
int CompareNewestFirst(const T& left, const T& right) {
    if (right.dt > left.dt) return 1;
    if (right.dt < left.dt) return -1;
    return 0;
}

void Probe() {
    std::function<void()> probe;
    {
        std::lock_guard lock(gData);
        probe = gProbe;
    }
    if (probe) probe();
}

double ModifiedDays(const QString& path) {
    return DateTimeToDays(QFileInfo(path).lastModified());
}

QStringList ListedFolders(const QString& dir, const char* requiredFile) {
    QStringList folders;
    if (!dir.isEmpty()) ListSubFolders(dir, folders, QLatin1String(requiredFile), true);
    return folders;
}

}  // namespace

int TWidgetComparer::Compare(const TWidgetInfo& Left, const TWidgetInfo& Right) {
    return CompareNewestFirst(Left, Right);
}

int TThemeComparer::Compare(const TFWKThemeInfo& Left, const TFWKThemeInfo& Right) {
    return CompareNewestFirst(Left, Right);
}

QList<TWidgetInfo> ScanWidgetFolders(const QString& widgetsDir) {
    QList<TWidgetInfo> list;
    for (const QString& path : ListedFolders(widgetsDir, FishSkinFile)) {
        Probe();
        const QString skinFile = path + QLatin1String(FishSkinFile);
        if (!DirectoryExists(path) || !FileExists(skinFile)) continue;
        TWidgetInfo wi;
        wi.folder = ExtractFolderName(path);
        wi.name = ReadFishSkin(path, wi.folder).name;
        wi.x = -1;
        wi.y = -1;
        wi.zoom = 1.0f;
        wi.dt = ModifiedDays(skinFile);
        list.append(wi);
    }
    std::sort(list.begin(), list.end(), TWidgetComparer());
    return list;
}

QList<TFWKThemeInfo> ScanThemeFolders(const QString& themesDir) {
    QList<TFWKThemeInfo> list;
    for (const QString& path : ListedFolders(themesDir, ThemeDocumentFile)) {
        Probe();
        const QString docFile = path + QLatin1String(ThemeDocumentFile);
        if (!DirectoryExists(path) || !FileExists(docFile)) continue;
        TFWKThemeInfo info;
        if (const std::optional<TJsonDocument> doc = ReadJsonDocument(docFile)) {
            if (const auto it = doc->find("info"); it != doc->end()) info = ThemeInfoFromJson(*it);
        }
        info.folder = ExtractFolderName(path);
        if (info.name.trimmed().isEmpty()) info.name = info.folder;
        info.dt = ModifiedDays(docFile);
        list.append(info);
    }
    std::sort(list.begin(), list.end(), TThemeComparer());
    return list;
}

void LoadWidgetList() {
    std::lock_guard scan(gWidgetScan);
    QList<TWidgetInfo> fresh = ScanWidgetFolders(WidgetsDir);
    std::lock_guard lock(gData);
    gWidgetCatalogue.swap(fresh);
}

void LoadThemeList() {
    std::lock_guard scan(gThemeScan);
    QList<TFWKThemeInfo> fresh = ScanThemeFolders(ThemesDir);
    std::lock_guard lock(gData);
    gThemeCatalogue.swap(fresh);
}

QList<TWidgetInfo> WidgetCatalogueSnapshot() {
    std::lock_guard lock(gData);
    return gWidgetCatalogue;  // shares the data; the counts are atomic
}

QList<TFWKThemeInfo> ThemeCatalogueSnapshot() {
    std::lock_guard lock(gData);
    return gThemeCatalogue;
}

void ClearCatalogues() {
    std::lock_guard lock(gData);
    gWidgetCatalogue.clear();
    gThemeCatalogue.clear();
}

void StartCatalogueScan() {
    std::lock_guard lock(gStartupMutex);
    if (gStartupScan.valid() &&
        gStartupScan.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;  // one is running already
    gStartupScan = std::async(std::launch::async, [] {
                       LoadWidgetList();
                       LoadThemeList();
                   }).share();
}

void WaitForCatalogueScan() {
    std::shared_future<void> scan;
    {
        std::lock_guard lock(gStartupMutex);
        scan = gStartupScan;
    }
    if (scan.valid()) scan.wait();
}

void DeleteTheme(const QString& folder) {
    if (!IsSafeFolderName(folder) || ThemesDir.isEmpty()) return;
    const QString path = ThemesDir + folder;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!info.isDir()) return;  // a dangling link or one to a file is no theme
        QFile::remove(path);
    } else {
        if (!info.isDir()) return;
        QDir(path).removeRecursively();  // links inside are removed, never followed
    }
    LoadThemeList();
}

void SetCatalogueScanProbe(std::function<void()> probe) {
    std::lock_guard lock(gData);
    gProbe = std::move(probe);
}
