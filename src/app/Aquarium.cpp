#include "app/Aquarium.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/AppConfig.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XAnimateImage.h"
#include "controls/XTimer.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFolder.h"
#include "widgets/ZubitSwim.h"

QList<TZubitBase*> RunningWidgets;
QString CurThemeFile;
TFWKThemeInfo CurThemeInfo;
TAquarium* Aquarium = nullptr;

namespace {

// Pauses the shared clock for a scope and puts back whatever state it found, so that no
// fish moves against half-built state and a clock paused by a hidden aquarium stays paused.
class TClockPause {
public:
    TClockPause() : FWasPaused(AniThread ? AniThread->IsPause() : false) {
        if (AniThread) AniThread->SetIsPause(true);
    }
    ~TClockPause() {
        if (AniThread) AniThread->SetIsPause(FWasPaused);
    }
    TClockPause(const TClockPause&) = delete;
    TClockPause& operator=(const TClockPause&) = delete;

private:
    bool FWasPaused;
};

}  // namespace

TAquarium::TAquarium(TControlHost* host) : FHost(host) {
    Aquarium = this;
}

TAquarium::~TAquarium() {
    closeTheme();
    if (Aquarium == this) Aquarium = nullptr;
}

// ---- fish -----------------------------------------------------------------------------

TZubitBase* TAquarium::loadWidget(const TWidgetInfo& aWi) {
    const QString d = FindFishFolder(aWi.folder);
    if (d.isEmpty()) return nullptr;
    const TFishSkin skin = ReadFishSkin(d, aWi.folder);
    // A picture reference that leaves the fish folder makes the fish as good as missing.
    const std::optional<QString> src = ResolveInsideFolder(d, skin.src);
    if (!src) return nullptr;

    auto fish = std::make_unique<TZubitSwim>(FHost, false);
    fish->wi = aWi;

    auto picture = std::make_unique<TXMoveAnimateImage>(fish.get());
    picture->SetFrameCount(skin.FrameCount);
    picture->SetSrc(*src);
    picture->SetAutosize(true);
    picture->SetInterval(skin.Interval);
    fish->SetWidth(static_cast<int>(picture->Width()));
    fish->SetHeight(static_cast<int>(picture->Height()));

    TXMoveAnimateImage* image = picture.release();
    fish->MoveAnimateImageList.emplace_back(image);
    image->SetParent(fish->Root());
    image->SetPlay(true);
    image->SetPosition(0, 0);
    image->SetAutosize(true);
    image->TagObject = fish.get();
    image->SetRoot(fish->Root());
    image->SetFrameIndex(RandomInt(image->FrameCount()));

    // Only the pair (-1, -1) marks a fish without a place.
    const bool unplaced = aWi.x == -1 && aWi.y == -1;
    const int x = unplaced ? 100 : aWi.x;
    const int y = unplaced ? 100 : aWi.y;

    fish->SetSwim(true, QStringLiteral("random"));
    fish->BringTofront();
    fish->setBounds(x, y, fish->Width(), fish->Height());

    float zoom = aWi.zoom;
    if (!std::isfinite(zoom) || !(zoom > 0.1f)) zoom = 1.0f;
    fish->SetZoom(zoom);
    fish->wi.zoom = zoom;  // also when the root already had that scale

    RunningWidgets.append(fish.get());
    return fish.release();
}

TZubitBase* TAquarium::AddWidget(const TWidgetInfo& aWi) {
    TZubitBase* fish = loadWidget(aWi);
    SaveTheme();
    if (OnWidgetAdded) OnWidgetAdded();
    return fish;
}

TZubitBase* TAquarium::AddWidget(const QString& aFolder) {
    TWidgetInfo wi;
    wi.name = aFolder;
    wi.folder = aFolder;
    wi.x = 100;
    wi.y = 100;
    wi.dt = DateTimeToDays(QDateTime::currentDateTime());
    wi.zoom = 1.0f;
    return AddWidget(wi);
}

void TAquarium::CloseWidget(TZubitBase* aWb) {
    if (!aWb) return;
    const qsizetype index = RunningWidgets.indexOf(aWb);
    if (index < 0) return;  // not one of ours: never free what the list does not own
    RunningWidgets.removeAt(index);
    delete aWb;
    SaveTheme();
}

void TAquarium::CloseWidget(QObject* aObj) {
    if (auto* fish = qobject_cast<TZubitBase*>(aObj)) CloseWidget(fish);
}

void TAquarium::CloseWidget(const QString& aFolderName) {
    if (!IsSafeFolderName(aFolderName) || WidgetsDir.isEmpty() ||
        !DirectoryExists(GetWidgetDir(aFolderName)))
        return;
    QList<TZubitBase*> closing;
    for (TZubitBase* fish : RunningWidgets)
        if (fish->wi.folder.compare(aFolderName, Qt::CaseInsensitive) == 0) closing.append(fish);
    for (TZubitBase* fish : closing) CloseWidget(fish);
}

void TAquarium::CloseWidgetThread(TZubitBase* aWb) {
    if (!aWb) return;
    aWb->Hide();
    // The fish's own menu is still handling the click that asked for this; the close runs
    // from the event loop afterwards. A precise timer never fires early.
    QTimer::singleShot(CloseDelayMs, Qt::PreciseTimer, this,
                       [this, fish = QPointer<TZubitBase>(aWb)] {
                           if (fish && RunningWidgets.contains(fish.data()))
                               CloseWidget(fish.data());
                       });
}

// ---- theme ----------------------------------------------------------------------------

void TAquarium::loadTheme(const QString& AThemeName, bool aIsNeedLoadWall) {
    // A theme is one folder directly under ThemesDir; any other name is refused outright.
    if (!IsSafeFolderName(AThemeName) || ThemesDir.isEmpty()) return;
    {
        TClockPause pause;
        closeTheme();
        CurThemeDir = ThemesDir + AThemeName + PathDelim;
        if (aIsNeedLoadWall && OnLoadWallpaper)
            OnLoadWallpaper(CurThemeDir + QStringLiteral("wall.jpg"));
        CurThemeFile = CurThemeDir + QLatin1String(ThemeDocumentFile);
        if (!FileExists(CurThemeFile)) {
            // The next save creates this theme's document; it must not carry the previous
            // theme's description.
            CurThemeInfo = TFWKThemeInfo();
            return;
        }
        LoadThemeFish();
    }
    ThemeName = AThemeName;
    WriteSettingStr(QStringLiteral("Root"), QStringLiteral("ThemeName"), ThemeName, QString());
    SaveSettings();
}

namespace {

// The pictures of the kinds in a theme's fish list, each once.
QStringList ThemePictures(const TJsonDocument& wdgs) {
    QStringList folders, pictures;
    for (const TJsonDocument& element : wdgs) {
        if (!element.is_object()) continue;
        const QString folder = WidgetInfoFromJson(element).folder;
        if (folder.trimmed().isEmpty() || folders.contains(folder)) continue;
        folders << folder;
        const QString d = FindFishFolder(folder);
        if (d.isEmpty()) continue;
        if (const std::optional<QString> src = ResolveInsideFolder(d, ReadFishSkin(d, folder).src))
            pictures << *src;
    }
    return pictures;
}

}  // namespace

void StartDecodingThemePictures(const QString& themeName) {
    if (!IsSafeFolderName(themeName) || ThemesDir.isEmpty()) return;
    const QString file = ThemesDir + themeName + PathDelim + QLatin1String(ThemeDocumentFile);
    if (!FileExists(file)) return;
    try {
        const std::optional<TJsonDocument> doc = ReadJsonDocument(file);
        if (!doc) return;
        const auto wdgs = doc->find("wdgs");
        if (wdgs != doc->end() && wdgs->is_array()) StripCache::StartPreload(ThemePictures(*wdgs));
    } catch (...) {
    }
}

void TAquarium::LoadThemeFish() {
    CurThemeInfo = TFWKThemeInfo();
    try {
        const std::optional<TJsonDocument> doc = ReadJsonDocument(CurThemeFile);
        if (!doc) return;
        if (const auto info = doc->find("info"); info != doc->end())
            CurThemeInfo = ThemeInfoFromJson(*info);
        const auto wdgs = doc->find("wdgs");
        if (wdgs == doc->end() || !wdgs->is_array()) return;
        // decoded together (a few at a time) before the fish are made
        StripCache::Preload(ThemePictures(*wdgs));
        for (const TJsonDocument& element : *wdgs) {
            if (!element.is_object()) continue;
            const TWidgetInfo wi = WidgetInfoFromJson(element);
            if (wi.folder.trimmed().isEmpty()) continue;
            loadWidget(wi);
        }
    } catch (...) {
        // the fish made so far stay
    }
}

void TAquarium::SaveTheme() {
    if (CurThemeFile.isEmpty()) return;
    try {
        // A fish counts as present when loadWidget could find it again: in the theme's own
        // "Widgets" folder or among the installed fish. Only a fish found in neither place
        // abandons the save, leaving the document as it was.
        for (const TZubitBase* fish : RunningWidgets)
            if (FindFishFolder(fish->wi.folder).isEmpty()) return;
        std::vector<TWidgetInfo> wdgs;
        wdgs.reserve(static_cast<std::size_t>(RunningWidgets.size()));
        for (TZubitBase* fish : RunningWidgets) {
            fish->wi.x = fish->Left();
            fish->wi.y = fish->Top();
            wdgs.push_back(fish->wi);
        }
        WriteFileAtomically(CurThemeFile, ThemeDocumentBytes(CurThemeInfo, wdgs));
    } catch (...) {
    }
}

void TAquarium::closeTheme() {
    while (!RunningWidgets.isEmpty()) delete RunningWidgets.takeFirst();
}
