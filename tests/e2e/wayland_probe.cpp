// Input and a stand-in desktop for the Wayland end-to-end tests (wayland_harness.sh), on
// libwayland-client alone: the headless compositor has no pointer of its own. Commands:
//   pointer X Y          moves the pointer to X Y of the output layout
//   click X Y [BUTTON]   moves there, then presses and releases BUTTON: left (default), right,
//                        middle or a code from linux/input-event-codes.h
//   hold                 a pointer device that stays until the probe is ended: the seat keeps
//                        its pointer between commands, so clients have theirs when a click
//                        comes (one made for the click alone would come too late for them)
//   desktop R,G,B        a surface of that colour on the background layer of every output,
//                        below all windows, until the probe is ended; prints "ready" once
//                        the surfaces have their pictures, then "press X Y" (surface-local)
//                        for each button pressed on one
// Exit status 1 with a message on stderr when the compositor lacks what a command needs.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

constexpr uint32_t kBtnLeft = 0x110;
constexpr uint32_t kBtnRight = 0x111;
constexpr uint32_t kBtnMiddle = 0x112;

struct Output;

struct Probe {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    // desktop
    bool desktop = false;
    bool started = false;  // the outputs known at the start have their surfaces
    uint32_t colour = 0;   // XRGB8888
    wl_pointer* pointer = nullptr;
    wl_surface* pointerOn = nullptr;
    double px = 0, py = 0;
};

struct Output {
    Probe* probe = nullptr;
    uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;  // in the layout
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_buffer* buffer = nullptr;
    uint32_t bufferW = 0, bufferH = 0;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "wayland_probe: %s\n", what);
    std::exit(1);
}

uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// ---- desktop surfaces ---------------------------------------------------------------------

wl_buffer* solidBuffer(wl_shm* shm, uint32_t w, uint32_t h, uint32_t colour) {
    const size_t stride = size_t{w} * 4, size = stride * h;
    int fd = memfd_create("wayland-probe", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) fail("no shared memory");
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) fail("no shared memory");
    std::fill_n(static_cast<uint32_t*>(data), size / 4, colour);
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    return buffer;
}

void layerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w,
                    uint32_t h) {
    auto* out = static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (w == 0 || h == 0) return;
    if (!out->buffer || w != out->bufferW || h != out->bufferH) {
        if (out->buffer) wl_buffer_destroy(out->buffer);
        out->buffer = solidBuffer(out->probe->shm, w, h, out->probe->colour);
        out->bufferW = w;
        out->bufferH = h;
    }
    wl_surface_attach(out->surface, out->buffer, 0, 0);
    wl_surface_damage_buffer(out->surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(out->surface);
}

void layerClosed(void* data, zwlr_layer_surface_v1*) {
    // the output went away: its wl_output global goes with it
    auto* out = static_cast<Output*>(data);
    zwlr_layer_surface_v1_destroy(out->layer);
    wl_surface_destroy(out->surface);
    out->layer = nullptr;
    out->surface = nullptr;
}

const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void makeDesktopSurface(Output* out) {
    Probe* p = out->probe;
    out->surface = wl_compositor_create_surface(p->compositor);
    out->layer = zwlr_layer_shell_v1_get_layer_surface(p->layerShell, out->surface, out->output,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                       "finnwick-test-desktop");
    zwlr_layer_surface_v1_add_listener(out->layer, &kLayerListener, out);
    zwlr_layer_surface_v1_set_anchor(
        out->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(out->layer, -1);
    wl_surface_commit(out->surface);  // the first configure answers this
}

bool isDesktopSurface(const Probe* p, const wl_surface* s) {
    return s && std::any_of(p->outputs.begin(), p->outputs.end(),
                            [s](const auto& o) { return o->surface == s; });
}

void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    auto* p = static_cast<Probe*>(data);
    p->pointerOn = s;
    p->px = wl_fixed_to_double(x);
    p->py = wl_fixed_to_double(y);
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<Probe*>(data)->pointerOn = nullptr;
}
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* p = static_cast<Probe*>(data);
    p->px = wl_fixed_to_double(x);
    p->py = wl_fixed_to_double(y);
}
void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    auto* p = static_cast<Probe*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || !isDesktopSurface(p, p->pointerOn)) return;
    std::printf("press %ld %ld\n", std::lround(std::floor(p->px)), std::lround(std::floor(p->py)));
    std::fflush(stdout);
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The seat is bound at version 3: the later events (frame, axis details) never come.
wl_pointer_listener pointerListener() {
    wl_pointer_listener l{};
    l.enter = pointerEnter;
    l.leave = pointerLeave;
    l.motion = pointerMotion;
    l.button = pointerButton;
    l.axis = pointerAxis;
    return l;
}
const wl_pointer_listener kPointerListener = pointerListener();

// The seat has a pointer only while some pointer device exists (here: virtual ones).
void seatCapabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* p = static_cast<Probe*>(data);
    const bool has = caps & WL_SEAT_CAPABILITY_POINTER;
    if (has && !p->pointer) {
        p->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(p->pointer, &kPointerListener, p);
    } else if (!has && p->pointer) {
        wl_pointer_release(p->pointer);
        p->pointer = nullptr;
        p->pointerOn = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

// ---- outputs in the layout ----------------------------------------------------------------

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* out = static_cast<Output*>(data);
    out->x = x;
    out->y = y;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
    auto* out = static_cast<Output*>(data);
    out->w = w;
    out->h = h;
}
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName,
                                                    xdgDescription};

// ---- registry -----------------------------------------------------------------------------

template <typename T>
T* bind(wl_registry* r, uint32_t name, const wl_interface* iface, uint32_t have, uint32_t want) {
    return static_cast<T*>(wl_registry_bind(r, name, iface, std::min(have, want)));
}

void global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto* p = static_cast<Probe*>(data);
    const std::string i = iface;
    if (i == wl_compositor_interface.name) {
        p->compositor = bind<wl_compositor>(r, name, &wl_compositor_interface, version, 4);
    } else if (i == wl_shm_interface.name) {
        p->shm = bind<wl_shm>(r, name, &wl_shm_interface, version, 1);
    } else if (i == wl_seat_interface.name && !p->seat) {
        p->seat = bind<wl_seat>(r, name, &wl_seat_interface, version, 3);
        if (p->desktop) wl_seat_add_listener(p->seat, &kSeatListener, p);
    } else if (i == zwlr_layer_shell_v1_interface.name) {
        p->layerShell =
            bind<zwlr_layer_shell_v1>(r, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (i == zxdg_output_manager_v1_interface.name) {
        p->xdgOutputs =
            bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 2);
    } else if (i == zwlr_virtual_pointer_manager_v1_interface.name) {
        p->pointers = bind<zwlr_virtual_pointer_manager_v1>(
            r, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (i == wl_output_interface.name) {
        auto out = std::make_unique<Output>();
        out->probe = p;
        out->name = name;
        out->output = bind<wl_output>(r, name, &wl_output_interface, version, 2);
        if (p->xdgOutputs) {  // (outputs announced before the manager get theirs in main)
            out->xdg = zxdg_output_manager_v1_get_xdg_output(p->xdgOutputs, out->output);
            zxdg_output_v1_add_listener(out->xdg, &kXdgOutputListener, out.get());
        }
        // a monitor added while the desktop runs gets its surface too
        if (p->started) makeDesktopSurface(out.get());
        p->outputs.push_back(std::move(out));
    }
}

void globalRemove(void* data, wl_registry*, uint32_t name) {
    auto* p = static_cast<Probe*>(data);
    std::erase_if(p->outputs, [name, p](const std::unique_ptr<Output>& o) {
        if (o->name != name) return false;
        if (o->layer) zwlr_layer_surface_v1_destroy(o->layer);
        if (o->surface) {
            if (p->pointerOn == o->surface) p->pointerOn = nullptr;
            wl_surface_destroy(o->surface);
        }
        if (o->buffer) wl_buffer_destroy(o->buffer);
        if (o->xdg) zxdg_output_v1_destroy(o->xdg);
        wl_output_destroy(o->output);
        return true;
    });
}

const wl_registry_listener kRegistryListener = {global, globalRemove};

void connect(Probe& p) {
    p.display = wl_display_connect(nullptr);
    if (!p.display) fail("cannot connect to the Wayland display");
    wl_registry* registry = wl_display_get_registry(p.display);
    wl_registry_add_listener(registry, &kRegistryListener, &p);
    wl_display_roundtrip(p.display);
    for (auto& out : p.outputs) {
        if (!out->xdg && p.xdgOutputs) {
            out->xdg = zxdg_output_manager_v1_get_xdg_output(p.xdgOutputs, out->output);
            zxdg_output_v1_add_listener(out->xdg, &kXdgOutputListener, out.get());
        }
    }
    wl_display_roundtrip(p.display);
}

// ---- commands -----------------------------------------------------------------------------

// The device is mapped to the whole layout: positions are fractions of its bounding box.
void moveTo(Probe& p, zwlr_virtual_pointer_v1* ptr, int x, int y) {
    if (p.outputs.empty()) fail("no outputs");
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const auto& o : p.outputs) {
        x0 = std::min(x0, o->x);
        y0 = std::min(y0, o->y);
        x1 = std::max(x1, o->x + o->w);
        y1 = std::max(y1, o->y + o->h);
    }
    if (x1 <= x0 || y1 <= y0) fail("the outputs have no size (no xdg-output?)");
    x = std::clamp(x - x0, 0, x1 - x0 - 1);
    y = std::clamp(y - y0, 0, y1 - y0 - 1);
    zwlr_virtual_pointer_v1_motion_absolute(
        ptr, nowMs(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
        static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0));
    zwlr_virtual_pointer_v1_frame(ptr);
}

zwlr_virtual_pointer_v1* newPointer(Probe& p) {
    if (!p.pointers) fail("the compositor offers no zwlr_virtual_pointer_manager_v1");
    return zwlr_virtual_pointer_manager_v1_create_virtual_pointer(p.pointers, p.seat);
}

uint32_t buttonCode(const char* s) {
    if (!std::strcmp(s, "left")) return kBtnLeft;
    if (!std::strcmp(s, "right")) return kBtnRight;
    if (!std::strcmp(s, "middle")) return kBtnMiddle;
    return static_cast<uint32_t>(std::strtoul(s, nullptr, 0));
}

volatile std::sig_atomic_t gStop = 0;

// Until SIGTERM or SIGINT, or the compositor going away.
int runUntilStopped(Probe& p) {
    struct sigaction sa {};
    sa.sa_handler = [](int) { gStop = 1; };
    sigaction(SIGTERM, &sa, nullptr);  // (no SA_RESTART: the dispatch below returns)
    sigaction(SIGINT, &sa, nullptr);
    while (!gStop && wl_display_dispatch(p.display) != -1) {
    }
    return 0;
}

bool parseColour(const char* s, uint32_t& colour) {
    unsigned r, g, b;
    if (std::sscanf(s, "%u,%u,%u", &r, &g, &b) != 3 || r > 255 || g > 255 || b > 255) return false;
    colour = 0xff000000u | r << 16 | g << 8 | b;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: wayland_probe pointer X Y | click X Y [left|right|middle|CODE] | hold | "
                 "desktop R,G,B\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    Probe p;

    if ((cmd == "pointer" && argc == 4) || (cmd == "click" && (argc == 4 || argc == 5))) {
        connect(p);
        zwlr_virtual_pointer_v1* ptr = newPointer(p);
        moveTo(p, ptr, std::atoi(argv[2]), std::atoi(argv[3]));
        if (cmd == "click") {
            const uint32_t button = buttonCode(argc == 5 ? argv[4] : "left");
            zwlr_virtual_pointer_v1_button(ptr, nowMs(), button, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(ptr);
            zwlr_virtual_pointer_v1_button(ptr, nowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(ptr);
        }
        // handled once the compositor answers; the cursor stays where it was put
        wl_display_roundtrip(p.display);
        zwlr_virtual_pointer_v1_destroy(ptr);
        wl_display_roundtrip(p.display);
        wl_display_disconnect(p.display);
        return 0;
    }
    if (cmd == "hold" && argc == 2) {
        connect(p);
        zwlr_virtual_pointer_v1* ptr = newPointer(p);
        wl_display_roundtrip(p.display);
        std::puts("ready");  // the seat has its pointer
        std::fflush(stdout);
        runUntilStopped(p);
        zwlr_virtual_pointer_v1_destroy(ptr);
        wl_display_flush(p.display);
        return 0;
    }
    if (cmd == "desktop" && argc == 3) {
        if (!parseColour(argv[2], p.colour)) return usage();
        p.desktop = true;
        connect(p);
        if (!p.compositor || !p.shm || !p.layerShell) fail("the compositor offers no layer shell");
        for (auto& out : p.outputs) makeDesktopSurface(out.get());
        p.started = true;
        wl_display_roundtrip(p.display);  // the configure events, answered with a buffer
        wl_display_roundtrip(p.display);  // and those buffers taken
        std::puts("ready");
        std::fflush(stdout);
        return runUntilStopped(p);
    }
    return usage();
}
