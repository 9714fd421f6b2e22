// Shared pieces of the fuzz targets: a Qt application on the offscreen platform, a check that
// stops the run on a broken promise, and snapshots of folder trees.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzz_support {

// A broken promise is a fault like a crash: libFuzzer keeps the input that showed it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// The application the widgets and pictures need; made once for the whole run. Qt's warnings
// about broken pictures (thousands a minute) are not shown.
inline void StartOffscreenApplication() {
    if (QCoreApplication::instance()) return;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "finnwick-fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every file, folder and link below `root` (without following links), relative to it: a
// file by its content's hash, a link by its target. Paths starting with `skip` are left out.
inline std::map<QString, QByteArray> TreeSnapshot(const QString& root,
                                                  const QString& skip = QString()) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (!skip.isEmpty() && (rel == skip || rel.startsWith(skip + u'/'))) continue;
        const QFileInfo info(path);
        if (info.isSymLink())
            tree[rel] = "link:" + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            tree[rel] = "folder";
        else
            tree[rel] =
                QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha256).toHex();
    }
    return tree;
}

}  // namespace fuzz_support
