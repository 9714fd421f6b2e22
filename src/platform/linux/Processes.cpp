// Starting programs, opening addresses, showing a file in the file manager, trimming memory.
#include <malloc.h>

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
    // A trim walks the whole heap: only when the heap grew by a few MiB since the last one.
    constexpr std::size_t kGrowthBytes = 4u << 20;
    static std::size_t heapAfterLastTrim = 0;
    auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.arena + info.hblkhd;
    };
    if (heap() < heapAfterLastTrim + kGrowthBytes) return;
    malloc_trim(0);
    heapAfterLastTrim = heap();
}

}  // namespace platform
