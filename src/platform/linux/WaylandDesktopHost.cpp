/*
 * Keeps a Qt window off screen and shows what it paints on a layer-shell surface for each Wayland
 * monitor, over a connection of its own. Listener callbacks collect each monitor's description;
 * once that is complete and the window is shown, MakeSurface asks for a surface, and the
 * compositor's configure brings the first whole paint. After that, Repaint shares changed window
 * rectangles out among the monitors, and PaintOutput draws them into shared-memory buffers that
 * pass back and forth with the compositor. Pointer events travel the other way and reach the
 * window as Qt mouse events. HostRect ties both directions together by placing each monitor in
 * window coordinates. Requests are only queued until Flush sends them.
 */
#include "platform/linux/WaylandDesktopHost.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/PowerSource.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

// A frame asked for and not answered for this long, on every monitor: the compositor shows
// nothing of the aquarium.
constexpr qint64 kUnseenAfterMs = 1500;
// Buffers of a surface at most: one the compositor shows, one it may still read, one to
// paint. Beyond that the changes wait for a buffer to come back.
constexpr std::size_t kMaxBuffers = 3;
// Rectangles a buffer may miss before it is brought up to date whole.
constexpr std::size_t kMaxMissed = 32;

}  // namespace

// Plain pointers with no destructor: the host's destructor releases them by hand, in an order that
// matters. Each stays null when its global was not announced or the connection failed.
struct WaylandDesktopHost::Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    wl_seat* seat = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    wl_cursor_image* cursorImage = nullptr;
};

// One shared-memory picture of a monitor. An Output holds it through a unique_ptr, so its address
// stays put while the list grows; the release listener and `front` both rely on that.
struct WaylandDesktopHost::Buffer {
    Output* owner = nullptr;
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
    // A view over `memory` without a copy: painting into it writes straight into what the
    // compositor reads, and it must not be used after the munmap.
    QImage image;
    bool busy = false;          // the compositor has it
    std::vector<QRect> missed;  // window rectangles painted into the others since
    // Starts true because a new buffer holds none of the picture yet; its first paint copies the
    // whole front buffer, or clears it when there is no front.
    bool missedAll = true;

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (memory) munmap(memory, bytes);
    }
};

// One monitor and the surface on it. The monitor's half lives from Global to GlobalRemove, while
// the surface's half comes and goes with MakeSurface and DropSurface. Listeners hold its raw
// address, so it must not move.
struct WaylandDesktopHost::Output {
    WaylandDesktopHost* host = nullptr;
    std::uint32_t name = 0;  // the global's
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    QRect logical;  // in the compositor's layout
    // Compared with `logical` at each "done" to tell a monitor that really moved from one that
    // merely repeated its description.
    QRect laidOut;  // `logical` when the surface was last painted whole
    QPoint physicalPosition;
    QSize mode;
    int scale = 1;
    bool described = false;  // its first "done" came

    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // Empty also means that no buffer may be attached yet, so Repaint and Relayout pass over such
    // a monitor.
    QSize size;            // configured, in surface coordinates; empty until then
    int surfaceScale = 1;  // the buffers'
    std::vector<std::unique_ptr<Buffer>> buffers;
    Buffer* front = nullptr;  // the one committed last
    wl_callback* frame = nullptr;
    qint64 frameAskedAt = 0;
    std::vector<QRect> waiting;  // changes while every buffer was the compositor's

    // The order counts: buffers and the frame callback go first so that no listener is left with a
    // dead owner, then the layer role before the surface it belongs to, and the xdg output before
    // its wl_output.
    ~Output() {
        buffers.clear();
        if (frame) wl_callback_destroy(frame);
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
        if (xdgOutput) zxdg_output_v1_destroy(xdgOutput);
        if (output) {
            // The release request exists only from that version on. Older objects can only be
            // dropped on the client's side, and sending the request to them would be a protocol
            // error.
            if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(output);
            else
                wl_output_destroy(output);
        }
    }
};

// Lives as long as the seat offers a pointer. The pointer handlers use it without a null check,
// which holds because the wl_pointer they listen to is destroyed along with it.
struct WaylandDesktopHost::Pointer {
    wl_pointer* pointer = nullptr;
    Output* over = nullptr;
    QPointF at;  // surface coordinates
    // Buttons held, kept by hand because Qt's own state knows nothing of events from this
    // connection; every mouse event sent to the window carries it.
    Qt::MouseButtons buttons;
    // the last press, for double clicks
    std::uint32_t pressTime = 0;
    Qt::MouseButton pressButton = Qt::NoButton;
    QPointF pressAt;
    bool pressWasDouble = false;

    ~Pointer() {
        if (pointer) {
            if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
                wl_pointer_release(pointer);
            else
                wl_pointer_destroy(pointer);
        }
    }
};

namespace {

using Host = WaylandDesktopHost;

// ---- outputs ----------------------------------------------------------------------------

void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    static_cast<Host::Output*>(data)->physicalPosition = QPoint(x, y);
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h,
                std::int32_t) {
    // A compositor may list several modes; only the current one gives the size used when there is
    // no xdg output.
    if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Host::Output*>(data)->mode = QSize(w, h);
}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
    // Kept at 1 or more, since the scale divides the mode's size and multiplies the buffers' size.
    static_cast<Host::Output*>(data)->scale = std::max(1, factor);
}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

void XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    static_cast<Host::Output*>(data)->logical.moveTopLeft(QPoint(x, y));
}
void XdgSize(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
    static_cast<Host::Output*>(data)->logical.setSize(QSize(w, h));
}
// Nothing is done here: the position and size stored above are acted upon at the wl_output's own
// "done", together with its mode and scale.
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgPosition, XdgSize, XdgDone, XdgName,
                                                    XdgDescription};

// ---- registry ---------------------------------------------------------------------------

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binding above the offered version is a protocol error, and `wanted` caps it at what the code
    // handles: 6 offered and 4 wanted gives 4, while 3 offered gives 3.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

// The listeners that reach into the host's private parts.
struct WaylandDesktopHostListeners {
    // Ends a batch of description events, so mode, scale and layout are read here as one
    // consistent set. It makes the surface if the window was shown before the monitor was
    // described, and otherwise lays out again only on a real change. Without xdg-output, a
    // 3840x2160 mode at scale 2 becomes a logical 1920x1080.
    static void OutputDone(void* data, wl_output*) {
        auto* output = static_cast<Host::Output*>(data);
        // Without the logical layout (no xdg-output): the position the compositor gives and
        // the mode's size at the output's scale.
        if (!output->xdgOutput)
            output->logical = QRect(output->physicalPosition, output->mode / output->scale);
        output->described = true;
        Host* host = output->host;
        if (host->shown_ && !output->layer)
            host->MakeSurface(*output);
        else if (output->layer &&
                 (output->logical != output->laidOut || output->scale != output->surfaceScale))
            host->Relayout();  // moved in the layout or scaled: every surface's picture moved
    }

    static void Configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                          std::uint32_t w, std::uint32_t h) {
        // The acknowledgement must come before the commit that answers the configure, and
        // Configured may commit at once.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        auto* output = static_cast<Host::Output*>(data);
        output->host->Configured(*output, static_cast<int>(w), static_cast<int>(h));
    }
    // The compositor took the surface away, for instance because its monitor is going. The Output
    // itself stays, so a later "done" or Show can make a new surface.
    static void Closed(void* data, zwlr_layer_surface_v1*) {
        auto* output = static_cast<Host::Output*>(data);
        output->host->DropSurface(*output);
    }

    static void BufferRelease(void* data, wl_buffer*) {
        auto* buffer = static_cast<Host::Buffer*>(data);
        // Cleared before BufferReleased runs, so that the paint it may start finds this very
        // buffer free.
        buffer->busy = false;
        buffer->owner->host->BufferReleased(*buffer->owner);
    }

    // A callback fires once. Clearing `frame` lets the next PaintOutput ask for another, and keeps
    // DropSurface and the destructor from destroying this one a second time.
    static void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
        auto* output = static_cast<Host::Output*>(data);
        wl_callback_destroy(callback);
        output->frame = nullptr;
        output->host->FrameShown(*output);
    }

    // Called once for each global during the first roundtrip, and again later when something such
    // as a monitor is plugged in. The order of announcement is not fixed, so nothing here may
    // count on another global having come first.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        Host* host = static_cast<Host*>(data);
        Host::Globals& g = *host->globals_;
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            g.compositor =
                Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            g.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                     version, 2);
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            g.xdgOutputs = Bind<zxdg_output_manager_v1>(
                registry, name, &zxdg_output_manager_v1_interface, version, 3);
            // Monitors announced before the manager get their xdg output now; those announced
            // after it get theirs as they are added below.
            for (auto& output : host->outputs_) host->WatchLayout(*output);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g.seat) {
            g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
            wl_seat_add_listener(g.seat, &kSeatListener, host);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Host::Output>();
            output->host = host;
            output->name = name;
            output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 3);
            // The listener keeps the heap address, which the move into `outputs_` leaves
            // unchanged.
            wl_output_add_listener(output->output, &kOutputListener, output.get());
            host->WatchLayout(*output);
            host->outputs_.push_back(std::move(output));
        }
    }
    // Finds monitors by the registry's number, the only thing this event carries. Numbers of other
    // globals match nothing and are ignored.
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        Host* host = static_cast<Host*>(data);
        auto& outputs = host->outputs_;
        for (auto it = outputs.begin(); it != outputs.end(); ++it) {
            if ((*it)->name != name) continue;
            // The erase destroys the Output, and later motion or button events would otherwise go
            // through a dangling pointer.
            if (host->pointer_ && host->pointer_->over == it->get()) host->pointer_->over = nullptr;
            outputs.erase(it);
            return;
        }
    }

    // Sent again whenever the seat's devices change, so the current state is compared with
    // `pointer_`: a repeat with the pointer still there changes nothing, and a mouse unplugged and
    // plugged in again gets a fresh object.
    static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        Host* host = static_cast<Host*>(data);
        const bool has = caps & WL_SEAT_CAPABILITY_POINTER;
        if (has && !host->pointer_) {
            host->pointer_ = std::make_unique<Host::Pointer>();
            host->pointer_->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(host->pointer_->pointer, &kPointerListener, host);
        } else if (!has && host->pointer_) {
            host->pointer_.reset();
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}

    // Works out the monitor from the surface, since later motion and button events don't name one.
    // With no match `over` is null, and PointerEvent then only records the position.
    static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        Host* host = static_cast<Host*>(data);
        Host::Output* over = nullptr;
        for (auto& output : host->outputs_)
            if (output->surface == surface) over = output.get();
        host->pointer_->over = over;
        Host::Globals& g = *host->globals_;
        // The compositor wants the cursor set anew on each entry, with that entry's serial;
        // without this the cursor's look is undefined over the surface.
        if (g.cursorImage)
            wl_pointer_set_cursor(pointer, serial, g.cursorSurface,
                                  static_cast<std::int32_t>(g.cursorImage->hotspot_x),
                                  static_cast<std::int32_t>(g.cursorImage->hotspot_y));
        host->PointerEvent(0, over, wl_fixed_to_double(x), wl_fixed_to_double(y), 0, false, 0);
    }
    static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<Host*>(data)->pointer_->over = nullptr;
    }
    static void PointerMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x,
                              wl_fixed_t y) {
        Host* host = static_cast<Host*>(data);
        host->PointerEvent(0, host->pointer_->over, wl_fixed_to_double(x), wl_fixed_to_double(y), 0,
                           false, time);
    }
    // Button events carry no position, so the one stored by the last enter or motion is used.
    static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time,
                              std::uint32_t button, std::uint32_t state) {
        Host* host = static_cast<Host*>(data);
        const QPointF at = host->pointer_->at;
        host->PointerEvent(1, host->pointer_->over, at.x(), at.y(), button,
                           state == WL_POINTER_BUTTON_STATE_PRESSED, time);
    }
    // Empty handlers rather than null entries: libwayland aborts the program when an event arrives
    // whose listener slot is null.
    static void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void PointerFrame(void*, wl_pointer*) {}
    static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    // Declared inside the struct because the handlers above register one another's tables, and
    // defined after it. libwayland keeps only a pointer to a table, so these must outlive the
    // objects using them; static storage sees to that.
    static const wl_output_listener kOutputListener;
    static const zwlr_layer_surface_v1_listener kLayerListener;
    static const wl_callback_listener kFrameListener;
    static const wl_buffer_listener kBufferListener;
    static const wl_registry_listener kRegistryListener;
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
};

using L = WaylandDesktopHostListeners;
// The entries must stand in the order of the protocol's events, here geometry, mode, done, scale,
// name, description. Handlers of the same signature would swap without an error from the compiler.
const wl_output_listener L::kOutputListener = {OutputGeometry, OutputMode, L::OutputDone,
                                               OutputScale,    OutputName, OutputDescription};
const zwlr_layer_surface_v1_listener L::kLayerListener = {L::Configure, L::Closed};
const wl_callback_listener L::kFrameListener = {L::FrameDone};
const wl_buffer_listener L::kBufferListener = {L::BufferRelease};
const wl_registry_listener L::kRegistryListener = {L::Global, L::GlobalRemove};
const wl_seat_listener L::kSeatListener = {L::SeatCapabilities, L::SeatName};
const wl_pointer_listener L::kPointerListener = {
    L::PointerEnter,        L::PointerLeave,       L::PointerMotion,     L::PointerButton,
    L::PointerAxis,         L::PointerFrame,       L::PointerAxisSource, L::PointerAxisStop,
    L::PointerAxisDiscrete, L::PointerAxisValue120};

// ---- the host ---------------------------------------------------------------------------

WaylandDesktopHost::WaylandDesktopHost(QWidget* window, Mode mode, QObject* parent)
    : DesktopHost(mode, parent), window_(window), globals_(std::make_unique<Globals>()) {
    clock_.start();
    Globals& g = *globals_;
    g.display = wl_display_connect(nullptr);
    // The host stays constructed but idle: Usable returns false, and the window is left untouched
    // without an event filter.
    if (!g.display) return;
    g.registry = wl_display_get_registry(g.display);
    wl_registry_add_listener(g.registry, &L::kRegistryListener, this);
    // Two trips are needed because the first only announces the globals. Binding them inside
    // Global sends new requests, whose answers come with the second.
    wl_display_roundtrip(g.display);  // the globals
    wl_display_roundtrip(g.display);  // the outputs' descriptions, the seat's capabilities
    if (!Usable()) return;

    const char* theme = std::getenv("XCURSOR_THEME");
    const char* size = std::getenv("XCURSOR_SIZE");
    // An unset, zero or non-numeric size falls back to 24: "32" gives 32, while "abc" parses as 0
    // and gives 24.
    const int cursorSize = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
    g.cursorTheme = wl_cursor_theme_load(theme, cursorSize, g.shm);
    wl_cursor* cursor = nullptr;
    if (g.cursorTheme) {
        cursor = wl_cursor_theme_get_cursor(g.cursorTheme, "default");
        if (!cursor) cursor = wl_cursor_theme_get_cursor(g.cursorTheme, "left_ptr");
    }
    if (cursor && cursor->image_count > 0) {
        // The image and its buffer belong to the cursor theme, so the theme has to stay loaded as
        // long as the cursor surface shows them.
        g.cursorImage = cursor->images[0];
        g.cursorSurface = wl_compositor_create_surface(g.compositor);
        wl_surface_attach(g.cursorSurface, wl_cursor_image_get_buffer(g.cursorImage), 0, 0);
        wl_surface_damage(g.cursorSurface, 0, 0, static_cast<std::int32_t>(g.cursorImage->width),
                          static_cast<std::int32_t>(g.cursorImage->height));
        wl_surface_commit(g.cursorSurface);
    }

    reader_ = new QSocketNotifier(wl_display_get_fd(g.display), QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &WaylandDesktopHost::ReadEvents);
    writer_ = new QSocketNotifier(wl_display_get_fd(g.display), QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would fire without pause if left
    // on. Flush turns it on only while data is stuck.
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, &WaylandDesktopHost::Flush);

    // The window itself never goes on screen: the toolkit takes it for shown, and the
    // surfaces show what it paints.
    window_->setAttribute(Qt::WA_DontShowOnScreen, true);
    window_->installEventFilter(this);
    auto* power = new x11::PowerSource(this);
    connect(power, &x11::PowerSource::onBatteryChanged, this,
            &WaylandDesktopHost::onBatteryChanged);
    power_ = power;
    scratch_.reserve(16);
    Flush();
}

// Tears down from the dependants to what they depend on: pointer and monitors first, then the
// cursor surface and its theme, the bound globals, the registry and last the connection. Null
// checks cover a connection that failed or offered only some globals.
WaylandDesktopHost::~WaylandDesktopHost() {
    Globals& g = *globals_;
    pointer_.reset();
    outputs_.clear();
    if (g.cursorSurface) wl_surface_destroy(g.cursorSurface);
    if (g.cursorTheme) wl_cursor_theme_destroy(g.cursorTheme);
    if (g.seat) wl_seat_destroy(g.seat);
    if (g.xdgOutputs) zxdg_output_manager_v1_destroy(g.xdgOutputs);
    if (g.layerShell) zwlr_layer_shell_v1_destroy(g.layerShell);
    if (g.shm) wl_shm_destroy(g.shm);
    if (g.compositor) wl_compositor_destroy(g.compositor);
    if (g.registry) wl_registry_destroy(g.registry);
    if (g.display) {
        // The destroy requests above are only queued, and disconnecting would discard them.
        wl_display_flush(g.display);
        wl_display_disconnect(g.display);
    }
}

// The globals the host can't do without. The xdg output manager and the seat are optional: without
// them the layout comes from the wl_output alone, or there is no mouse input.
bool WaylandDesktopHost::Usable() const {
    const Globals& g = *globals_;
    return g.display && g.compositor && g.shm && g.layerShell;
}

bool WaylandDesktopHost::OnBattery() const {
    return power_ && static_cast<x11::PowerSource*>(power_)->OnBattery();
}

// Does nothing without a manager or when the monitor is already watched, so both the manager's and
// the monitor's arrival may call it.
void WaylandDesktopHost::WatchLayout(Output& output) {
    if (!globals_->xdgOutputs || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(globals_->xdgOutputs, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

// ---- the connection ---------------------------------------------------------------------

void WaylandDesktopHost::ReadEvents() {
    wl_display* display = globals_->display;
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    if (wl_display_read_events(display) == -1 || wl_display_dispatch_pending(display) == -1) {
        // The compositor went: the session is ending.
        reader_->setEnabled(false);
        writer_->setEnabled(false);
        std::fprintf(stderr, "finnwick: the Wayland compositor closed the connection (%s)\n",
                     std::strerror(wl_display_get_error(display)));
        QCoreApplication::quit();
        return;
    }
    Flush();
}

void WaylandDesktopHost::Flush() {
    if (!globals_->display) return;
    // EAGAIN means that part of the data is still in the buffer. The write notifier then calls
    // this again until everything has gone, and is turned off by the same assignment.
    const bool full = wl_display_flush(globals_->display) == -1 && errno == EAGAIN;
    // The socket was full: the rest goes once the compositor has read some.
    if (writer_) writer_->setEnabled(full);
}

// ---- showing and hiding -----------------------------------------------------------------

bool WaylandDesktopHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            Show();
        else if (event->type() == QEvent::Hide)
            Hide();
    }
    return DesktopHost::eventFilter(watched, event);
}

void WaylandDesktopHost::Placed() {
    if (window_->isVisible()) Show();
}

// May be called repeatedly: monitors that already have a surface are left alone. Those not yet
// described are skipped, and OutputDone makes their surface because `shown_` is already set.
void WaylandDesktopHost::Show() {
    if (!Usable()) return;
    shown_ = true;
    for (auto& output : outputs_)
        if (output->described && !output->layer) MakeSurface(*output);
    Flush();
}

// Drops the surfaces instead of blanking them, so the next Show starts from a fresh configure. A
// hidden window no longer counts as unseen, so listeners are told that state has ended.
void WaylandDesktopHost::Hide() {
    if (!shown_) return;
    shown_ = false;
    for (auto& output : outputs_) DropSurface(*output);
    Flush();
    if (unseen_) {
        unseen_ = false;
        emit unseenChanged(false);
    }
}

// Creates the surface without a picture: layer-shell forbids attaching a buffer before the first
// configure is acknowledged. Until Configured runs, `size` stays empty and paints skip this
// monitor.
void WaylandDesktopHost::MakeSurface(Output& output) {
    Globals& g = *globals_;
    output.surface = wl_compositor_create_surface(g.compositor);
    output.layer = zwlr_layer_shell_v1_get_layer_surface(
        g.layerShell, output.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "finnwick");
    zwlr_layer_surface_v1_add_listener(output.layer, &L::kLayerListener, &output);
    zwlr_layer_surface_v1_set_anchor(
        output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Zero leaves the size to the compositor, which is allowed only because the surface is
    // anchored to both opposite edges in each direction.
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
    // With -1 the surface reaches the monitor's edges under panels, instead of being pushed into
    // the space they leave.
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer, 0);
    SetScale(output);
    ApplyInputRegion(output);
    wl_surface_commit(output.surface);  // asks for the first configure
}

// Tells the compositor how many buffer pixels make one surface unit. It has to agree with the size
// FreeBuffer gives the buffers, so Relayout throws the old buffers away before calling it.
void WaylandDesktopHost::SetScale(Output& output) {
    output.surfaceScale = output.scale;
    if (wl_surface_get_version(output.surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(output.surface, output.scale);
}

// A monitor's move can shift Origin, and with it the place of every monitor in the window, so all
// configured surfaces are painted whole again with new buffers and input regions.
void WaylandDesktopHost::Relayout() {
    for (auto& output : outputs_) {
        if (!output->surface || output->size.isEmpty()) continue;
        output->buffers.clear();
        output->front = nullptr;
        output->waiting.clear();
        SetScale(*output);
        ApplyInputRegion(*output);
        output->laidOut = output->logical;
        PaintOutput(*output, {HostRect(*output)});
    }
    Flush();
}

// Returns the monitor to its state before MakeSurface, with every pointer null and the size empty,
// so it can be called on a monitor without a surface and MakeSurface can follow it. The layer role
// goes before its surface, as the protocol demands.
void WaylandDesktopHost::DropSurface(Output& output) {
    if (pointer_ && pointer_->over == &output) pointer_->over = nullptr;
    output.buffers.clear();
    output.front = nullptr;
    output.waiting.clear();
    output.size = QSize();
    if (output.frame) wl_callback_destroy(output.frame);
    output.frame = nullptr;
    if (output.layer) zwlr_layer_surface_v1_destroy(output.layer);
    output.layer = nullptr;
    if (output.surface) wl_surface_destroy(output.surface);
    output.surface = nullptr;
}

void WaylandDesktopHost::Configured(Output& output, int width, int height) {
    QSize size(width, height);
    // A zero in either direction means that the compositor leaves the size to the client; the
    // monitor's logical size then fills it.
    if (size.isEmpty()) size = output.logical.size();
    if (size.isEmpty()) return;
    if (size != output.size) {
        // New buffers, painted whole.
        output.size = size;
        output.buffers.clear();
        output.front = nullptr;
        output.waiting.clear();
        // With no transparent parts to show through, the compositor may skip drawing what lies
        // beneath. In the other mode the surface is not declared opaque.
        if (mode_ == Mode::IconsCovered) {
            wl_region* opaque = wl_compositor_create_region(globals_->compositor);
            wl_region_add(opaque, 0, 0, size.width(), size.height());
            wl_surface_set_opaque_region(output.surface, opaque);
            wl_region_destroy(opaque);
        }
        output.laidOut = output.logical;
        PaintOutput(output, {HostRect(output)});
    } else {
        // The acknowledgement takes effect only with a commit, and there is nothing to paint at an
        // unchanged size.
        wl_surface_commit(output.surface);
    }
    Flush();
}

// ---- geometry ---------------------------------------------------------------------------

QPoint WaylandDesktopHost::Origin() const {
    QPoint origin;
    bool first = true;
    for (const auto& output : outputs_) {
        if (!output->described) continue;
        const QPoint p = output->logical.topLeft();
        origin = first ? p : QPoint(std::min(origin.x(), p.x()), std::min(origin.y(), p.y()));
        first = false;
    }
    return origin;
}

// A monitor's place in window coordinates. Before the first configure the logical size stands in,
// so layout and input regions can be worked out early.
QRect WaylandDesktopHost::HostRect(const Output& output) const {
    const QSize size = output.size.isEmpty() ? output.logical.size() : output.size;
    return QRect(output.logical.topLeft() - Origin(), size);
}

std::vector<QRect> WaylandDesktopHost::OutputRects() const {
    std::vector<QRect> rects;
    for (const auto& output : outputs_)
        if (output->described) rects.push_back(HostRect(*output));
    return rects;
}

// ---- input ------------------------------------------------------------------------------

void WaylandDesktopHost::SetFishRegion(const QRegion& region) {
    if (region == fish_) return;
    // Stored in both modes, but the surfaces' input regions depend on it only when icons are
    // shown.
    fish_ = region;

    if (mode_ != Mode::IconsShown) return;
    for (auto& output : outputs_) {
        if (!output->surface) continue;
        ApplyInputRegion(*output);
        // An input region is pending state until a commit. Before the first configure it waits for
        // the commit that comes with the first paint.
        if (!output->size.isEmpty()) wl_surface_commit(output->surface);
    }
    Flush();
}

// Limits clicks to the fish so that the rest fall through to what lies beneath; an empty region
// lets them all through. A fish at (1900,100) sized 100x50, on two 1920 wide monitors side by
// side, gives the right one (0,100) 80x50 and the left one the other 20 columns.
void WaylandDesktopHost::ApplyInputRegion(Output& output) {
    // Icons covered: the whole surface takes the clicks, as the compositor's default.
    if (mode_ != Mode::IconsShown || !output.surface) return;
    const QRect area = HostRect(output);
    wl_region* region = wl_compositor_create_region(globals_->compositor);
    for (const QRect& r : fish_) {
        const QRect inside = (r & area).translated(-area.topLeft());
        if (!inside.isEmpty())
            wl_region_add(region, inside.x(), inside.y(), inside.width(), inside.height());
    }
    wl_surface_set_input_region(output.surface, region);
    wl_region_destroy(region);
}

// Type 0 is a move and anything else a button. The position is stored even when no monitor is
// under the pointer. sendEvent runs the window's handlers at once, and these may hide the window
// and drop surfaces, so nothing after it uses the monitor.
void WaylandDesktopHost::PointerEvent(int type, Output* output, double x, double y,
                                      std::uint32_t button, bool pressed, std::uint32_t time) {
    Pointer& p = *pointer_;
    p.at = QPointF(x, y);
    if (!output) return;
    const QPointF local = QPointF(x, y) + QPointF(HostRect(*output).topLeft());
    const QPointF global = local + QPointF(window_->geometry().topLeft());
    if (type == 0) {
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, p.buttons,
                         QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(window_, &move);
        return;
    }
    Qt::MouseButton which = Qt::NoButton;
    switch (button) {
        case 0x110:
            which = Qt::LeftButton;
            break;  // BTN_LEFT
        case 0x111:
            which = Qt::RightButton;
            break;
        case 0x112:
            which = Qt::MiddleButton;
            break;
        case 0x113:
            which = Qt::BackButton;
            break;
        case 0x114:
            which = Qt::ForwardButton;
            break;
        // Other buttons leave before the held buttons or the last press change, so they can't
        // break up a double click.
        default:
            return;
    }
    QEvent::Type kind = QEvent::MouseButtonRelease;
    if (pressed) {
        // Updated before the event is built, as Qt expects: a press lists its own button among
        // those held and a release no longer does.
        p.buttons |= which;
        // A second press of the same button soon and near the first is a double click.
        const QStyleHints* hints = QGuiApplication::styleHints();
        // A third quick press counts as a plain press again, since the one before it was a double.
        // The unsigned subtraction survives the clock's wrap: a press at 4294967290 and one at 10
        // are 16 ms apart.
        const bool soon =
            which == p.pressButton && !p.pressWasDouble &&
            time - p.pressTime < static_cast<std::uint32_t>(hints->mouseDoubleClickInterval());
        const bool near = (local - p.pressAt).manhattanLength() < hints->startDragDistance();
        kind = soon && near ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
        p.pressWasDouble = kind == QEvent::MouseButtonDblClick;
        p.pressButton = which;
        p.pressTime = time;
        p.pressAt = local;
    } else {
        p.buttons &= ~which;
    }
    QMouseEvent event(kind, local, global, which, p.buttons, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window_, &event);
}

// ---- painting ---------------------------------------------------------------------------

void WaylandDesktopHost::Repaint(const std::vector<QRect>& rects) {
    if (!shown_) return;
    for (auto& output : outputs_) {
        if (output->size.isEmpty()) continue;
        const QRect area = HostRect(*output);
        scratch_.clear();
        for (const QRect& r : rects)
            if (r.intersects(area)) scratch_.push_back(r & area);
        if (!scratch_.empty()) PaintOutput(*output, scratch_);
    }
    CheckUnseen();
    Flush();
}

// Returns a buffer the compositor isn't using, making one if there is room, or null when the
// caller must wait or memory can't be had. The output keeps ownership; the pointer is valid until
// its buffers are cleared.
WaylandDesktopHost::Buffer* WaylandDesktopHost::FreeBuffer(Output& output) {
    // The one shown last when the compositor is done with it (it copies a shared-memory buffer
    // at the commit and gives it back at once): nothing to bring up to date.
    if (output.front && !output.front->busy) return output.front;
    for (auto& buffer : output.buffers)
        if (!buffer->busy) return buffer.get();
    if (output.buffers.size() >= kMaxBuffers) return nullptr;

    // A 1920x1080 surface at scale 2 gives 3840x2160 pixels, a stride of 15360 and 33177600 bytes.
    const QSize pixels = output.size * output.scale;
    const int stride = pixels.width() * 4;
    auto buffer = std::make_unique<Buffer>();
    buffer->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixels.height());
    const int fd = memfd_create("finnwick-surface", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    // The new file is empty, and touching mapped pages beyond its end would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    buffer->memory = memory;
    wl_shm_pool* pool =
        wl_shm_create_pool(globals_->shm, fd, static_cast<std::int32_t>(buffer->bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride,
                                               WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and the mapping keeps it
    // on this one, so neither the pool nor the descriptor is needed any longer.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer->owner = &output;
    wl_buffer_add_listener(buffer->buffer, &L::kBufferListener, buffer.get());
    // ARGB8888 is little-endian 32-bit ARGB, premultiplied: the toolkit's format on this
    // machine's byte order.
    buffer->image = QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(), stride,
                           QImage::Format_ARGB32_Premultiplied);
    output.buffers.push_back(std::move(buffer));
    return output.buffers.back().get();
}

// Brings a free buffer up to date, paints the changed rectangles over it and commits it. The
// rectangles are in window coordinates and already lie within this monitor. `front` always holds
// the full current picture, which is why the catching up can copy from it alone.
void WaylandDesktopHost::PaintOutput(Output& output, const std::vector<QRect>& rects) {
    Buffer* buffer = FreeBuffer(output);
    if (!buffer) {
        // Painted once a buffer comes back (see FrameShown).
        for (const QRect& r : rects) output.waiting.push_back(r);
        return;
    }
    const QRect area = HostRect(output);
    const qreal scale = output.scale;
    // Window rectangle to buffer pixels: for a monitor at (1920,0) with scale 2, (2000,100) sized
    // 50x40 becomes (160,200) sized 100x80.
    const auto toPixels = [&](const QRect& r) {
        const QRect local = r.translated(-area.topLeft());
        return QRect(local.topLeft() * scale, local.size() * scale);
    };
    QPainter painter(&buffer->image);
    // Copies must replace the old pixels, alpha included; blending would leave stale ones showing
    // through transparent places.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // What the others showed since this buffer was last painted.
    if (buffer != output.front && output.front) {
        const QImage& from = output.front->image;
        if (buffer->missedAll) {
            painter.drawImage(0, 0, from);
        } else {
            for (const QRect& r : buffer->missed) {
                const QRect px = toPixels(r);
                painter.drawImage(px.topLeft(), from, px);
            }
        }
    } else if (buffer->missedAll && !output.front) {
        painter.fillRect(buffer->image.rect(), Qt::transparent);
    }
    buffer->missed.clear();
    buffer->missedAll = false;
    // The changes themselves.
    const QTransform toBuffer =
        QTransform::fromScale(scale, scale).translate(-area.left(), -area.top());
    for (const QRect& r : rects) {
        // Set anew for each rectangle, as the paint callback may have left another transform, clip
        // or composition mode behind. The callback draws in window coordinates, and the clip keeps
        // it inside the rectangle just cleared.
        painter.setTransform(toBuffer);
        painter.setClipRect(r);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(r, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (painter_) painter_(painter, r);
    }
    painter.end();
    // The other buffers now lack these rectangles. With 30 noted and 3 more the sum passes 32, so
    // the list gives way to one whole copy.
    for (auto& other : output.buffers) {
        if (other.get() == buffer || other->missedAll) continue;
        if (other->missed.size() + rects.size() > kMaxMissed) {
            other->missed.clear();
            other->missedAll = true;
        } else {
            other->missed.insert(other->missed.end(), rects.begin(), rects.end());
        }
    }
    wl_surface_attach(output.surface, buffer->buffer, 0, 0);
    for (const QRect& r : rects) {
        const QRect px = toPixels(r);
        wl_surface_damage_buffer(output.surface, px.x(), px.y(), px.width(), px.height());
    }
    // One callback at a time. `frameAskedAt` therefore keeps the time of the oldest unanswered
    // request; renewing it at each repaint would stop CheckUnseen from ever reaching its limit.
    if (!output.frame) {
        output.frame = wl_surface_frame(output.surface);
        wl_callback_add_listener(output.frame, &L::kFrameListener, &output);
        output.frameAskedAt = clock_.elapsed();
    }
    wl_surface_commit(output.surface);
    // Until BufferRelease clears it, FreeBuffer passes this buffer over, so memory the compositor
    // may be reading is not painted.
    buffer->busy = true;
    output.front = buffer;
}

// ---- seen or not ------------------------------------------------------------------------

void WaylandDesktopHost::BufferReleased(Output& output) {
    if (output.waiting.empty()) return;
    std::vector<QRect> waiting;
    waiting.swap(output.waiting);
    PaintOutput(output, waiting);
}

// An answered frame on a single monitor is enough to count as seen again.
void WaylandDesktopHost::FrameShown(Output&) {
    if (unseen_) {
        unseen_ = false;
        emit unseenChanged(false);
    }
}

// Turns unseen only when every monitor with a surface has an unanswered frame that is old enough:
// asked at 10000, it is still seen at 11400 and unseen from 11500. No pending frame means the last
// one was answered. With no surfaces at all nothing is concluded.
void WaylandDesktopHost::CheckUnseen() {
    if (unseen_ || !shown_) return;
    const qint64 now = clock_.elapsed();
    bool any = false;
    for (const auto& output : outputs_) {
        if (!output->surface) continue;
        if (!output->frame || now - output->frameAskedAt < kUnseenAfterMs) return;
        any = true;
    }
    if (!any) return;
    unseen_ = true;
    emit unseenChanged(true);
}

}  // namespace platform::wayland
