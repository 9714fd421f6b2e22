/*
 * Finds the start-up folders and supplies file-system, file-name and random-number helpers.
 * InitSystemFolders fills AppDir, TempDir and DocumentsDir, which are empty until it has run. Code
 * that joins a folder and a name adds the trailing separator first, while the symbolic link checks
 * strip it. Random values go through RandomInt, which prefers a source set with SetRandomSource to
 * its own generator.
 */
#include "support/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <random>

QString AppDir;
QString TempDir;
QString DocumentsDir;

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::mt19937& Generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

TRandomSource& RandomSourceHook() {
    static TRandomSource hook;
    return hook;
}

}  // namespace

void InitSystemFolders() {
    const QString exe = FromUtf8(platform::ExecutablePath());
    if (!exe.isEmpty()) AppDir = IncludeTrailingPathDelimiter(QFileInfo(exe).absolutePath());
    const QString temp = FromUtf8(platform::TempFolder());
    if (!temp.isEmpty()) TempDir = IncludeTrailingPathDelimiter(temp);
    const QString docs = FromUtf8(platform::DocumentsFolder());
    // TempDir must already be set here, since it is the fallback. An empty answer from the
    // platform leaves AppDir or TempDir at its previous value.
    DocumentsDir =
        !docs.isEmpty() && DirectoryExists(docs) ? IncludeTrailingPathDelimiter(docs) : TempDir;
}

QString IncludeTrailingPathDelimiter(const QString& path) {
    // An empty path stays empty; with a separator added it would name the root.
    if (path.isEmpty() || path.endsWith(PathDelim) || path.endsWith(QLatin1Char('/'))) return path;
    return path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
    // Stops at one character, so the root "/" survives, while "a//" becomes "a".
    QString p = path;
    while (p.size() > 1 && (p.endsWith(PathDelim) || p.endsWith(QLatin1Char('/')))) p.chop(1);
    return p;
}

bool DirectoryExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<QByteArray> ReadFileAtMost(const QString& path, qint64 maxBytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Asking for maxBytes + 1 at once would allocate that much for every small file (every
    // "skin.ini" of a catalogue scan took a megabyte): a file asks for its size (and one byte
    // to see that it ended), a device for steps until it ends or passes the limit.
    constexpr qint64 step = 64 * 1024;
    const bool device = f.isSequential();
    // A file of 100 bytes is asked for 101, delivers 100 and is done after one read. One byte over
    // the limit is enough to prove a file too large, so no more is ever asked for.
    qint64 ask = std::min(device ? step : f.size() + 1, maxBytes + 1);
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = f.read(ask);
        bytes += chunk;
        if (bytes.size() > maxBytes) return std::nullopt;
        // Empty: the end, or a read error (what came so far counts). Short: a file's end.
        if (chunk.isEmpty() || (!device && chunk.size() < ask)) break;
        // At this point at most maxBytes have been read, so the request is at least 1 and the
        // total cannot pass maxBytes + 1.
        ask = std::min(step, maxBytes + 1 - bytes.size());
    }
    return bytes;
}

bool IsSymbolicLink(const QString& path) {
    // With a trailing separator the link would be followed before it is looked at.
    const QString bare = ExcludeTrailingPathDelimiter(path);
    return !bare.isEmpty() && QFileInfo(bare).isSymLink();
}

bool RemoveFolderOrLink(const QString& path) {
    const QString bare = ExcludeTrailingPathDelimiter(path);
    if (bare.isEmpty()) return false;
    // Must come before the recursive removal: a QDir on a link lists the target's entries, and
    // those would be deleted.
    if (IsSymbolicLink(bare)) return QFile::remove(bare);
    // A folder that does not exist counts as removed and gives true.
    return QDir(bare).removeRecursively();
}

void ListSubFolders(const QString& folder, QStringList& list, const QString& requiredFile,
                    bool fullPaths) {
    if (!DirectoryExists(folder)) return;
    const QString base = IncludeTrailingPathDelimiter(folder);
    const QDir dir(base);
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        // The joined path can exist only when the entry is a folder or a link to one, so this test
        // also drops plain files. Without `requiredFile`, files are listed too.
        if (!requiredFile.isEmpty() && !FileExists(base + entry + PathDelim + requiredFile))
            continue;
        list << (fullPaths ? base + entry + PathDelim : entry);
    }
}

// "a/b: c?" becomes "a_b c"; a text made only of removed characters gives an empty name.
QString MakeValidFileName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            out += QLatin1Char('_');
        else if (QStringLiteral(":*?\"<>|").contains(c))
            continue;
        else
            out += c;
    }
    return out;
}

QString ExtractFolderName(const QString& path) {
#ifdef _WIN32
    // A drive root such as "c:\" names its drive letter.
    if (path.size() <= 3) return path.left(1).toUpper();
#endif
    if (DirectoryExists(path)) {
        const QString p = ExcludeTrailingPathDelimiter(path);
        return p.mid(p.lastIndexOf(PathDelim) + 1);
    }
    // A path that is no existing folder is taken as a file's: with '/' as separator, "/a/b/c.txt"
    // has the parent "/a/b" and gives "b". Without a separator the result is empty.
    const QString parent = path.left(std::max<qsizetype>(path.lastIndexOf(PathDelim), 0));
    qsizetype cut = parent.lastIndexOf(PathDelim);
#ifdef _WIN32
    // A drive letter may stand directly before the folder: "c:folder\x.txt" gives "folder".
    cut = std::max(cut, parent.lastIndexOf(QLatin1Char(':')));
#endif
    return parent.mid(cut + 1);
}

QString MakeUniqueFileName(const QString& path) {
    if (!QFileInfo::exists(path)) return path;
    const qsizetype slash = path.lastIndexOf(PathDelim);
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder name, not to an extension: a taken
    // "/a.b/file" becomes "/a.b/file(1)".
    if (dot <= slash) dot = path.size();
    const QString stem = path.left(dot);
    const QString ext = path.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate =
            stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString ExtractEntryFileName(const QString& path) {
    // Without a '/', lastIndexOf gives -1 and the whole text is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetFileVersionText(const QString& path) {
    return FromUtf8(platform::FileVersionText(path.toStdString()));
}

void SetRandomSource(TRandomSource source) {
    RandomSourceHook() = std::move(source);
}

int RandomInt(int n) {
    // With one value or none to choose from, nothing is drawn; the distribution below needs a
    // range that is not empty.
    if (n <= 1) return 0;
    // The replacement's result is passed on unchecked, so it must itself stay within 0 to n - 1.
    if (const TRandomSource& hook = RandomSourceHook()) return hook(n);
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

bool RandomBool() {
    // Of the values 0 to 99, the 49 from 51 to 99 give true.
    return RandomInt(100) > 50;
}

void RemoveAbandonedSaveFiles(const QString& file) {
    const QFileInfo target(file);
    // The file filter below accepts any six characters after the dot; this pattern narrows them to
    // letters and digits, so "settings.ini.a_b-c1" is kept. The name is escaped because its own
    // dots would otherwise match any character.
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime abandoned = QDateTime::currentDateTime().addSecs(-60);
    const QFileInfoList candidates = target.dir().entryInfoList(
        {target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : candidates)
        if (temporary.match(f.fileName()).hasMatch() && !f.isSymLink() &&
            f.lastModified() < abandoned)
            QFile::remove(f.filePath());
}
