// platform::SetSystemWallpaper on Linux: hands the picture to whatever draws the desktop
// background (the desktop window of pcmanfm, pcmanfm-qt, caja, nemo or xfdesktop, Plasma,
// GNOME, Cinnamon, MATE; on Wayland Plasma and sway) and otherwise sets the root window's
// background pixmap itself, published for compositors and terminals through
// _XROOTPMAP_ID/ESETROOT_PMAP_ID. Helpers run with argument lists, never through a shell. Safe on a
// background thread: no widgets, its own X connection for the root pixmap. Reports false when the
// picture will not be what the desktop shows (an unknown desktop window covers the root), so that
// the program paints it under the fish itself.
#include "platform/Platform.h"
#include "platform/linux/DesktopSession.h"
#include "platform/linux/DesktopWallpaper.h"
#include "platform/linux/SwayIpc.h"
#include "platform/linux/X11Desktop.h"

#include <xcb/xcb.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

using platform::x11::WallpaperStyle;

constexpr int kHelperTimeoutMs = 5000;

// Runs a helper program and waits for it; a helper that hangs is ended.
bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!output) process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kHelperTimeoutMs)) return false;
    if (!process.waitForFinished(kHelperTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The desktop manager's window (of the desktop type) and its class in lower case
// ("pcmanfm", "pcmanfm-qt", "caja", "nemo-desktop", "xfdesktop", ...); 0 when none runs.
struct DesktopManager {
    platform::x11::WindowId window = 0;
    QString name;
};
DesktopManager RunningDesktopManager() {
    using namespace platform::x11;
    if (!HasDisplay()) return {};
    std::vector<WindowId> clients =
        Property32(RootWindow(), InternAtom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (clients.empty()) {
        for (WindowId top : TopLevelWindows()) clients.push_back(ClientWindowOf(top));
    }
    for (WindowId client : clients) {
        if (IsDesktopTypeWindow(client)) return {client, WindowClass(client).toLower()};
    }
    return {};
}

bool SetWithPcmanfm(const QString& path, WallpaperStyle style) {
    static const char* const kModes[] = {"center", "tile", "stretch", "fit", "crop"};
    // Only ever called while pcmanfm's desktop runs: without one, this command would stay
    // behind as a desktop process of its own.
    return Run(QStringLiteral("pcmanfm"), {QStringLiteral("--set-wallpaper=") + path,
                                           QStringLiteral("--wallpaper-mode=") +
                                               QLatin1String(kModes[static_cast<int>(style)])});
}

// The picture laid out on a screen-sized canvas as the style asks.
QImage Compose(const QImage& picture, QSize screen, WallpaperStyle style) {
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    platform::x11::PaintWallpaper(painter, picture, screen, style);
    return canvas;
}

// The screen's size in pixels, empty without a display.
QSize ScreenSize() {
    xcb_connection_t* c = platform::x11::Connection();
    if (!c) return {};
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == platform::x11::RootWindow())
            return {it.data->width_in_pixels, it.data->height_in_pixels};
    }
    return {};
}

bool SetWithPcmanfmQt(const QString& path, WallpaperStyle style) {
    // Its command line knows no mode that fills the screen: a picture to fill it is laid out
    // here, screen-sized, and stretched there.
    static const char* const kModes[] = {"center", "tile", "stretch", "fit", "stretch"};
    QString picture = path;
    if (style == WallpaperStyle::Fill) {
        const QImage source(path);
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/finnwick");
        const QSize screen = ScreenSize();
        if (source.isNull() || screen.isEmpty() || !QDir().mkpath(folder)) return false;
        // A new name for each picture and screen size: handed the name it shows already, the
        // desktop would keep what it has drawn. The one before is removed.
        const QFileInfo file(path);
        const QString name = QStringLiteral("desktop-wallpaper-%1.png")
                                 .arg(qHash(QStringLiteral("%1|%2|%3x%4")
                                                .arg(path)
                                                .arg(file.lastModified().toMSecsSinceEpoch())
                                                .arg(screen.width())
                                                .arg(screen.height())),
                                      0, 16);
        const QDir dir(folder);
        for (const QString& old :
             dir.entryList({QStringLiteral("desktop-wallpaper-*.png")}, QDir::Files)) {
            if (old != name) QFile::remove(dir.filePath(old));
        }
        picture = dir.filePath(name);
        if (!QFileInfo::exists(picture) && !Compose(source, screen, style).save(picture))
            return false;
    }
    // Only ever called while its desktop runs: without one this command would stay behind.
    return Run(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper=") + picture,
                                              QStringLiteral("--wallpaper-mode=") +
                                                  QLatin1String(kModes[static_cast<int>(style)])});
}

bool SetWithXfconf(const QString& path, WallpaperStyle style) {
    static const char* const kStyles[] = {"1", "2", "3", "4", "5"};
    const QString channel = QStringLiteral("xfce4-desktop");
    QByteArray listing;
    Run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")},
        &listing);
    QStringList images;
    for (const QByteArray& line : listing.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (property.endsWith(QLatin1String("/last-image"))) images << property;
    }
    if (images.isEmpty())
        images << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    bool ok = true;
    for (const QString& image : images) {
        const QString prefix = image.left(image.size() - int(std::strlen("last-image")));
        ok &= Run(QStringLiteral("xfconf-query"),
                  {QStringLiteral("-c"), channel, QStringLiteral("-p"), prefix + "image-style",
                   QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                   QStringLiteral("-s"), QLatin1String(kStyles[static_cast<int>(style)])});
        ok &= Run(QStringLiteral("xfconf-query"),
                  {QStringLiteral("-c"), channel, QStringLiteral("-p"), image, QStringLiteral("-n"),
                   QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), path});
    }
    return ok;
}

bool SetWithPlasma(const QString& path, WallpaperStyle style) {
    // Plasma's image wallpaper fill modes: stretch 0, fit 1, crop 2, tile 3, centre 6.
    static const int kFillModes[] = {6, 3, 0, 1, 2};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // The path goes into the script as a JSON string literal, so no character of it can end
    // the string early.
    const QString url = QString::fromUtf8(
        QJsonDocument::fromVariant(QVariantList{QUrl::fromLocalFile(path).toString()})
            .toJson(QJsonDocument::Compact));
    const QString script =
        QStringLiteral(
            "var url = %1[0]; var all = desktops();"
            "for (var i = 0; i < all.length; ++i) { var d = all[i];"
            " d.wallpaperPlugin = 'org.kde.image';"
            " d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
            " d.writeConfig('Image', url); d.writeConfig('FillMode', %2); }")
            .arg(url, QString::number(kFillModes[static_cast<int>(style)]));  // one pass
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    msg.setArguments({script});
    return bus.call(msg, QDBus::Block, kHelperTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool SetWithGsettings(const QString& schema, const QString& key, const QString& value,
                      const QString& optionsKey, WallpaperStyle style) {
    static const char* const kOptions[] = {"centered", "wallpaper", "stretched", "scaled", "zoom"};
    const QString gsettings = QStringLiteral("gsettings");
    const bool ok = Run(gsettings, {QStringLiteral("set"), schema, key, value});
    Run(gsettings, {QStringLiteral("set"), schema, optionsKey,
                    QLatin1String(kOptions[static_cast<int>(style)])});
    return ok;
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

// Sets the root window's background pixmap on a connection of its own, whose resources are
// kept after it closes (as the other root-background setters do), so that the picture stays
// after the program ends.
bool SetRootPixmap(const QString& path, WallpaperStyle style) {
    const QImage picture(path);
    if (picture.isNull()) return false;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    // RGB32 rows match a 24-bit visual stored in 32 bits per pixel, which is what X servers use.
    bool supported = screen && screen->root_depth == 24;
    if (supported) {
        supported = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem;
             xcb_format_next(&f)) {
            if (f.data->depth == 24 && f.data->bits_per_pixel == 32) supported = true;
        }
    }
    if (!supported) {
        xcb_disconnect(c);
        return false;
    }
    const QImage out =
        Compose(picture, QSize(screen->width_in_pixels, screen->height_in_pixels), style);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, screen->root, out.width(), out.height());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Upload in bands that fit in one request.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowsPerBand = std::max<int>(1, static_cast<int>(maxBytes / out.bytesPerLine()));
    for (int y = 0; y < out.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, out.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, out.width(), rows, 0, y, 0, 24,
                      rows * out.bytesPerLine(), out.constScanLine(y));
    }
    xcb_free_gc(c, gc);

    // The previous setter's kept pixmap is freed, when it is the one on the root.
    const xcb_atom_t esetroot = Intern(c, "ESETROOT_PMAP_ID");
    const xcb_atom_t rootPmap = Intern(c, "_XROOTPMAP_ID");
    auto readPixmap = [&](xcb_atom_t property) -> uint32_t {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr);
        uint32_t value = 0;
        if (r && r->type == XCB_ATOM_PIXMAP && xcb_get_property_value_length(r) == 4)
            std::memcpy(&value, xcb_get_property_value(r), 4);
        std::free(r);
        return value;
    };
    const uint32_t oldEsetroot = readPixmap(esetroot);
    if (oldEsetroot && oldEsetroot == readPixmap(rootPmap)) xcb_kill_client(c, oldEsetroot);

    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, rootPmap, XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, esetroot, XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // One round trip, so that every request above was carried out before the connection ends.
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &error));
    const bool ok = !error && !xcb_connection_has_error(c);
    std::free(error);
    xcb_disconnect(c);
    return ok;
}

QStringList CurrentDesktops() {
    return QProcessEnvironment::systemEnvironment()
        .value(QStringLiteral("XDG_CURRENT_DESKTOP"))
        .toUpper()
        .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool SetWithDesktopSession(const QString& absolute, WallpaperStyle style) {
    const QStringList desktops = CurrentDesktops();
    const QString uri = QUrl::fromLocalFile(absolute).toString();
    if (desktops.contains(QLatin1String("KDE"))) return SetWithPlasma(absolute, style);
    if (desktops.contains(QLatin1String("X-CINNAMON")) ||
        desktops.contains(QLatin1String("CINNAMON")))
        return SetWithGsettings(QStringLiteral("org.cinnamon.desktop.background"),
                                QStringLiteral("picture-uri"), uri,
                                QStringLiteral("picture-options"), style);
    if (desktops.contains(QLatin1String("MATE")))
        return SetWithGsettings(QStringLiteral("org.mate.background"),
                                QStringLiteral("picture-filename"), absolute,
                                QStringLiteral("picture-options"), style);
    if (desktops.contains(QLatin1String("GNOME")) || desktops.contains(QLatin1String("UNITY")) ||
        desktops.contains(QLatin1String("BUDGIE")) ||
        desktops.contains(QLatin1String("PANTHEON"))) {
        const bool ok = SetWithGsettings(QStringLiteral("org.gnome.desktop.background"),
                                         QStringLiteral("picture-uri"), uri,
                                         QStringLiteral("picture-options"), style);
        // GNOME 42 and later show this one in dark mode; older versions lack the key.
        Run(QStringLiteral("gsettings"),
            {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
             QStringLiteral("picture-uri-dark"), uri});
        return ok;
    }
    return false;
}

// sway: its background client's picture for every output, through its IPC.
bool SetWithSway(const QString& path, WallpaperStyle style) {
    static const char* const kModes[] = {"center", "tile", "stretch", "fit", "fill"};
    const std::optional<std::string> quoted = wayland::SwayQuoted(path.toStdString());
    if (!quoted) return false;
    return wayland::RunSwayCommand("output * bg " + *quoted + ' ' +
                                   kModes[static_cast<int>(style)]);
}

// A Wayland compositor with the layer shell: Plasma and sway are told; elsewhere the
// aquarium paints the picture itself.
bool SetOnWaylandDesktop(const QString& absolute, WallpaperStyle style) {
    if (CurrentDesktops().contains(QLatin1String("KDE"))) return SetWithPlasma(absolute, style);
    return SetWithSway(absolute, style);
}

// False when the picture is not what the desktop shows now.
bool SetOnDesktop(const DesktopManager& manager, const QString& absolute, WallpaperStyle style) {
    const QString& name = manager.name;
    if (name == QLatin1String("pcmanfm")) return SetWithPcmanfm(absolute, style);
    if (name == QLatin1String("pcmanfm-qt")) return SetWithPcmanfmQt(absolute, style);
    if (name == QLatin1String("xfdesktop")) return SetWithXfconf(absolute, style);
    if (name == QLatin1String("caja"))  // MATE's desktop draws org.mate.background
        return SetWithGsettings(QStringLiteral("org.mate.background"),
                                QStringLiteral("picture-filename"), absolute,
                                QStringLiteral("picture-options"), style);
    if (name == QLatin1String("nemo-desktop")) {
        // Its window is see-through: Cinnamon draws the background from its settings, and
        // elsewhere a compositor shows the root window's picture through it.
        const bool set = SetWithGsettings(
            QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"),
            QUrl::fromLocalFile(absolute).toString(), QStringLiteral("picture-options"), style);
        const QStringList desktops = CurrentDesktops();
        if (desktops.contains(QLatin1String("X-CINNAMON")) ||
            desktops.contains(QLatin1String("CINNAMON")))
            return set;
        return SetRootPixmap(absolute, style) && platform::x11::IsCompositing();
    }
    if (SetWithDesktopSession(absolute, style)) return true;
    // The root window's picture is what shows when no desktop window covers it.
    return SetRootPixmap(absolute, style) && !manager.window;
}

}  // namespace

bool SetSystemWallpaper(const std::string& path, int style) {
    const QFileInfo file(QString::fromStdString(path));
    // A missing picture would leave the desktop black or unchanged depending on the desktop
    // in use; keep the current wallpaper instead.
    if (path.empty() || !file.isFile()) return false;
    const QString absolute = file.absoluteFilePath();
    const WallpaperStyle wallpaperStyle = platform::x11::WallpaperStyleFromCode(style);
    if (CurrentDesktopSession() == DesktopSession::WaylandLayerShell)
        return SetOnWaylandDesktop(absolute, wallpaperStyle);
    const DesktopManager manager = RunningDesktopManager();
    const bool ok = SetOnDesktop(manager, absolute, wallpaperStyle);
    // What the desktop window now shows, for telling its icons from the plain wallpaper.
    platform::x11::RememberDesktopWallpaper(manager.window, ok ? absolute : QString(),
                                            wallpaperStyle);
    return ok;
}

}  // namespace platform
