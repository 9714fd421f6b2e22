// Writing package archives.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>

#include "support/Paths.h"
#include "themes/Packages.h"
#include "themes/ZipLibrary.h"

namespace {

// Every file below `folder`, sorted so a package's entry order never depends on the file
// system. Symbolic links are left out: a package carries the fish's own files, never what a
// link happens to point at.
QStringList ListFilesRecursively(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

bool AddFileEntry(zip_t* archive, const QString& sourcePath, const QByteArray& entryName,
                  zip_int32_t method) {
    // libzip reads the file only when the archive is closed; a file that cannot be opened
    // now would fail the whole archive then, so it is found here.
    QFile probe(sourcePath);
    if (!probe.open(QIODevice::ReadOnly)) return false;
    probe.close();
    const TZipLibrary& zip = *ZipLibrary();  // loaded: the archive is open
    zip_source_t* source = zip.source_file(archive, ZipFileName(sourcePath).constData(), 0, 0);
    if (!source) return false;
    const zip_int64_t index =
        zip.file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip.source_free(source);
        return false;
    }
    zip.set_file_compression(archive, zip_uint64_t(index), method, 0);
    return true;
}

// A copy of `path` in the temporary folder; empty when it could not be made.
QString TemporaryCopy(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) return {};
    const QString folder = TempDir.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : TempDir;
    QTemporaryFile copy(folder + QStringLiteral("finnwick-pack-XXXXXX"));
    copy.setAutoRemove(false);
    if (!copy.open()) return {};
    bool ok = true;
    char buffer[64 * 1024];
    for (qint64 n; ok && (n = source.read(buffer, sizeof buffer)) != 0;)
        ok = n > 0 && copy.write(buffer, n) == n;
    copy.close();
    if (!ok) {
        QFile::remove(copy.fileName());
        return {};
    }
    return copy.fileName();
}

}  // namespace

void ZipPaths(const QString& zipFile, const QStringList& paths, const QString& base,
              TZipCompression compression) {
    if (paths.isEmpty()) return;
    const QString prefix = IncludeTrailingPathDelimiter(base);
    const zip_int32_t method =
        compression == TZipCompression::Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;

    const TZipLibrary* zip = ZipLibrary();
    if (!zip) return;
    int error = 0;
    zip_t* archive = zip->open(ZipFileName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return;

    QStringList temporaryCopies;  // read when the archive is closed, removed afterwards
    for (const QString& path : paths) {
        if (IsSymbolicLink(path)) continue;  // a folder given as a link: not its target
        QStringList files;
        const QFileInfo info(path);
        if (info.isDir())
            files = ListFilesRecursively(path);
        else if (info.isFile())
            files << path;
        for (const QString& file : files) {
            if (!file.startsWith(prefix)) continue;  // would not get a relative name
            QString name = file.mid(prefix.size());
            name.replace(PathDelim, QLatin1Char('/'));
            const QByteArray entryName = name.toUtf8();
            if (AddFileEntry(archive, file, entryName, method)) continue;
            const QString copy = TemporaryCopy(file);
            if (copy.isEmpty()) continue;
            if (AddFileEntry(archive, copy, entryName, method))
                temporaryCopies << copy;
            else
                QFile::remove(copy);
        }
    }
    if (zip->close(archive) != 0) zip->discard(archive);
    for (const QString& copy : temporaryCopies) QFile::remove(copy);
}
