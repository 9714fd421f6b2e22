// How many desktop icons are selected, read over the accessibility bus (AT-SPI) from the
// desktop manager (the process of the desktop window): the Selection of its desktop window. Answers
// only where the desktop manager loaded the AT-SPI bridge (GTK_MODULES=gail:atk-bridge or the
// session's accessibility setting); otherwise, and on any failure, the count is 0.
// Main thread only. The accessibility bus's address is asked for in the background
// (Prepare); the count itself is read synchronously with a short timeout.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace platform::x11 {

class AtspiDesktopSelection {
public:
    AtspiDesktopSelection();
    ~AtspiDesktopSelection();

    // Starts looking up the accessibility bus without waiting (starting the bus can take a
    // moment); until it is known, SelectedCount() answers 0 at once.
    void Prepare();
    // Selected icons; 0 when AT-SPI does not answer.
    int SelectedCount();
    // The count, or nothing when AT-SPI did not answer. `wait`: look the bus up synchronously
    // if it is not known yet (for tests and diagnostics).
    std::optional<int> TrySelectedCount(bool wait = false);
    // One line per accessible node of the desktop manager (diagnostics).
    QStringList DescribeTree(int maxNodes = 200);
    // The desktop icons with their screen rectangles, as the desktop manager reports them
    // (diagnostics and tests: where an icon really is, whatever the grid or the font).
    struct Icon {
        QString name;
        QRect extents;
    };
    std::vector<Icon> Icons();

private:
    struct Node {
        QString service;
        QString path;
    };
    bool Connect(bool wait);
    bool FindSelectionNode();
    std::optional<Node> FindDesktopApp();
    std::optional<int> ReadSelectedCount(const Node& node);

    std::unique_ptr<QObject> replies_;  // context of the pending address look-up
    bool preparing_ = false;
    QString address_;
    std::optional<QDBusConnection> bus_;
    std::optional<Node> selection_;
    qint64 retryAfterMs_ = 0;
};

}  // namespace platform::x11
