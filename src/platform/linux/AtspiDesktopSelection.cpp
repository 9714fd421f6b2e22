/*
 * Asks the desktop manager over the accessibility bus how many desktop icons are selected, and
 * lists those icons with their screen rectangles. Connect obtains the bus address and opens the
 * bus, FindDesktopApp picks the desktop manager's application, and FindSelectionNode searches its
 * tree for the node that offers the selection, which stays cached in selection_. The methods that
 * use bus_ need a successful Connect first. D-Bus calls block with a timeout, except the address
 * request in Prepare, and TrySelectedCount pauses its queries after a failure.
 */
#include "platform/linux/AtspiDesktopSelection.h"

#include "platform/linux/X11Desktop.h"

#include <xcb/xcb.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QVariant>
#include <vector>

namespace platform::x11 {
namespace {

// Limits each blocking call by itself, not a whole tree walk, which makes several calls per node.
constexpr int kCallTimeoutMs = 250;
// After AT-SPI failed to answer, do not ask again for a while: every desktop press asks.
constexpr qint64 kRetryDelayMs = 5000;
// Counts the nodes FindSelectionNode examines, not those it has queued.
constexpr int kMaxWalkNodes = 400;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kSelection = QStringLiteral("org.a11y.atspi.Selection");

QDBusMessage Call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, path, interface, method);
    msg.setArguments(args);
    return bus.call(msg, QDBus::Block, kCallTimeoutMs);
}

// The reply to Get wraps the value in a D-Bus variant, which is taken off here. An error or a
// timeout gives an invalid QVariant, so ReadSelectedCount can tell a failed read from a count of
// 0.
QVariant Property(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& name) {
    const QDBusMessage reply =
        Call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
}

struct Ref {
    QString service;
    QString path;
};

// The reply is an array of structures, each a bus name and an object path, and must be read in
// that order. Each child keeps its own service because it can live on another connection than its
// parent, as the applications below the registry do. A failed call looks the same as a node
// without children.
std::vector<Ref> Children(QDBusConnection& bus, const Ref& node) {
    std::vector<Ref> out;
    const QDBusMessage reply =
        Call(bus, node.service, node.path, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const QDBusArgument arg = reply.arguments().front().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Ref child;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> child.service >> path;
        arg.endStructure();
        child.path = path.path();
        out.push_back(child);
    }
    arg.endArray();
    return out;
}

QStringList Interfaces(QDBusConnection& bus, const Ref& node) {
    const QDBusMessage reply =
        Call(bus, node.service, node.path, kAccessible, QStringLiteral("GetInterfaces"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().front().toStringList();
}

QString RoleName(QDBusConnection& bus, const Ref& node) {
    const QDBusMessage reply =
        Call(bus, node.service, node.path, kAccessible, QStringLiteral("GetRoleName"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().front().toString();
}

QString Name(QDBusConnection& bus, const Ref& node) {
    return Property(bus, node.service, node.path, kAccessible, QStringLiteral("Name")).toString();
}

std::optional<QRect> ScreenExtents(QDBusConnection& bus, const Ref& node) {
    // Typed uint because the method expects an unsigned coordinate type; 0 asks for positions
    // relative to the screen, not to the window.
    constexpr uint kScreenCoordinates = 0;
    const QDBusMessage reply =
        Call(bus, node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
             QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QDBusArgument arg = reply.arguments().front().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return QRect(x, y, w, h);
}

}  // namespace

// replies_ is parent and context of the pending address request. It is destroyed with this object,
// which drops the request's handler before it could use a dangling this.
AtspiDesktopSelection::AtspiDesktopSelection() : replies_(std::make_unique<QObject>()) {}

AtspiDesktopSelection::~AtspiDesktopSelection() = default;

namespace {
QDBusMessage AddressRequest() {
    // The accessibility bus is a bus of its own; the session bus tells its address.
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
}
}  // namespace

// Asks for the address without blocking and only stores it; a later Connect opens the bus.
// preparing_ keeps a second request from starting while one is under way. An error reply leaves
// address_ empty, so the next call asks again.
void AtspiDesktopSelection::Prepare() {
    if (preparing_ || !address_.isEmpty()) return;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return;
    preparing_ = true;
    auto* pending =
        new QDBusPendingCallWatcher(session.asyncCall(AddressRequest(), 5000), replies_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, replies_.get(), [this, pending] {
        preparing_ = false;
        const QDBusMessage reply = pending->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address_ = reply.arguments().front().toString();
        pending->deleteLater();
    });
}

// Without wait, a missing address only starts Prepare and returns false, so a later call can
// succeed once the reply has arrived. With wait, the address request may block for up to 5000 ms.
// A known address is used again when the bus has to be reopened.
bool AtspiDesktopSelection::Connect(bool wait) {
    if (bus_ && bus_->isConnected()) return true;
    if (address_.isEmpty()) {
        if (!wait) {
            Prepare();
            return false;
        }
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected()) return false;
        const QDBusMessage reply = session.call(AddressRequest(), QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        address_ = reply.arguments().front().toString();
        if (address_.isEmpty()) return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("finnwick-atspi"));
    if (!bus.isConnected()) return false;
    bus_ = bus;
    return true;
}

std::optional<AtspiDesktopSelection::Node> AtspiDesktopSelection::FindDesktopApp() {
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
    // The application that owns the desktop window, known by its process; by name where the
    // window does not tell its process.
    const std::vector<std::uint32_t> pid =
        Property32(FindDesktopManagerWindow(), InternAtom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    for (const Ref& app : Children(*bus_, registry)) {
        if (!pid.empty()) {
            // The accessible itself is identified by its connection, so the bus daemon is asked
            // which process owns that connection.
            const QDBusMessage reply = Call(
                *bus_, QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("GetConnectionUnixProcessID"), {app.service});
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().front().toUInt() == pid.front())
                return Node{app.service, app.path};
            // With a known process id the names are not tried, so another process with a matching
            // name is not taken for the desktop.
            continue;
        }
        const QString name = Name(*bus_, app).toLower();
        if (name.contains(QLatin1String("pcmanfm")) || name.contains(QLatin1String("xfdesktop")))
            return Node{app.service, app.path};
    }
    return std::nullopt;
}

// Drops the cached node first, so selection_ stays empty when the search fails.
bool AtspiDesktopSelection::FindSelectionNode() {
    selection_.reset();
    const std::optional<Node> app = FindDesktopApp();
    if (!app) return false;
    // The desktop window ("Desktop", or the icon view inside it) offers the Selection
    // interface for its icons; pcmanfm's file-manager windows come after it. Menus and tab
    // lists offer one too (caja's and nemo's hidden menu bar and tabs come before their icon
    // view): they are passed over, menus with what is in them.
    std::vector<Ref> queue{{app->service, app->path}};
    // Breadth-first walk over a vector that grows inside the loop: nodes are reached by index
    // because push_back may move the elements.
    for (size_t i = 0; i < queue.size() && static_cast<int>(i) < kMaxWalkNodes; ++i) {
        const QString role = RoleName(*bus_, queue[i]);
        if (role.contains(QLatin1String("menu"))) continue;
        // The application root at index 0 is never chosen itself. "page tab" also matches "page
        // tab list"; such nodes are passed over, but unlike those of menus their children are
        // still queued.
        if (i > 0 && !role.contains(QLatin1String("page tab")) &&
            Interfaces(*bus_, queue[i]).contains(kSelection)) {
            selection_ = Node{queue[i].service, queue[i].path};
            return true;
        }
        for (const Ref& child : Children(*bus_, queue[i])) queue.push_back(child);
    }
    return false;
}

// Returns nullopt when the property cannot be read or is not a number, which TrySelectedCount
// takes as a sign of a stale node.
std::optional<int> AtspiDesktopSelection::ReadSelectedCount(const Node& node) {
    const QVariant v =
        Property(*bus_, node.service, node.path, kSelection, QStringLiteral("NSelectedChildren"));
    bool ok = false;
    const int count = v.toInt(&ok);
    if (!v.isValid() || !ok) return std::nullopt;
    return count;
}

std::optional<int> AtspiDesktopSelection::TrySelectedCount(bool wait) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // After a failure at 10000 ms, for example, calls return at once without touching the bus
    // until 15000 ms.
    if (now < retryAfterMs_) return std::nullopt;
    if (!Connect(wait)) {
        // While Prepare's request is still running the address is merely not there yet, so no
        // pause is set and the next call may try again.
        if (!preparing_) retryAfterMs_ = now + kRetryDelayMs;
        return std::nullopt;
    }
    // A cached node goes stale when the desktop manager restarts: look it up again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // When a fresh search finds nothing, a second attempt is pointless and the pause below
        // begins.
        if (!selection_ && !FindSelectionNode()) break;
        if (const std::optional<int> count = ReadSelectedCount(*selection_)) return count;
        selection_.reset();
    }
    retryAfterMs_ = now + kRetryDelayMs;
    return std::nullopt;
}

// Unknown and nothing selected both come out as 0; TrySelectedCount keeps them apart.
int AtspiDesktopSelection::SelectedCount() {
    return TrySelectedCount().value_or(0);
}

// Lists the tree depth-first, one line per node, indented two spaces per level, up to maxNodes
// lines. Unlike FindSelectionNode it also goes into menus. A selection count that cannot be read
// shows as -1.
QStringList AtspiDesktopSelection::DescribeTree(int maxNodes) {
    QStringList out;
    if (!Connect(true)) return {QStringLiteral("no accessibility bus")};
    const std::optional<Node> app = FindDesktopApp();
    if (!app) return {QStringLiteral("no desktop manager on the accessibility bus")};
    struct Item {
        Ref ref;
        int depth;
    };
    std::vector<Item> stack{{{app->service, app->path}, 0}};
    while (!stack.empty() && out.size() < maxNodes) {
        const Item item = stack.back();
        stack.pop_back();
        QString line = QString(item.depth * 2, QLatin1Char(' ')) + RoleName(*bus_, item.ref) +
                       QStringLiteral(" '") + Name(*bus_, item.ref) + QLatin1Char('\'');
        if (Interfaces(*bus_, item.ref).contains(kSelection)) {
            line +=
                QStringLiteral(" selection=") +
                QString::number(ReadSelectedCount({item.ref.service, item.ref.path}).value_or(-1));
        }
        out << line;
        const std::vector<Ref> children = Children(*bus_, item.ref);
        // Pushed in reverse because the stack hands out the last one first; the children are then
        // listed in their own order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, item.depth + 1});
    }
    return out;
}

std::vector<AtspiDesktopSelection::Icon> AtspiDesktopSelection::Icons() {
    std::vector<Icon> out;
    // The order matters: Connect sets bus_, which the search needs, and past this line selection_
    // is set.
    if (!Connect(true) || (!selection_ && !FindSelectionNode())) return out;
    // the icons are the children of the node that offers the selection
    for (const Ref& child : Children(*bus_, {selection_->service, selection_->path})) {
        // A child that does not tell its extents is left out, so the list can be shorter than the
        // node's children.
        if (const std::optional<QRect> extents = ScreenExtents(*bus_, child))
            out.push_back({Name(*bus_, child), *extents});
    }
    return out;
}

}  // namespace platform::x11
