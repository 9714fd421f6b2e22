#include "themes/Catalogues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/AppConfig.h"
#include "support/Paths.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFolder.h"

namespace {

// One start-up scan; shared by its thread and the program. Asked to stop, it ends at the next
// folder and leaves the catalogues as they were.
struct StartupScan {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

// Everything a scan touches outlives the program's static objects: a start-up scan given up
// at exit (stuck in a slow file) may still be running while they are destroyed.
struct CatalogueState {
    std::mutex widgetScan;  // held for a whole scan: scans take turns
    std::mutex themeScan;
    std::mutex data;  // guards the two lists and the probe
    QList<TWidgetInfo> widgets;
    QList<TFWKThemeInfo> themes;
    std::function<void()> probe;
    std::mutex startup;  // guards startupScan
    std::shared_ptr<StartupScan> startupScan;
};

CatalogueState& State() {
    static CatalogueState* const state = new CatalogueState;  // never freed, see above
    return *state;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

template <typename T>
int CompareNewestFirst(const T& left, const T& right) {
    if (right.dt > left.dt) return 1;
    if (right.dt < left.dt) return -1;
    return 0;
}

void Probe() {
    std::function<void()> probe;
    {
        std::lock_guard lock(State().data);
        probe = State().probe;
    }
    if (probe) probe();
}

double ModifiedDays(const QString& path) {
    return DateTimeToDays(QFileInfo(path).lastModified());
}

// Only folders whose names the program can use: a name the dialogs could list but not
// switch to nor delete ("a:b") is not offered.
QStringList ListedFolders(const QString& dir, const char* requiredFile) {
    QStringList folders;
    if (!dir.isEmpty()) ListSubFolders(dir, folders, QLatin1String(requiredFile), true);
    folders.removeIf([](const QString& path) {
        const QString bare = ExcludeTrailingPathDelimiter(path);
        return !IsSafeFolderName(bare.mid(bare.lastIndexOf(PathDelim) + 1));
    });
    return folders;
}

}  // namespace

int TWidgetComparer::Compare(const TWidgetInfo& Left, const TWidgetInfo& Right) {
    return CompareNewestFirst(Left, Right);
}

int TThemeComparer::Compare(const TFWKThemeInfo& Left, const TFWKThemeInfo& Right) {
    return CompareNewestFirst(Left, Right);
}

namespace {

// Nothing when `stop` was set before the last folder was read.
std::optional<QList<TWidgetInfo>> ScanWidgets(const QString& widgetsDir,
                                              const std::atomic<bool>* stop) {
    QList<TWidgetInfo> list;
    for (const QString& path : ListedFolders(widgetsDir, FishSkinFile)) {
        Probe();
        if (Stopped(stop)) return std::nullopt;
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
    if (Stopped(stop)) return std::nullopt;
    return list;
}

std::optional<QList<TFWKThemeInfo>> ScanThemes(const QString& themesDir,
                                               const std::atomic<bool>* stop) {
    QList<TFWKThemeInfo> list;
    for (const QString& path : ListedFolders(themesDir, ThemeDocumentFile)) {
        Probe();
        if (Stopped(stop)) return std::nullopt;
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
    if (Stopped(stop)) return std::nullopt;
    return list;
}

void LoadWidgetsFrom(const QString& widgetsDir, const std::atomic<bool>* stop) {
    CatalogueState& state = State();
    std::lock_guard scan(state.widgetScan);
    std::optional<QList<TWidgetInfo>> fresh = ScanWidgets(widgetsDir, stop);
    if (!fresh) return;
    std::lock_guard lock(state.data);
    state.widgets.swap(*fresh);
}

void LoadThemesFrom(const QString& themesDir, const std::atomic<bool>* stop) {
    CatalogueState& state = State();
    std::lock_guard scan(state.themeScan);
    std::optional<QList<TFWKThemeInfo>> fresh = ScanThemes(themesDir, stop);
    if (!fresh) return;
    std::lock_guard lock(state.data);
    state.themes.swap(*fresh);
}

std::shared_ptr<StartupScan> CurrentStartupScan() {
    std::lock_guard lock(State().startup);
    return State().startupScan;
}

}  // namespace

QList<TWidgetInfo> ScanWidgetFolders(const QString& widgetsDir) {
    return *ScanWidgets(widgetsDir, nullptr);
}

QList<TFWKThemeInfo> ScanThemeFolders(const QString& themesDir) {
    return *ScanThemes(themesDir, nullptr);
}

void LoadWidgetList() {
    LoadWidgetsFrom(WidgetsDir, nullptr);
}

void LoadThemeList() {
    LoadThemesFrom(ThemesDir, nullptr);
}

QList<TWidgetInfo> WidgetCatalogueSnapshot() {
    std::lock_guard lock(State().data);
    return State().widgets;  // shares the data; the counts are atomic
}

QList<TFWKThemeInfo> ThemeCatalogueSnapshot() {
    std::lock_guard lock(State().data);
    return State().themes;
}

void ClearCatalogues() {
    std::lock_guard lock(State().data);
    State().widgets.clear();
    State().themes.clear();
}

void StartCatalogueScan() {
    std::lock_guard lock(State().startup);
    std::shared_ptr<StartupScan>& current = State().startupScan;
    if (current && !current->stop) {
        std::lock_guard running(current->lock);
        if (!current->done) return;  // one is running already
    }
    auto scan = std::make_shared<StartupScan>();
    current = scan;
    // The folders are copied: the thread reads no global the program's end destroys.
    // Detached, not joined: the program ends without waiting for a scan it gave up.
    std::thread([scan, widgetsDir = WidgetsDir, themesDir = ThemesDir] {
        LoadWidgetsFrom(widgetsDir, &scan->stop);
        LoadThemesFrom(themesDir, &scan->stop);
        std::lock_guard ended(scan->lock);
        scan->done = true;
        scan->ended.notify_all();
    }).detach();
}

void WaitForCatalogueScan() {
    const std::shared_ptr<StartupScan> scan = CurrentStartupScan();
    if (!scan) return;
    std::unique_lock lock(scan->lock);
    scan->ended.wait(lock, [&] { return scan->done; });
}

bool StopCatalogueScan(std::chrono::milliseconds grace) {
    const std::shared_ptr<StartupScan> scan = CurrentStartupScan();
    if (!scan) return true;
    scan->stop = true;
    std::unique_lock lock(scan->lock);
    return scan->ended.wait_for(lock, grace, [&] { return scan->done; });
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
    std::lock_guard lock(State().data);
    State().probe = std::move(probe);
}
