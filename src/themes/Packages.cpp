/*
 * Packs an installed fish or theme into an archive, and takes a package named at start-up through
 * its installation. PackWidget and PackTheme check the folder and hand over to BuildPackage, which
 * picks the file name and lets ZipPaths write; RevealPackage then shows the result. In the other
 * direction OpenPackageFile chooses an import function by the file's extension, and ExtractPackage
 * does the unpacking. The directory globals such as DataRoot and WidgetsDir have to be set before
 * these functions run.
 */
#include "themes/Packages.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#include "app/AppConfig.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/MsgBox.h"
#include "support/Paths.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFolder.h"

namespace {

// Holds the hook that SetPackageRevealer writes and RevealPackage reads. A function-local static
// is constructed on first use, so the hook can be set at any point of start-up.
TPackageRevealer& RevealerHook() {
    static TPackageRevealer hook;
    return hook;
}

void RevealPackage(const QString& path) {
    if (!FileExists(path)) return;  // packing failed: nothing to show
    if (const TPackageRevealer& hook = RevealerHook()) {
        hook(path);
        return;
    }
    platform::ShowInFileManager(path.toStdString());
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

void SetPackageRevealer(TPackageRevealer revealer) {
    RevealerHook() = std::move(revealer);
}

void PackWidget(const QString& folder, QString& path) {
    // Cleared first, so a refusal below cannot leave the caller with a path from an earlier call.
    path.clear();
    if (folder.trimmed().isEmpty()) return;
    // Joined without a separator, so WidgetsDir must already end in one.
    const QString dir = WidgetsDir + folder;
    // Nothing is packed through a link: it would carry whatever the link points at.
    if (!IsSafeFolderName(folder) || !DirectoryExists(dir) || IsSymbolicLink(dir)) {
        ShowMsgBox(TranslateText(QStringLiteral("Folder not Exists")) + QLatin1Char(' ') +
                       Quoted(dir) + QLatin1Char('.'),
                   0);
        return;
    }
    BuildPackage(DataRoot, WidgetsDir, PackagedDir, path, nullptr,
                 QString::fromLatin1(WidgetPackageExt), folder);
    RevealPackage(path);
}

void PackTheme(const QString& theme, QString& path) {
    path.clear();
    if (theme.trimmed().isEmpty()) return;
    const QString dir = ThemesDir + theme + PathDelim;
    const QString doc = dir + QStringLiteral("theme.fwkt");
    if (!IsSafeFolderName(theme) || !DirectoryExists(dir) || IsSymbolicLink(dir)) {
        ShowMsgBox(
            TranslateText(QStringLiteral("Folder not Exists")) + QLatin1Char(' ') + Quoted(dir), 0);
        return;
    }
    if (!FileExists(doc)) {
        ShowMsgBox(
            TranslateText(QStringLiteral("Theme not Exists")) + QLatin1Char(' ') + Quoted(doc), 0);
        return;
    }
    // A document that cannot be read or parsed ends the packing without a message and with `path`
    // empty: the fish that belong to the theme are then unknown.
    const std::optional<TJsonDocument> json = ReadJsonDocument(doc);
    if (!json) return;

    QStringList fishFolders;
    const auto wdgs = json->find("wdgs");
    if (wdgs != json->end() && wdgs->is_array()) {
        for (const TJsonDocument& element : *wdgs) {
            if (!element.is_object()) continue;
            const auto folderValue = element.find("folder");
            if (folderValue == element.end() || !folderValue->is_string()) continue;
            const QString folder = QString::fromStdString(folderValue->get<std::string>());
            // These names come from the document, so they get the same checks as a folder packed
            // directly. A fish that fails them is skipped and the theme is packed without it.
            if (!IsSafeFolderName(folder) || !DirectoryExists(WidgetsDir + folder) ||
                IsSymbolicLink(WidgetsDir + folder))
                continue;
            const QString fishDir = WidgetsDir + folder + PathDelim;
            // A fish placed twice in the theme has two elements, but its files must be offered to
            // the archive once.
            if (!fishFolders.contains(fishDir)) fishFolders << fishDir;
        }
    }
    BuildPackage(DataRoot, ThemesDir, PackagedDir, path, &fishFolders,
                 QString::fromLatin1(ThemePackageExt), theme);
    RevealPackage(path);
}

void BuildPackage(const QString& root, const QString& sourceParent, const QString& outputFolder,
                  QString& result, const QStringList* extraPaths, const QString& extension,
                  const QString& name) {
    result = outputFolder;
    const QString packageName = name.trimmed().isEmpty() ? QStringLiteral("unknown") : name;
    const QString parent = IncludeTrailingPathDelimiter(sourceParent);
    const QString output = IncludeTrailingPathDelimiter(outputFolder);
    const QString source = parent + packageName + PathDelim;
    if (!IsSafeFolderName(packageName) || !DirectoryExists(source) || IsSymbolicLink(source))
        return;
    if (!DirectoryExists(output) && !QDir().mkpath(output)) return;

    QString fileName = packageName;
    // Changes the archive's file name, not its entries: "Blue Tang" with ".fwwp" aims at
    // "Blue_Tang.fwwp", while the entries stay under "Widgets/Blue Tang/".
    fileName.replace(QLatin1Char(' '), QLatin1Char('_'));
    fileName = MakeValidFileName(fileName);
    // ZipPaths truncates an existing file, so a unique name here is what preserves an earlier
    // package of the same folder.
    const QString zipFile = MakeUniqueFileName(output + fileName + extension);

    // These paths must lie below `root`: ZipPaths cuts it off the front of each file name and
    // skips files that do not start with it.
    QStringList paths{source};
    if (extraPaths) paths += *extraPaths;
    ZipPaths(zipFile, paths, root, TZipCompression::Deflate);
    // ZipPaths returns no status, so this is the intended path even when no archive was written. A
    // caller has to test for the file, as RevealPackage does.
    result = zipFile;
}

QString ImportWidgetPackage(const QString& file, QString& result) {
    // The root is DataRoot, not WidgetsDir, because the entry names already begin with "Widgets/".
    return ExtractPackage(DataRoot, file, TPackageKind::Fish, result,
                          TranslateText(QStringLiteral("Replace Widget?")));
}

QString ImportThemePackage(const QString& file, QString& result) {
    return ExtractPackage(DataRoot, file, TPackageKind::Theme, result,
                          TranslateText(QStringLiteral("Replace Theme?")));
}

std::optional<int> OpenPackageFile(const QString& file) {
    if (!FileExists(file)) return std::nullopt;
    const bool isWidget = file.endsWith(QLatin1String(WidgetPackageExt), Qt::CaseInsensitive);
    const bool isTheme = file.endsWith(QLatin1String(ThemePackageExt), Qt::CaseInsensitive);
    if (!isWidget && !isTheme) return std::nullopt;

    QString res;
    const QString failure =
        isWidget ? ImportWidgetPackage(file, res) : ImportThemePackage(file, res);
    if (!failure.isEmpty()) {
        // Also for a caller that has no eyes on the screen (a script, a file manager's log).
        std::fprintf(stderr, "finnwick: %s: %s\n", QFile::encodeName(file).constData(),
                     failure.toLocal8Bit().constData());
        return 1;
    }
    if (res.isEmpty()) return 0;
    if (FileExists(res)) {
        // The marker is on disk, so the follow-up command is recorded here, and the nullopt below
        // lets start-up go on.
        PendingCmd.cmd =
            isWidget ? QStringLiteral("openwidgetfolder") : QStringLiteral("openthemefolder");
        PendingCmd.param = ExtractFolderName(res);
    }
    return std::nullopt;
}
