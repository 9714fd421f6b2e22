#include "app/BundledContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/AppConfig.h"
#include "support/Paths.h"

namespace {

// Copies the files of `from` that `to` lacks, folders included; never replaces a file.
void CopyMissingFiles(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString target = IncludeTrailingPathDelimiter(to) + entry.fileName();
        if (entry.isDir()) {
            CopyMissingFiles(entry.filePath(), target);
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(entry.filePath(), target);
        }
    }
}

// Copies each shipped item (a theme or a fish folder) unless the user already has a complete
// one of the same name.
void CopyItems(const QString& fromRoot, const QString& toRoot, const QString& mainFile) {
    if (!DirectoryExists(fromRoot)) return;
    QDir().mkpath(toRoot);
    QStringList items;
    ListSubFolders(fromRoot, items, mainFile, false);
    for (const QString& item : items) {
        const QString name = ExcludeTrailingPathDelimiter(item);
        const QString target = IncludeTrailingPathDelimiter(toRoot) + name;
        if (FileExists(IncludeTrailingPathDelimiter(target) + mainFile)) continue;
        CopyMissingFiles(IncludeTrailingPathDelimiter(fromRoot) + name, target);
    }
}

bool HasAnySubFolder(const QString& folder) {
    return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

}  // namespace

QString BundledDir() {
    const QString beside = AppDir + QStringLiteral("bundled") + PathDelim;
    if (DirectoryExists(beside)) return beside;
    const QString installed = QDir::cleanPath(AppDir + QStringLiteral(FINNWICK_DATA_RELATIVE) +
                                              QStringLiteral("/bundled"));
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(installed));
}

void InstallBundledContent() {
    try {
        if (ThemesDir.isEmpty() || WidgetsDir.isEmpty()) return;
        const bool hasDefault =
            FileExists(ThemesDir + QStringLiteral("Default") + PathDelim + "theme.fwkt");
        if (hasDefault && HasAnySubFolder(WidgetsDir)) return;
        const QString bundled = BundledDir();
        if (!DirectoryExists(bundled)) return;
        CopyItems(bundled + QStringLiteral("Themes"), ThemesDir, QStringLiteral("theme.fwkt"));
        CopyItems(bundled + QStringLiteral("Widgets"), WidgetsDir, QStringLiteral("skin.ini"));
    } catch (...) {
        // a failed copy leaves what was copied; the program starts either way
    }
}
