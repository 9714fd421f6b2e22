// Installing package archives. A package is outside input: every entry name is checked
// before anything is written, the entries are unpacked into a staging folder inside the
// destination under size limits and CRC checks, and only a package that unpacked cleanly
// is moved into place, with the replaced files kept until the last move succeeded.
#include "themes/PackageInstaller.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/MsgBox.h"
#include "support/Paths.h"
#include "themes/Packages.h"
#include "themes/ThemeDocument.h"
#include "themes/ZipLibrary.h"
#include "widgets/FishFolder.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kStagingPrefix = ".staging-";
constexpr const char* kJournalName = "journal";

// A name Windows cannot hold, or holds as something else: a device (CON, NUL, COM1 and the
// like, with any extension), a name ending in a dot or a blank (trimmed away), ':' (a
// stream of another file), the characters <>"|?* and control characters. Refused on every
// system, so that a package means the same everywhere.
bool IsWindowsHazard(const QString& part) {
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' '))) return true;
    for (const QChar c : part)
        if (c.unicode() < 32 || QStringLiteral(":<>\"|?*").contains(c)) return true;
    const QString stem = part.left(part.indexOf(QLatin1Char('.'))).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (devices.contains(stem)) return true;
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}
}  // namespace

TPackageLimits& PackageLimits() {
    static TPackageLimits limits;
    return limits;
}

std::optional<QString> SafePackageEntryPath(const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return std::nullopt;  // also UNC
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].unicode() < 128 &&
        name[0].isLetter())
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..") || IsWindowsHazard(part)) return std::nullopt;
        parts << part;
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

namespace {

fs::path FsPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

enum class TNodeKind { Missing, File, Folder, Other };

// What is at `path` itself; a link (even one to a folder, a junction on Windows) is Other.
TNodeKind NodeKind(const QString& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(FsPath(path), error);
    switch (status.type()) {
        case fs::file_type::not_found:
            return TNodeKind::Missing;
        case fs::file_type::regular:
        case fs::file_type::directory:
            // Windows' standard library sees through links: asked again.
            if (platform::IsLink(path.toStdString())) return TNodeKind::Other;
            return status.type() == fs::file_type::regular ? TNodeKind::File : TNodeKind::Folder;
        default:
            return TNodeKind::Other;
    }
}

// The Unix file type in an entry's external attributes (their upper 16 bits).
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixRegularFile = 0100000;
constexpr zip_uint32_t kUnixFolder = 0040000;

struct TPackageEntry {
    zip_uint64_t index = 0;
    QString relativePath;
    bool isFolder = false;
    quint64 compressedSize = 0;
    QString target;           // where it goes on disk
    bool superseded = false;  // a later entry goes to the same file
};

struct TArchiveCloser {
    void operator()(zip_t* archive) const { ZipLibrary()->discard(archive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

// Reads and checks the entry list; false refuses the package.
bool ReadEntryList(zip_t* archive, std::vector<TPackageEntry>& entries) {
    const TPackageLimits& limits = PackageLimits();
    const TZipLibrary& zip = *ZipLibrary();  // loaded: the archive is open
    const zip_int64_t count = zip.get_num_entries(archive, 0);
    // No entries at all is no package (an empty file opens as an empty archive).
    if (count <= 0 || count > limits.maxEntries) return false;
    quint64 claimedTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip.stat_init(&st);
        if (zip.stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return false;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return false;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip.file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) !=
            0)
            return false;
        if (system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & kUnixTypeMask;
            if (type != 0 && type != kUnixRegularFile && type != kUnixFolder)
                return false;  // links, devices
        }
        const QString name = QString::fromUtf8(st.name);
        const std::optional<QString> relative = SafePackageEntryPath(name);
        if (!relative) return false;
        TPackageEntry entry;
        entry.index = zip_uint64_t(i);
        entry.relativePath = *relative;
        entry.isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (st.valid & ZIP_STAT_SIZE) {
            if (entry.isFolder && st.size > 0) return false;
            claimedTotal += st.size;
            if (claimedTotal > limits.maxTotalBytes) return false;
        }
        entries.push_back(entry);
    }
    return true;
}

// Maps entry paths onto the destination. Existing folders and files are matched ignoring
// letter case, so a package names the same fish however its folder was spelt; nothing on
// the way may be a symbolic link, and nothing may change kind (a file where a folder is).
class TTargetResolver {
public:
    explicit TTargetResolver(QString root) : FRoot(std::move(root)) {}

    std::optional<QString> Resolve(const QString& relativePath, bool isFolder) {
        const QStringList parts = relativePath.split(QLatin1Char('/'));
        QString path = FRoot;
        bool missing = false;
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const bool last = k + 1 == parts.size();
            QString part = parts[k];
            if (!missing) {
                TNodeKind kind = NodeKind(path + part);
                if (kind == TNodeKind::Missing) {
                    const QString spelt = ExistingNameIgnoringCase(path, part);
                    if (!spelt.isEmpty()) {
                        part = spelt;
                        kind = NodeKind(path + part);
                    }
                }
                if (kind == TNodeKind::Other) return std::nullopt;
                if (kind == TNodeKind::Missing)
                    missing = true;
                else if ((kind == TNodeKind::Folder) != (isFolder || !last))
                    return std::nullopt;
            }
            path += part;
            if (!last) path += QLatin1Char('/');
        }
        return path;
    }

private:
    QString ExistingNameIgnoringCase(const QString& folder, const QString& name) {
        auto it = FListings.find(folder);
        if (it == FListings.end())
            it = FListings.insert(
                folder, QDir(folder).entryList(
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDir::Name));
        for (const QString& entry : *it)
            if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
        return {};
    }

    QString FRoot;
    QHash<QString, QStringList> FListings;
};

// Fills every entry's target; false refuses the package. Also refuses a package that would
// need the same path as a file and as a folder, or two new names that differ only in letter
// case (one file or folder on Windows, two elsewhere), and marks files written twice so only
// the last copy is placed.
bool ResolveTargets(const QString& root, std::vector<TPackageEntry>& entries) {
    TTargetResolver resolver(root);
    QSet<QString> folders;
    QHash<QString, size_t> fileOwner;
    for (size_t i = 0; i < entries.size(); ++i) {
        TPackageEntry& entry = entries[i];
        const std::optional<QString> target = resolver.Resolve(entry.relativePath, entry.isFolder);
        if (!target) return false;
        entry.target = *target;
        entry.superseded = false;
        QString folder = entry.isFolder
                             ? entry.target
                             : entry.target.left(entry.target.lastIndexOf(QLatin1Char('/')));
        while (folder.size() >= root.size() && !folders.contains(folder)) {
            folders.insert(folder);
            folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
        }
        if (!entry.isFolder) {
            auto previous = fileOwner.find(entry.target);
            if (previous != fileOwner.end()) entries[*previous].superseded = true;
            fileOwner.insert(entry.target, i);
        }
    }
    QHash<QString, QString> spellings;  // folded -> as written
    const auto spellOnce = [&spellings](const QString& path) {
        const QString folded = path.toCaseFolded();
        const auto seen = spellings.constFind(folded);
        if (seen != spellings.cend()) return *seen == path;
        spellings.insert(folded, path);
        return true;
    };
    for (auto it = fileOwner.cbegin(); it != fileOwner.cend(); ++it)
        if (folders.contains(it.key()) || !spellOnce(it.key())) return false;
    for (const QString& folder : folders)
        if (!spellOnce(folder)) return false;
    return true;
}

// Unpacks one entry into `stagedPath`, counting the bytes really produced against the
// limits; libzip reports a CRC mismatch when the last byte has been read.
bool UnpackEntry(zip_t* archive, const TPackageEntry& entry, const QString& stagedPath,
                 quint64& totalWritten, std::vector<char>& buffer) {
    const TPackageLimits& limits = PackageLimits();
    const TZipLibrary& zip = *ZipLibrary();  // loaded: the archive is open
    zip_file_t* file = zip.fopen_index(archive, entry.index, 0);
    if (!file) return false;
    QFile out(stagedPath);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    quint64 written = 0;
    while (ok) {
        const zip_int64_t n = zip.fread(file, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        written += quint64(n);
        totalWritten += quint64(n);
        const bool ratioExceeded = limits.maxRatio > 0 && written > limits.ratioGraceBytes &&
                                   (written - 1) / limits.maxRatio >= entry.compressedSize;
        ok = totalWritten <= limits.maxTotalBytes && !ratioExceeded &&
             out.write(buffer.data(), n) == n;
    }
    if (zip.fclose(file) != 0) ok = false;
    if (out.isOpen()) {
        ok = out.flush() && ok;
        out.close();
        ok = ok && out.error() == QFileDevice::NoError;
    }
    return ok;
}

// Moves staged files into place and can undo every step: replaced files are kept as hard
// links (or copies) in the staging folder until the whole package is in place.
class TPlacement {
public:
    // Without backups (finishing an interrupted install) nothing can be rolled back.
    TPlacement(QString root, QString stagingFolder, bool keepBackups = true)
        : FRoot(std::move(root)), FStaging(std::move(stagingFolder)), FKeepBackups(keepBackups) {}

    // Creates `folder` and any missing folder between the root and it.
    bool EnsureFolder(const QString& folder) {
        QStringList missing;
        for (QString f = folder; f.size() > FRoot.size() && NodeKind(f) != TNodeKind::Folder;
             f = f.left(f.lastIndexOf(QLatin1Char('/'))))
            missing.prepend(f);
        for (const QString& f : missing) {
            std::error_code error;
            if (!fs::create_directory(FsPath(f), error)) return false;
            FCreatedFolders << f;
        }
        return true;
    }

    // Written before the first move: what a start after a crash finishes (staged file name,
    // tab, target), so that a crash half-way never leaves a fish or theme half replaced.
    bool WriteJournal(const std::vector<std::pair<QString, QString>>& moves) {
        QFile journal(FStaging + QLatin1String(kJournalName));
        if (!journal.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
        QByteArray text;
        for (const auto& [staged, target] : moves)
            text += staged.toUtf8() + '\t' + target.toUtf8() + '\n';
        return journal.write(text) == text.size() && journal.flush() &&
               platform::FlushToDisk(journal.handle());
    }

    bool Place(const QString& staged, const QString& target) {
        if (!EnsureFolder(target.left(target.lastIndexOf(QLatin1Char('/'))))) return false;
        QString backup;
        if (FKeepBackups && NodeKind(target) == TNodeKind::File) {
            backup = FStaging + QStringLiteral("replaced-") + QString::number(FSteps.size());
            std::error_code error;
            fs::create_hard_link(FsPath(target), FsPath(backup), error);
            if (error && !QFile::copy(target, backup)) return false;
        }
        std::error_code error;
        fs::rename(FsPath(staged), FsPath(target), error);  // replaces the target at once
        if (error) {
            if (!backup.isEmpty()) QFile::remove(backup);
            return false;
        }
        FSteps.push_back({target, backup});
        return true;
    }

    void RollBack() {
        std::error_code ignored;
        for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step) {
            if (step->backup.isEmpty())
                fs::remove(FsPath(step->target), ignored);
            else
                fs::rename(FsPath(step->backup), FsPath(step->target), ignored);
        }
        FSteps.clear();
        for (auto f = FCreatedFolders.crbegin(); f != FCreatedFolders.crend(); ++f)
            fs::remove(FsPath(*f), ignored);  // only while empty
        FCreatedFolders.clear();
    }

private:
    struct TStep {
        QString target;
        QString backup;  // empty when the target was new
    };
    QString FRoot, FStaging;
    bool FKeepBackups;
    std::vector<TStep> FSteps;
    QStringList FCreatedFolders;
};

// The spelling the program looks a folder's description up by.
QString MarkerOf(const QString& top) {
    return top == QLatin1String("Themes") ? QString::fromLatin1(ThemeDocumentFile)
                                          : QString::fromLatin1(FishSkinFile);
}

// What a package may hold: a fish package exactly one fish folder "Widgets/<fish>/", a theme
// package exactly one "Themes/<theme>/" and any number of fish folders (the fish its theme
// uses). Folder names follow the one rule for plain folder names. Top folders and markers
// get the spelling the program looks them up by, whatever the case in the package. False
// refuses the package.
bool CheckPackageLayout(std::vector<TPackageEntry>& entries, TPackageKind kind) {
    QString fish, theme;
    for (TPackageEntry& entry : entries) {
        QStringList parts = entry.relativePath.split(QLatin1Char('/'));
        if (parts[0].compare(QLatin1String("Widgets"), Qt::CaseInsensitive) == 0)
            parts[0] = QStringLiteral("Widgets");
        else if (kind == TPackageKind::Theme &&
                 parts[0].compare(QLatin1String("Themes"), Qt::CaseInsensitive) == 0)
            parts[0] = QStringLiteral("Themes");
        else
            return false;
        if (parts.size() >= 2) {
            if (!IsSafeFolderName(parts[1])) return false;
            // One folder of its own kind per package; a theme brings any number of fish.
            QString& only = parts[0] == QLatin1String("Themes") ? theme : fish;
            if (parts[0] == QLatin1String("Themes") || kind == TPackageKind::Fish) {
                if (only.isEmpty())
                    only = parts[1];
                else if (only.compare(parts[1], Qt::CaseInsensitive) != 0)
                    return false;
            }
        }
        if (parts.size() <= 2 && !entry.isFolder) return false;  // a file beside the folders
        const QString marker = MarkerOf(parts[0]);
        if (parts.size() == 3 && !entry.isFolder &&
            parts[2].trimmed().compare(marker, Qt::CaseInsensitive) == 0)
            parts[2] = marker;
        entry.relativePath = parts.join(QLatin1Char('/'));
    }
    return kind == TPackageKind::Fish ? !fish.isEmpty() : !theme.isEmpty();
}

bool IsMarker(const TPackageEntry& entry, const QString& top) {
    const QStringList parts = entry.relativePath.split(QLatin1Char('/'));
    return !entry.isFolder && parts.size() == 3 && parts[0] == top && parts[2] == MarkerOf(top);
}

// The package's fish and theme folders, in the order of their first entries, as found on
// disk; `shown` is the folder's marker when the package carries it, else the folder.
struct TPackageFolder {
    QString top, onDisk, shown;
};
std::vector<TPackageFolder> FoldersOf(const QString& root,
                                      const std::vector<TPackageEntry>& entries) {
    std::vector<TPackageFolder> folders;
    for (const TPackageEntry& entry : entries) {
        const QStringList parts = entry.relativePath.split(QLatin1Char('/'));
        if (parts.size() < 2) continue;
        // The resolved target keeps the spelling of folders that exist already.
        const QString onDisk = entry.target.left(
            entry.target.indexOf(QLatin1Char('/'), root.size() + parts[0].size() + 1));
        auto it = std::find_if(folders.begin(), folders.end(),
                               [&](const TPackageFolder& f) { return f.onDisk == onDisk; });
        if (it == folders.end()) {
            folders.push_back({parts[0], onDisk, onDisk});
            it = folders.end() - 1;
        }
        if (IsMarker(entry, parts[0])) it->shown = entry.target;
    }
    return folders;
}

enum class TInstallOutcome { Installed, Declined, Failed, Refused };

TInstallOutcome InstallPackage(const QString& root, const QString& file, TPackageKind kind,
                               const QString& question, QString& result) {
    if (root.isEmpty() || !FileExists(file)) return TInstallOutcome::Failed;
    const TZipLibrary* zip = ZipLibrary();
    if (!zip) return TInstallOutcome::Failed;
    int error = 0;
    TArchive archive(zip->open(ZipFileName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) return TInstallOutcome::Failed;

    std::vector<TPackageEntry> entries;
    if (!ReadEntryList(archive.get(), entries)) return TInstallOutcome::Failed;
    if (!CheckPackageLayout(entries, kind)) return TInstallOutcome::Refused;
    if (!ResolveTargets(root, entries)) return TInstallOutcome::Failed;

    // The questions come before anything is written: one for every fish or theme folder
    // that is installed already.
    const QString ownTop =
        kind == TPackageKind::Theme ? QStringLiteral("Themes") : QStringLiteral("Widgets");
    for (const TPackageFolder& folder : FoldersOf(root, entries)) {
        if (NodeKind(folder.onDisk) == TNodeKind::Missing) continue;
        const QString ask =
            folder.top == ownTop ? question : TranslateText(QStringLiteral("Replace Widget?"));
        if (ShowMsgBox(ask + QStringLiteral("\r\n \"") + folder.shown + QLatin1Char('"'), 2) != 1) {
            result = QStringLiteral("false");
            return TInstallOutcome::Declined;
        }
    }

    if (!QDir().mkpath(root)) return TInstallOutcome::Failed;
    QTemporaryDir staging(root + QLatin1String(kStagingPrefix) + QStringLiteral("XXXXXX"));
    if (!staging.isValid()) return TInstallOutcome::Failed;
    const QString stagingFolder = IncludeTrailingPathDelimiter(staging.path());

    quint64 totalWritten = 0;
    std::vector<char> buffer(256 * 1024);
    for (const TPackageEntry& entry : entries) {
        if (entry.isFolder) continue;
        if (!UnpackEntry(archive.get(), entry, stagingFolder + QString::number(entry.index),
                         totalWritten, buffer))
            return TInstallOutcome::Failed;
    }

    // The disk may have changed while the question was open: map the targets again.
    if (!ResolveTargets(root, entries)) return TInstallOutcome::Failed;
    TPlacement placement(root, stagingFolder);
    std::vector<std::pair<QString, QString>> moves;
    for (const TPackageEntry& entry : entries)
        if (!entry.isFolder && !entry.superseded)
            moves.emplace_back(QString::number(entry.index), entry.target);
    if (!placement.WriteJournal(moves)) return TInstallOutcome::Failed;
    for (const TPackageEntry& entry : entries) {
        const bool placed =
            entry.isFolder ? placement.EnsureFolder(entry.target)
            : entry.superseded
                ? true
                : placement.Place(stagingFolder + QString::number(entry.index), entry.target);
        if (!placed) {
            placement.RollBack();
            return TInstallOutcome::Failed;
        }
    }
    result.clear();
    for (const TPackageEntry& entry : entries)
        if (IsMarker(entry, ownTop)) result = entry.target;
    return TInstallOutcome::Installed;
}

}  // namespace

QString ExtractPackage(const QString& root, const QString& file, TPackageKind kind, QString& result,
                       const QString& question) {
    result.clear();
    const TInstallOutcome outcome =
        InstallPackage(IncludeTrailingPathDelimiter(root), file, kind, question, result);
    QString failure;
    if (outcome == TInstallOutcome::Failed)
        failure = TranslateText(QStringLiteral("UnCompress package failed."));
    else if (outcome == TInstallOutcome::Refused)
        failure = TranslateText(
            QStringLiteral("This package holds files outside its fish or theme folders."));
    if (!failure.isEmpty()) {
        // Nothing was installed, so nothing may look installed to the caller.
        result.clear();
        ShowMsgBox(failure, 0);
    }
    return failure;
}

int RecoverInterruptedInstalls(const QString& rootFolder) {
    const QString root = IncludeTrailingPathDelimiter(rootFolder);
    int finished = 0;
    const QStringList leftovers =
        QDir(root).entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : leftovers) {
        const QString staging = root + name + QLatin1Char('/');
        QFile journal(staging + QLatin1String(kJournalName));
        // Without a journal the crash came before the first move: nothing was placed.
        if (journal.open(QIODevice::ReadOnly)) {
            TPlacement placement(root, staging, false);
            bool moved = false;
            for (const QByteArray& line : journal.readAll().split('\n')) {
                const qsizetype tab = line.indexOf('\t');
                if (tab <= 0) continue;
                const QString staged = QString::fromUtf8(line.left(tab));
                const QString target = QString::fromUtf8(line.mid(tab + 1));
                // Only our own kind of line: a plain staged name, a target below the root.
                if (staged.contains(QLatin1Char('/')) || !target.startsWith(root) ||
                    !SafePackageEntryPath(target.mid(root.size())) ||
                    NodeKind(staging + staged) != TNodeKind::File)
                    continue;  // placed before the crash, or not ours
                moved = placement.Place(staging + staged, target) || moved;
            }
            if (moved) ++finished;
        }
        QDir(staging).removeRecursively();
    }
    return finished;
}
