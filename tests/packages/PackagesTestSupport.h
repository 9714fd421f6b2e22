// Shared pieces of the package tests: a private data folder, an answerer for the program's
// message boxes, hand-made zip archives and snapshots of folder trees.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "app/AppConfig.h"
#include "support/Paths.h"
#include "themes/Packages.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace packages_test {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deterministic bytes that do not compress, like the pixels of a PNG.
inline QByteArray NoiseBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

// Every file, folder and link below `root`: a file by its content's hash, a link by its
// target. Links are not followed.
inline std::map<QString, QByteArray> TreeSnapshot(const QString& root) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = QDir(root).relativeFilePath(path);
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

// One entry of a hand-made archive.
struct TZipSpec {
    QByteArray name;
    QByteArray data;
    bool deflate = true;
    quint32 unixMode = 0;  // with a file type (S_IFLNK | 0777): stored as Unix attributes
};

inline bool WriteZip(const QString& path, const std::vector<TZipSpec>& entries) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const TZipSpec& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.data.constData(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (e.unixMode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             e.unixMode << 16);
    }
    return zip_close(archive) == 0;
}

// Entry names of an archive, in archive order.
inline QStringList ZipEntryNames(const QString& path) {
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    return names;
}

// Answers the program's message boxes in order with the given buttons (OK when the list
// runs out) and records what they said.
class TMessageBoxAnswerer {
public:
    struct TShown {
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    explicit TMessageBoxAnswerer(std::vector<QMessageBox::StandardButton> answers = {})
        : FAnswers(std::move(answers)) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenBox(); });
        FTimer.start();
    }

    std::vector<TShown> shown;
    // Runs while a box is open, before it is answered (what the user does meanwhile).
    std::function<void()> whileOpen;

    QStringList Texts() const {
        QStringList texts;
        for (const TShown& s : shown) texts << s.text;
        return texts;
    }

private:
    void AnswerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes live on the stack, so a later one may reuse an earlier one's address.
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        shown.push_back({box->text(), box->standardButtons()});
        if (whileOpen) whileOpen();
        const QMessageBox::StandardButton answer =
            FNext < FAnswers.size() ? FAnswers[FNext++] : QMessageBox::Ok;
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    std::vector<QMessageBox::StandardButton> FAnswers;
    size_t FNext = 0;
    QTimer FTimer;
};

// A private data folder for each test; the program's folder globals point into it.
class PackagesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        saved = {DataRoot, WidgetsDir, ThemesDir, PackagedDir, TempDir};
        UseDataRoot(tmp.filePath("data") + "/");
        TempDir = tmp.filePath("temp") + "/";
        QDir().mkpath(TempDir);
        SetPackageRevealer([this](const QString& path) { revealed << path; });
        PendingCmd = {};
    }

    void TearDown() override {
        DataRoot = saved[0];
        WidgetsDir = saved[1];
        ThemesDir = saved[2];
        PackagedDir = saved[3];
        TempDir = saved[4];
        SetPackageRevealer({});
        PackageLimits() = TPackageLimits{};
        PendingCmd = {};
    }

    void UseDataRoot(const QString& root) {
        DataRoot = root;
        WidgetsDir = root + "Widgets/";
        ThemesDir = root + "Themes/";
        PackagedDir = root + "Packaged/";
        QDir().mkpath(WidgetsDir);
        QDir().mkpath(ThemesDir);
    }

    // An installed fish with a description, a picture strip and a file in a subfolder.
    void MakeFish(const QString& folder, quint32 seed = 1) {
        const QString dir = WidgetsDir + folder + "/";
        ASSERT_TRUE(WriteBytes(dir + "skin.ini", "[skin]\nname=" + folder.toUtf8() + "\n"));
        ASSERT_TRUE(WriteBytes(dir + "right.png", NoiseBytes(5000, seed)));
        ASSERT_TRUE(WriteBytes(dir + "extra/notes.txt", "notes of " + folder.toUtf8()));
    }

    void MakeTheme(const QString& name, const QByteArray& document) {
        const QString dir = ThemesDir + name + "/";
        ASSERT_TRUE(WriteBytes(dir + "theme.fwkt", document));
        ASSERT_TRUE(WriteBytes(dir + "wall.jpg", NoiseBytes(8000, 7)));
    }

    QTemporaryDir tmp;
    QStringList saved;
    QStringList revealed;
};

}  // namespace packages_test
