#include "widgets/FishFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "app/AppConfig.h"
#include "controls/StripCache.h"
#include "support/IniDocument.h"
#include "support/Paths.h"
#include "widgets/ScreenMetrics.h"

namespace {

// Whether the strip in `path`, cut into `frameCount` frames, is too large to show: its frames
// are larger than the primary screen or it would decode beyond the budget. Judged from the
// header alone; a picture whose header tells no size is left to the decoder's budget.
bool IsRefusedPicture(const QString& path, int frameCount) {
    const QSize strip = StripCache::PictureSize(path);
    if (strip.isEmpty()) return false;
    if (!StripCache::FitsBudget(strip)) return true;
    const int frameWidth = strip.width() / std::clamp(frameCount, 1, strip.width());
    const TScreenMetrics screen = CurrentScreenMetrics();
    // The screen is never lower than its work area: a source that gives only the work area
    // still bounds the height. A metric of 0 is unknown and bounds nothing.
    const int screenHeight = std::max(screen.height, screen.workAreaHeight);
    return (screen.width > 0 && frameWidth > screen.width) ||
           (screenHeight > 0 && strip.height() > screenHeight);
}

}  // namespace

TFishSkin ReadFishSkin(const QString& folderPath, const QString& folderName) {
    TIniDocument ini;
    ini.LoadFromFile(folderPath + QLatin1String(FishSkinFile));
    const QString section = QStringLiteral("skin");
    TFishSkin skin;
    skin.FrameCount = ini.ReadInteger(section, QStringLiteral("FrameCount"), skin.FrameCount);
    skin.src = ini.ReadString(section, QStringLiteral("src"), skin.src);
    skin.Interval = ini.ReadInteger(section, QStringLiteral("Interval"), skin.Interval);
    skin.name = ini.ReadString(section, QStringLiteral("name"), folderName);
    // A picture outside the folder is left as it is: the caller refuses the whole fish.
    if (const std::optional<QString> picture = ResolveInsideFolder(folderPath, skin.src))
        if (IsRefusedPicture(picture->section(u'|', 0, 0), skin.FrameCount)) skin.src.clear();
    return skin;
}

bool IsSafeFolderName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..") return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32) return false;
    return true;
}

QString FindFishFolder(const QString& folder) {
    if (!IsSafeFolderName(folder)) return {};
    if (!CurThemeDir.isEmpty()) {
        const QString own =
            CurThemeDir + QStringLiteral("Widgets") + PathDelim + folder + PathDelim;
        if (DirectoryExists(own)) return own;
    }
    if (!WidgetsDir.isEmpty()) {
        const QString installed = GetWidgetDir(folder);
        if (DirectoryExists(installed)) return installed;
    }
    return {};
}

namespace {

bool IsInside(const QString& base, const QString& path) {
    return path == base || path.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

}  // namespace

std::optional<QString> ResolveInsideFolder(const QString& folderPath, const QString& relative) {
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // Only the part before a "|" names the picture that is loaded.
    const QString first = rel.section(u'|', 0, 0);
    if (QDir::isAbsolutePath(first) || first.startsWith(u'/') ||
        (first.size() >= 2 && first[1] == u':'))
        return std::nullopt;
    const QString base = QDir::cleanPath(folderPath);
    const QString full = QDir::cleanPath(base + u'/' + first);
    if (!IsInside(base, full)) return std::nullopt;
    const QFileInfo target(full);
    if (target.exists()) {
        const QString realBase = QFileInfo(base).canonicalFilePath();
        if (realBase.isEmpty() || !IsInside(realBase, target.canonicalFilePath()))
            return std::nullopt;
    }
    return IncludeTrailingPathDelimiter(folderPath) + rel;
}
