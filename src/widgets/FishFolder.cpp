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
// header; a picture whose header tells no size, or a size below zero (a bitmap stored top
// down gives its height so, and decodes as tall), is judged by what the decoder makes of it
// within its budget (the cache keeps it for the fish).
bool IsRefusedPicture(const QString& path, int frameCount) {
    QSize strip = StripCache::PictureSize(path);
    if (!strip.isValid()) strip = StripCache::Load(path).size();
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

// The entry of `dir` whose name equals `name` ignoring letter case, limited to `kind`: the
// one of exactly that name if listed, else the first in code-point order, so that the
// choice does not depend on the order the file system lists them in. Empty when none.
QString EntryIgnoringCase(const QString& dir, const QString& name, QDir::Filters kind) {
    QString found;
    const QStringList entries = QDir(dir).entryList(
        kind | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry == name) return entry;  // a dangling link of that very name
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry < found))
            found = entry;
    }
    return found;
}

bool IsInside(const QString& base, const QString& path) {
    return path == base || path.startsWith(base.endsWith(u'/') ? base : base + u'/');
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
    QStringList places;
    if (!CurThemeDir.isEmpty()) places << CurThemeDir + QStringLiteral("Widgets") + PathDelim;
    if (!WidgetsDir.isEmpty()) places << WidgetsDir;
    for (const QString& place : places) {
        if (DirectoryExists(place + folder)) return place + folder + PathDelim;
        const QString other = EntryIgnoringCase(place, folder, QDir::Dirs);
        if (!other.isEmpty()) return place + other + PathDelim;
    }
    return {};
}

std::optional<QString> ResolveInsideFolder(const QString& folderPath, const QString& relative) {
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // Only the part before a "|" names the picture that is loaded.
    const QString first = rel.section(u'|', 0, 0);
    const QString rest = rel.mid(first.size());
    if (QDir::isAbsolutePath(first) || first.startsWith(u'/') ||
        (first.size() >= 2 && first[1] == u':'))
        return std::nullopt;
    const QString base = QDir::cleanPath(folderPath);
    const QString full = QDir::cleanPath(base + u'/' + first);
    if (!IsInside(base, full)) return std::nullopt;

    // Name by name, the existing spelling of a name written in another letter case.
    const QString basePrefix = base.endsWith(u'/') ? base : base + u'/';
    const QStringList names = full.mid(basePrefix.size()).split(u'/', Qt::SkipEmptyParts);
    QString inner;  // relative to the folder, as found
    for (const QString& name : names) {
        const QString parent = basePrefix + inner;
        QString found = name;
        if (!QFileInfo::exists(parent + name)) {
            const QString other = EntryIgnoringCase(parent, name, QDir::AllEntries);
            if (!other.isEmpty()) found = other;
        }
        inner += found + u'/';
    }
    inner.chop(1);

    const QFileInfo target(basePrefix + inner);
    if (target.exists()) {
        const QString realBase = QFileInfo(base).canonicalFilePath();
        if (realBase.isEmpty() || !IsInside(realBase, target.canonicalFilePath()))
            return std::nullopt;
    }
    return IncludeTrailingPathDelimiter(folderPath) + inner + rest;
}
