// How many desktop icons are selected, read over the accessibility bus (AT-SPI) from the
// desktop manager (pcmanfm or xfdesktop): the Selection of its desktop window. Answers only
// where the desktop manager loaded the AT-SPI bridge (GTK_MODULES=gail:atk-bridge or the
// session's accessibility setting); otherwise, and on any failure, the count is 0.
// Main thread only; calls are synchronous with a short timeout.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::x11 {

class AtspiDesktopSelection {
public:
    AtspiDesktopSelection();

    // Selected icons; 0 when AT-SPI does not answer.
    int SelectedCount();
    // The count, or nothing when AT-SPI did not answer (for tests and diagnostics).
    std::optional<int> TrySelectedCount();
    // One line per accessible node of the desktop manager (diagnostics).
    QStringList DescribeTree(int maxNodes = 200);

private:
    struct Node {
        QString service;
        QString path;
    };
    bool Connect();
    bool FindSelectionNode();
    std::optional<Node> FindDesktopApp();
    std::optional<int> ReadSelectedCount(const Node& node);

    std::optional<QDBusConnection> bus_;
    std::optional<Node> selection_;
    qint64 retryAfterMs_ = 0;
};

}  // namespace platform::x11
