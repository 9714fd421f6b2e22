// Starting programs, opening addresses, showing a file in the file manager, trimming memory.
#include <malloc.h>

#include <algorithm>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/Platform.h"

namespace platform {

bool StartProcess(const std::string& exe, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(exe), list);
}

bool OpenUrl(const std::string& url) {
    const QString text = QString::fromStdString(url);
    const QUrl target = QFileInfo::exists(text) ? QUrl::fromLocalFile(text) : QUrl(text);
    return target.isValid() && QDesktopServices::openUrl(target);
}

bool ShowInFileManager(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    // The freedesktop file-manager interface selects the file; without it, open its folder.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

void TrimWorkingSet(std::size_t) {
    // A trim walks the whole heap: only when a MiB or more was freed since the last one (the
    // free bytes held grew). Pages a trim gave back stay counted as free, so the count after
    // a trim is the mark; reusing free memory lowers the mark with it.
    constexpr std::size_t kFreedBytes = 1u << 20;
    static std::size_t freeAfterLastTrim = 0;
    const std::size_t freeNow = mallinfo2().fordblks;
    freeAfterLastTrim = std::min(freeAfterLastTrim, freeNow);
    if (freeNow < freeAfterLastTrim + kFreedBytes) return;
    malloc_trim(0);
    freeAfterLastTrim = mallinfo2().fordblks;
}

}  // namespace platform
