// Where the program file, the temporary folder and the user's Documents folder are, and the
// file version stamped into the program file.
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <climits>
#include <cstdlib>

#include "platform/Platform.h"

// The version stamp the build writes into every program that links the platform layer.
// GetFileVersionText finds it in the file; __attribute__((used)) keeps it in the binary.
#ifndef FINNWICK_VERSION_TEXT
#define FINNWICK_VERSION_TEXT "1.0.0.0"
#endif
extern "C" __attribute__((used)) const char FinnwickFileVersionStamp[] =
    "\x01"
    "FWK-FILE-VERSION=" FINNWICK_VERSION_TEXT "\x01";

namespace platform {

namespace {

bool IsDir(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithDelim(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_DOCUMENTS_DIR from the user-dirs file, with $HOME expanded.
std::string XdgDocumentsDir() {
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    QFile f(QString::fromStdString(config + "/user-dirs.dirs"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    static const QRegularExpression re(
        QStringLiteral(R"re(^\s*XDG_DOCUMENTS_DIR\s*=\s*"(.*)"\s*$)re"));
    while (!in.atEnd()) {
        const auto m = re.match(in.readLine());
        if (!m.hasMatch()) continue;
        QString value = m.captured(1);
        value.replace(QStringLiteral("$HOME"), QString::fromStdString(home));
        if (value.startsWith(QLatin1Char('/'))) return value.toStdString();
    }
    return {};
}

}  // namespace

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

std::string TempFolder() {
    std::string t = Env("TMPDIR");
    if (!IsDir(t)) t = "/tmp";
    return WithDelim(t);
}

std::string DocumentsFolder() {
    std::string docs = XdgDocumentsDir();
    if (IsDir(docs)) return WithDelim(docs);
    docs = Env("HOME") + "/Documents";
    if (IsDir(docs)) return WithDelim(docs);
    // No Documents folder: the user's data folder, never the temporary folder, which is
    // emptied at reboot and would take the user's fish and themes with it.
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty() && !Env("HOME").empty()) data = Env("HOME") + "/.local/share";
    if (!data.empty()) {
        QDir().mkpath(QString::fromStdString(data));
        if (IsDir(data)) return WithDelim(data);
    }
    return {};
}

std::string FileVersionText(const std::string& path) {
    // The running program's own stamp is the one compiled in: no need to read the file (with
    // its debugging sections it can be tens of MiB, read at every start for the tray's tip).
    if (!path.empty() && path == ExecutablePath()) return FINNWICK_VERSION_TEXT;
    static const QRegularExpression version(
        QStringLiteral(R"(^(\d{1,5})\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})\x01)"));
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "1.0.0.0";
    const QByteArrayView needle(
        "\x01"
        "FWK-FILE-VERSION=");
    // Read in pieces that overlap by a stamp's length, so that reading stops at the stamp
    // (among the constants, well before the debugging sections).
    constexpr qsizetype kPiece = 1 << 20, kOverlap = 64;
    QByteArray data;
    for (;;) {
        const QByteArray more = f.read(kPiece);
        if (more.isEmpty()) break;
        data = data.right(kOverlap) + more;
        for (qsizetype at = data.indexOf(needle); at >= 0; at = data.indexOf(needle, at + 1)) {
            if (at + needle.size() + 32 > data.size() && !f.atEnd()) break;  // in the next piece
            const QString tail = QString::fromLatin1(data.mid(at + needle.size(), 32));
            const auto m = version.match(tail);
            if (m.hasMatch())
                return (m.captured(1) + '.' + m.captured(2) + '.' + m.captured(3) + '.' +
                        m.captured(4))
                    .toStdString();
        }
    }
    return "1.0.0.0";
}

}  // namespace platform
