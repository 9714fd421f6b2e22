// Drives the X11 desktop layer for the end-to-end tests and reports what it sees, one line per
// fact on stdout. Commands:
//   compositing | tray | desktop     exit 0 when a compositor / tray / desktop window is there
//   stack                            top-level windows, bottom to top
//   active                           the active window
//   selected | atspi-tree            selected desktop icons over AT-SPI / the tree read
//   icons                            desktop icons over AT-SPI: "X Y W H NAME" a line
//   waitchange X,Y,W,H [TIMEOUT_MS]   prints "ready" once it has seen that part of the screen,
//                                    then, when it changes, the time in milliseconds since the
//                                    epoch ("timeout" if it does not)
//   shape WINDOW                     "bounding=N input=M": rectangles of each shape kind
//                                    (bounding=0: no bounding shape), then a line
//                                    "input X Y W H" for each rectangle of the input shape
//   wallpaper FILE [STYLE]           platform::SetSystemWallpaper on a thread, with its time
//   normal [X,Y,W,H]                 an ordinary window ("fw-normal")
//   pixels                           puts pixels through WindowPixels into a 32-bit window at
//                                    (0,0): a full half, then frames of 100 rows; prints
//                                    "PIXELS before=KIB after=KIB", the shared buffer's
//                                    resident memory before and after the rows only the full
//                                    half needed were given back, then shows 200 yellow rows
//   upower FILE                      a stand-in for UPower on the system bus
//                                    ($DBUS_SYSTEM_BUS_ADDRESS): OnBattery while FILE exists
//   host shown|covered [--fish X,Y,W,H] [--wall FILE] [--color R,G,B] [--control FILE] [--move]
//        a host window as the aquarium uses it, with one opaque square fish; hides and shows
//        itself on a desktop double click; the double-click check is off while FILE exists.
#include "platform/Platform.h"
#include "platform/linux/AtspiDesktopSelection.h"
#include "platform/linux/DesktopDoubleClickWatcher.h"
#include "platform/linux/HostWindowKeeper.h"
#include "platform/linux/WindowPixels.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11DesktopHost.h"
#include "platform/linux/X11EventSource.h"

#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace platform::x11;

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString Hex(std::uint32_t id) {
    return QStringLiteral("0x") + QString::number(id, 16);
}

QRect ParseRect(const QString& text, QRect fallback) {
    const QStringList v = text.split(QLatin1Char(','));
    if (v.size() != 4) return fallback;
    return QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
}

QString TypeNames(WindowId client) {
    QStringList names;
    for (std::uint32_t atom :
         Property32(client, InternAtom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM)) {
        xcb_connection_t* c = Connection();
        xcb_get_atom_name_reply_t* r =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        if (!r) continue;
        QString name =
            QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
        std::free(r);
        names << name.remove(QStringLiteral("_NET_WM_WINDOW_TYPE_"));
    }
    return names.join(QLatin1Char(','));
}

int PrintStack() {
    xcb_connection_t* c = Connection();
    int index = 0;
    for (WindowId top : TopLevelWindows()) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width > 1 && g->height > 1) {
            const WindowId client = ClientWindowOf(top);
            Say(QStringLiteral("%1 top=%2 client=%3 class=%4 type=%5 geom=%6x%7+%8+%9")
                    .arg(index++)
                    .arg(Hex(top), Hex(client), WindowClass(client), TypeNames(client))
                    .arg(g->width)
                    .arg(g->height)
                    .arg(g->x)
                    .arg(g->y));
        }
        std::free(a);
        std::free(g);
    }
    return 0;
}

bool SelectionOwned(const char* name) {
    xcb_connection_t* c = Connection();
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, InternAtom(name)), nullptr);
    const bool owned = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
    return owned;
}

// The wallpaper as a fill-mode desktop shows it: scaled to cover the screen, centred.
QImage FillScreen(const QImage& picture, QSize screen) {
    if (picture.isNull()) return {};
    QImage canvas(screen, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target(QPoint(0, 0), picture.size().scaled(screen, Qt::KeepAspectRatioByExpanding));
    target.moveCenter(QRect(QPoint(0, 0), screen).center());
    p.drawImage(target, picture);
    return canvas;
}

class ProbeHost : public QWidget {
public:
    bool covered = false;
    const X11DesktopHost* desktop = nullptr;
    QRect fish;
    QColor fishColor{255, 0, 0};
    QColor coverColor{0, 128, 128};
    QImage wall;  // screen-sized

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (covered) {
            if (wall.isNull())
                p.fillRect(e->rect(), coverColor);
            else
                p.drawImage(e->rect(), wall, e->rect());
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(e->rect(), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // Without a compositor only the fish's shape is on screen; under the fish the
            // wallpaper is painted by us, so that its edges blend with the right picture.
            if (desktop && desktop->PaintsWallpaperItself() && !wall.isNull())
                p.drawImage(fish, wall, fish);
        }
        // opaque left half, half-transparent right half: edges of real fish are like that
        QRect left = fish;
        left.setWidth(fish.width() / 2);
        p.fillRect(left, fishColor);
        QColor translucent = fishColor;
        translucent.setAlpha(128);
        p.fillRect(QRect(left.right() + 1, fish.top(), fish.width() - left.width(), fish.height()),
                   translucent);
    }
    void mousePressEvent(QMouseEvent* e) override {
        Say(QStringLiteral("FISH_PRESS %1,%2")
                .arg(int(e->globalPosition().x()))
                .arg(int(e->globalPosition().y())));
    }
};

int RunHost(QApplication& app, const QStringList& args) {
    auto value = [&](const char* key, const QString& fallback = {}) {
        const int i = args.indexOf(QLatin1String(key));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    ProbeHost host;
    host.covered = args.value(2) == QLatin1String("covered");
    host.fish = ParseRect(value("--fish"), QRect(400, 300, 120, 80));
    const QRect screen = app.primaryScreen()->geometry();
    if (args.contains(QLatin1String("--wall")))
        host.wall = FillScreen(QImage(value("--wall")), screen.size());
    if (args.contains(QLatin1String("--color"))) {
        const QStringList c = value("--color").split(QLatin1Char(','));
        host.coverColor = QColor(c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt());
    }
    host.setWindowTitle(QStringLiteral("fw-host"));
    // set up exactly as the aquarium's main window does
    X11DesktopHost desktop(&host, host.covered ? X11DesktopHost::Mode::IconsCovered
                                               : X11DesktopHost::Mode::IconsShown);
    const WindowId id = static_cast<WindowId>(host.winId());
    host.setGeometry(desktop.WindowGeometry(screen.size()));
    host.desktop = &desktop;
    desktop.SetFishRegion(QRegion(host.fish));
    QObject::connect(&desktop, &X11DesktopHost::compositingChanged, [&](bool on) {
        Say(QStringLiteral("COMPOSITING %1").arg(int(on)));
        host.update();
    });
    HostWindowKeeper& keeper = *desktop.Keeper();
    QObject::connect(&keeper, &HostWindowKeeper::restacked,
                     [&] { Say(QStringLiteral("RESTACKED %1").arg(keeper.Corrections())); });
    DesktopDoubleClickWatcher& watcher = *desktop.DoubleClicks();
    int toggles = 0;
    QObject::connect(&watcher, &DesktopDoubleClickWatcher::pressJudged,
                     [](bool counted) { Say(QStringLiteral("JUDGED %1").arg(int(counted))); });
    QObject::connect(&desktop, &X11DesktopHost::desktopDoubleClicked, [&] {
        ++toggles;
        const bool show = !host.isVisible();
        Say(QStringLiteral("TOGGLE %1 %2").arg(toggles).arg(show ? "show" : "hide"));
        if (show) {
            host.show();
            desktop.Placed();
        } else {
            host.hide();
        }
    });
    // --move: the fish swims one pixel every 10 ms, as the aquarium's fish do
    QTimer swim;
    if (args.contains(QLatin1String("--move"))) {
        QObject::connect(&swim, &QTimer::timeout, [&] {
            const QRect old = host.fish;
            host.fish.translate(1, 0);
            if (host.fish.left() > screen.width()) host.fish.moveLeft(-host.fish.width());
            desktop.SetFishRegion(QRegion(host.fish));
            host.update(old.united(host.fish));
        });
        swim.start(10);
    }
    const QString control = value("--control");
    QTimer controlTimer;
    if (!control.isEmpty()) {
        QObject::connect(&controlTimer, &QTimer::timeout, [&] {
            const bool enabled = !QFileInfo::exists(control);
            if (enabled != watcher.Enabled()) {
                desktop.SetDoubleClickEnabled(enabled);
                Say(QStringLiteral("DBLCLICK %1").arg(enabled ? "on" : "off"));
            }
        });
        controlTimer.start(100);
    }

    host.show();
    desktop.Placed();
    Say(QStringLiteral("READY win=%1 compositing=%2 xi2=%3")
            .arg(Hex(id))
            .arg(int(IsCompositing()))
            .arg(int(watcher.IsWatching())));
    return app.exec();
}

int RunNormal(QApplication& app, const QStringList& args) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("fw-normal"));
    window.setGeometry(ParseRect(args.value(2), QRect(700, 500, 300, 200)));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 200));
    window.setPalette(palette);
    window.show();
    Say(QStringLiteral("NORMAL win=%1").arg(Hex(static_cast<WindowId>(window.winId()))));
    return app.exec();
}

// org.freedesktop.UPower's OnBattery property, read with Properties.Get/GetAll and told with
// PropertiesChanged, as the program listens to it.
class UPowerStandIn : public QDBusVirtualObject {
public:
    explicit UPowerStandIn(QString flagFile) : flagFile_(std::move(flagFile)) {}
    bool OnBattery() const { return QFileInfo::exists(flagFile_); }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")) return false;
        QDBusMessage reply;
        if (message.member() == QLatin1String("Get"))
            reply = message.createReply(QVariant::fromValue(QDBusVariant(OnBattery())));
        else if (message.member() == QLatin1String("GetAll"))
            reply = message.createReply(QVariantMap{{QStringLiteral("OnBattery"), OnBattery()}});
        else
            return false;
        bus.send(reply);
        return true;
    }

private:
    QString flagFile_;
};

// Resident kilobytes of this process's System V shared memory (WindowPixels' buffer).
long SharedMemoryResidentKib() {
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps) return -1;
    long total = 0, kib = 0;
    bool inShared = false;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2)  // a mapping's first line
            inShared = std::strstr(line, "/SYSV") != nullptr;
        if (inShared && std::sscanf(line, "Rss: %ld kB", &kib) == 1) total += kib;
    }
    std::fclose(smaps);
    return total;
}

int RunPixels() {
    xcb_connection_t* c = Connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_visualid_t visual = 0;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                visual = v.data->visual_id;
                break;
            }
    }
    if (!visual) return 2;
    const xcb_colormap_t colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    const WindowId window = xcb_generate_id(c);
    const std::uint32_t values[] = {0, 0, 1, colormap};  // back, border, override, colormap
    xcb_create_window(
        c, 32, window, screen->root, 0, 0, 1024, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
        values);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    WindowPixels pixels(window, 1024, 1024);
    if (!pixels.Usable()) return 2;
    const int half = pixels.Rows() / 2;
    auto pass = [&](int which, int rows, std::uint32_t colour) {
        pixels.Claim(which);
        std::uint32_t* first = pixels.Memory() + std::size_t(which) * half * 1024;
        std::fill(first, first + std::size_t(rows) * 1024, colour);
        pixels.Put(0, which * half, 1024, rows, 0, 0);
        pixels.Release(which);
    };
    pass(0, half, 0xff0000ff);  // an exposure: the whole half
    pass(1, 100, 0xffff0000);
    const long before = SharedMemoryResidentKib();
    // frames from now on: the rows beyond theirs are given back once the frames have shown
    // for a while that they need no more (the first while still saw the exposure)
    for (int i = 0; i < 2 * WindowPixels::kQuietPasses; ++i) {
        pass(0, 100, 0xff00ff00);
        pass(1, 100, 0xffff0000);
    }
    const long after = SharedMemoryResidentKib();
    pass(1, 100, 0xffff0000);
    pass(0, 200, 0xffffff00);  // memory given back is still usable
    // frames that need 300 rows and 100 by turns keep their 300 rows resident
    for (int i = 0; i < 2 * WindowPixels::kQuietPasses; ++i) {
        pass(1, 100, 0xffff0000);
        pass(0, i % 2 ? 100 : 300, 0xffffff00);
    }
    pass(1, 100, 0xffff0000);
    pixels.Claim(0);
    const int steady = pixels.TouchedRows(0);
    pass(0, 200, 0xffffff00);
    pixels.Claim(1);
    pixels.Claim(0);
    Say(QStringLiteral("PIXELS before=%1 after=%2 steady=%3").arg(before).arg(after).arg(steady));
    std::this_thread::sleep_for(std::chrono::seconds(20));
    return 0;
}

// Pixels drawn into a window over some seconds, as the server reports each drawing request's
// rectangles (the benchmark compares what the aquarium and xfishtank change a second).
int RunDamage(WindowId window, int seconds) {
    xcb_connection_t* c = Connection();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) return 2;
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t id = xcb_generate_id(c);
    xcb_damage_create(c, id, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    quint64 rects = 0, pixels = 0;
    while (clock.elapsed() < seconds * 1000) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c)) return 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if ((event->response_type & 0x7f) == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            ++rects;
            pixels += quint64(notify->area.width) * notify->area.height;
        }
        std::free(event);
    }
    xcb_damage_destroy(c, id);
    xcb_flush(c);
    Say(QStringLiteral("DAMAGE rects=%1 pixels=%2 per_second=%3")
            .arg(rects)
            .arg(pixels)
            .arg(double(pixels) / seconds, 0, 'f', 0));
    return 0;
}

int RunUPower(const QStringList& args) {
    QDBusConnection bus = QDBusConnection::systemBus();
    auto* upower = new UPowerStandIn(args.value(2));
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UPower"), upower) ||
        !bus.registerService(QStringLiteral("org.freedesktop.UPower"))) {
        Say(QStringLiteral("no bus: ") + bus.lastError().message());
        return 1;
    }
    Say(QStringLiteral("UPOWER ready"));
    bool last = upower->OnBattery();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (upower->OnBattery() == last) return;
        last = !last;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/UPower"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.UPower")
                << QVariantMap{{QStringLiteral("OnBattery"), last}} << QStringList();
        bus.send(changed);
    });
    poll.start(100);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("host") || command == QLatin1String("normal")) {
        QApplication app(argc, argv);
        if (command == QLatin1String("normal")) return RunNormal(app, app.arguments());
        return RunHost(app, app.arguments());
    }
    // The quick queries the tests run many times need no GUI.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (command == QLatin1String("upower")) return RunUPower(args);
    if (!HasDisplay()) {
        Say(QStringLiteral("no X display"));
        return 2;
    }
    if (command == QLatin1String("compositing")) return IsCompositing() ? 0 : 1;
    if (command == QLatin1String("pixels")) return RunPixels();
    if (command == QLatin1String("tray")) return SelectionOwned("_NET_SYSTEM_TRAY_S0") ? 0 : 1;
    if (command == QLatin1String("desktop")) {  // every window of the desktop type
        int found = 0;
        for (WindowId top : TopLevelWindows()) {
            const WindowId client = ClientWindowOf(top);
            if (!IsDesktopTypeWindow(client)) continue;
            Say(QStringLiteral("%1 class=%2").arg(Hex(client), WindowClass(client)));
            ++found;
        }
        return found ? 0 : 1;
    }
    if (command == QLatin1String("stack")) return PrintStack();
    if (command == QLatin1String("damage") && args.size() > 3) {  // damage WINDOW|root SECONDS
        const WindowId window =
            args[2] == QLatin1String("root") ? RootWindow() : args[2].toUInt(nullptr, 0);
        return RunDamage(window, std::max(1, args[3].toInt()));
    }
    if (command == QLatin1String("close") && args.size() > 2) {
        // Asks the window manager to close a window, as a pager or a taskbar's Close does.
        bool ok = false;
        const WindowId window = args[2].toUInt(&ok, 0);
        if (!ok) return 2;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = InternAtom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;  // from a pager
        xcb_send_event(Connection(), 0, RootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(Connection());
        return 0;
    }
    if (command == QLatin1String("active")) {
        const WindowId active = ActiveWindow();
        Say(QStringLiteral("%1 class=%2").arg(Hex(active), WindowClass(active)));
        return 0;
    }
    if (command == QLatin1String("selected")) {
        AtspiDesktopSelection selection;
        const std::optional<int> count = selection.TrySelectedCount(true);
        Say(count ? QString::number(*count) : QStringLiteral("none"));
        return count ? 0 : 1;
    }
    if (command == QLatin1String("icons")) {
        const auto icons = AtspiDesktopSelection().Icons();
        for (const AtspiDesktopSelection::Icon& icon : icons) {
            const QRect& r = icon.extents;
            Say(QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(icon.name));
        }
        return icons.empty() ? 1 : 0;
    }
    if (command == QLatin1String("waitchange")) {
        QElapsedTimer since;
        since.start();
        const QRect r = ParseRect(args.value(2), QRect(0, 0, 100, 100));
        const qint64 timeoutMs = args.value(3, QStringLiteral("10000")).toLongLong();
        xcb_connection_t* c = Connection();
        auto grab = [&] {
            auto* reply =
                xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, RootWindow(), r.x(),
                                                  r.y(), r.width(), r.height(), ~0u),
                                    nullptr);
            QByteArray pixels;
            if (reply)
                pixels = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                                    xcb_get_image_data_length(reply));
            std::free(reply);
            return pixels;
        };
        const QByteArray first = grab();
        Say(QStringLiteral("ready"));
        while (since.elapsed() < timeoutMs) {
            if (grab() != first) {
                Say(QString::number(QDateTime::currentMSecsSinceEpoch()));
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Say(QStringLiteral("timeout"));
        return 1;
    }
    if (command == QLatin1String("shape")) {
        const auto window = static_cast<WindowId>(args.value(2).toUInt(nullptr, 0));
        xcb_connection_t* c = Connection();
        auto* extents =
            xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
        const bool boundingShaped = extents && extents->bounding_shaped;
        std::free(extents);
        auto count = [&](xcb_shape_kind_t kind) {
            auto* reply = xcb_shape_get_rectangles_reply(
                c, xcb_shape_get_rectangles(c, window, kind), nullptr);
            const int n = reply ? xcb_shape_get_rectangles_rectangles_length(reply) : -1;
            std::free(reply);
            return n;
        };
        // an unshaped window reports its own rectangle: that is no bounding shape
        Say(QStringLiteral("bounding=%1 input=%2")
                .arg(boundingShaped ? count(XCB_SHAPE_SK_BOUNDING) : 0)
                .arg(count(XCB_SHAPE_SK_INPUT)));
        // then each rectangle of the input shape, in the window's coordinates
        if (auto* input = xcb_shape_get_rectangles_reply(
                c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr)) {
            const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(input);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(input); ++i)
                Say(QStringLiteral("input %1 %2 %3 %4")
                        .arg(r[i].x)
                        .arg(r[i].y)
                        .arg(r[i].width)
                        .arg(r[i].height));
            std::free(input);
        }
        return 0;
    }
    if (command == QLatin1String("atspi-tree")) {
        for (const QString& line : AtspiDesktopSelection().DescribeTree()) Say(line);
        return 0;
    }
    if (command == QLatin1String("wallpaper")) {
        // on a thread of its own, as the aquarium sets it
        QElapsedTimer timer;
        timer.start();
        bool ok = false;
        std::thread setter([&] {
            ok = platform::SetSystemWallpaper(args.value(2).toStdString(),
                                              args.value(3, QStringLiteral("10")).toInt());
        });
        setter.join();
        Say(QStringLiteral("WALLPAPER ok=%1 ms=%2").arg(int(ok)).arg(timer.elapsed()));
        return ok ? 0 : 1;
    }
    Say(QStringLiteral("unknown command"));
    return 2;
}
