// Per-user registration on the freedesktop desktop: the autostart entry (start with the
// session) and the two package file types (MIME package, application entry, default
// handler). Like the registry on Windows, nothing is written that already holds the wanted
// value, and every failure is swallowed. An installed program leaves the file types to the
// desktop entry installed with it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>

#include "platform/Platform.h"

namespace platform {

namespace {

QString EnvPath(const char* name, const char* fallbackBelowHome) {
    const char* v = std::getenv(name);
    if (v && *v == '/') return QString::fromLocal8Bit(v);
    const char* home = std::getenv("HOME");
    return QString::fromLocal8Bit(home ? home : "") + QLatin1Char('/') +
           QLatin1String(fallbackBelowHome);
}

QString ConfigHome() {
    return EnvPath("XDG_CONFIG_HOME", ".config");
}
QString DataHome() {
    return EnvPath("XDG_DATA_HOME", ".local/share");
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `content` unless the file already holds exactly that; true when it wrote.
bool WriteIfDifferent(const QString& path, const QByteArray& content) {
    if (QFileInfo::exists(path) && ReadAll(path) == content) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // Unbuffered: a short write shows here instead of committing a truncated file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (f.write(content) != content.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// One argument of a desktop entry's Exec key: quoted, with the characters the standard
// reserves escaped, then the string-level escaping of backslashes; '%' doubled.
QString QuoteExecArg(const QString& arg) {
    QString quoted;
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A desktop entry's string value: backslashes and control characters escaped.
QString EscapeString(QString value) {
    value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return value;
}

// The program path named by the first argument of an Exec value.
QString FirstExecArg(QString value) {
    value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    value = value.trimmed();
    QString out;
    if (value.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < value.size(); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
                out += value[++i];
            } else if (value[i] == QLatin1Char('"')) {
                break;
            } else {
                out += value[i];
            }
        }
    } else {
        out = value.section(QLatin1Char(' '), 0, 0);
    }
    out.replace(QLatin1String("%%"), QLatin1String("%"));
    return out;
}

QString DesktopKey(const QByteArray& content, const QString& key) {
    for (const QString& line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(key + QLatin1Char('='))) return t.mid(key.size() + 1);
    }
    return {};
}

// Sets key=value in [section] of an ini-like text (mimeapps.list), keeping everything else.
QByteArray SetIniValue(const QByteArray& content, const QString& section, const QString& key,
                       const QString& value) {
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) start = i;
    const QString entry = key + QLatin1Char('=') + value;
    if (start < 0) {
        if (!lines.isEmpty()) lines << QString();
        lines << header << entry;
    } else {
        qsizetype end = start + 1;
        bool done = false;
        for (; end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')); ++end) {
            if (lines[end].trimmed().section(QLatin1Char('='), 0, 0).trimmed() == key) {
                lines[end] = entry;
                done = true;
            }
        }
        if (!done) {
            while (end > start + 1 && lines[end - 1].trimmed().isEmpty()) --end;
            lines.insert(end, entry);
        }
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// True when the program runs from an installation (a distribution package, `cmake --install`)
// whose own desktop entry in <prefix>/share/applications opens `mime`: that entry and the
// MIME types installed beside it serve every user, and per-user copies would shadow them
// (and outlive the package's removal).
bool InstalledEntryOpens(const QString& exePath, const QString& mime) {
    const QString entry = QFileInfo(exePath).absolutePath() +
                          QStringLiteral("/../share/applications/" FINNWICK_APP_ID ".desktop");
    return DesktopKey(ReadAll(entry), QStringLiteral("MimeType"))
        .split(QLatin1Char(';'), Qt::SkipEmptyParts)
        .contains(mime);
}

// The desktop's caches are refreshed in the background: start-up does not wait for them.
void RunTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return;
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.startDetached();
}

}  // namespace

// TryExec: once the program is gone (a removed package), the session skips the entry
// instead of failing to start it at every login.
void SetAutoRun(const std::string& valueName, const std::string& exePath, bool enabled) {
    const QString file = ConfigHome() + QStringLiteral("/autostart/") +
                         QString::fromStdString(valueName) + ".desktop";
    if (!enabled) {
        QFile::remove(file);
        return;
    }
    const QString exe = QString::fromStdString(exePath);
    const QString current = FirstExecArg(DesktopKey(ReadAll(file), QStringLiteral("Exec")));
    if (QFileInfo::exists(file) &&
        current.trimmed().compare(exe.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    const QString content =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Comment=Fish swimming on the desktop\n"
            "TryExec=%3\n"
            "Exec=%2\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(QString::fromStdString(valueName), QuoteExecArg(exe), EscapeString(exe));
    WriteIfDifferent(file, content.toUtf8());
}

void RegisterPackageType(const std::string& ext, const std::string& typeName,
                         const std::string& appName, const std::string& exePath,
                         const std::string& iconPath) {
    const QString type = QString::fromStdString(typeName);
    const QString mime = QStringLiteral("application/x-") + type.toLower().replace('_', '-');
    const QString iconName = QString(mime).replace('/', '-');
    const QString glob = QLatin1Char('*') + QString::fromStdString(ext).toLower();
    const QString app = QString::fromStdString(appName);
    const QString desktopId = app.toLower() + QStringLiteral(".desktop");
    if (InstalledEntryOpens(QString::fromStdString(exePath), mime)) return;
    bool mimeChanged = false;
    bool appsChanged = false;

    // The type's icon, from the PNG beside the given icon file.
    const QFileInfo icon(QString::fromStdString(iconPath));
    const QString png = icon.absolutePath() + QLatin1Char('/') + icon.completeBaseName() + ".png";
    if (QFileInfo::exists(png))
        mimeChanged |= WriteIfDifferent(
            DataHome() + QStringLiteral("/icons/hicolor/128x128/mimetypes/") + iconName + ".png",
            ReadAll(png));

    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"%1\">\n"
            "    <comment>%2</comment>\n"
            "    <sub-class-of type=\"application/zip\"/>\n"
            "    <glob pattern=\"%3\"/>\n"
            "    <icon name=\"%4\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n")
            .arg(mime, app + QLatin1Char(' ') + QString(type).replace('_', ' '), glob, iconName);
    mimeChanged |= WriteIfDifferent(
        DataHome() + QStringLiteral("/mime/packages/") + iconName + ".xml", xml.toUtf8());

    // One application entry serves both types: keep the types registered before this one.
    const QString desktopFile = DataHome() + QStringLiteral("/applications/") + desktopId;
    QStringList types = DesktopKey(ReadAll(desktopFile), QStringLiteral("MimeType"))
                            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!types.contains(mime)) types << mime;
    const QString entry =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Comment=Install fish and themes into the desktop aquarium\n"
            "Exec=%2 %f\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "MimeType=%3;\n")
            .arg(app, QuoteExecArg(QString::fromStdString(exePath)), types.join(QLatin1Char(';')));
    appsChanged |= WriteIfDifferent(desktopFile, entry.toUtf8());

    const QString mimeapps = ConfigHome() + QStringLiteral("/mimeapps.list");
    const QByteArray before = ReadAll(mimeapps);
    WriteIfDifferent(mimeapps,
                     SetIniValue(before, QStringLiteral("Default Applications"), mime, desktopId));

    if (mimeChanged) RunTool(QStringLiteral("update-mime-database"), {DataHome() + "/mime"});
    if (appsChanged)
        RunTool(QStringLiteral("update-desktop-database"), {DataHome() + "/applications"});
}

}  // namespace platform
