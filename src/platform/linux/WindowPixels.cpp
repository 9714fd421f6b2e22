#include "platform/linux/WindowPixels.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cstdlib>

namespace platform::x11 {

namespace {
// The server's pixel layout for a depth: only 32 bits per pixel, padded to 32, is written.
bool HasPlainPixels(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != (std::endian::native == std::endian::little
                                        ? XCB_IMAGE_ORDER_LSB_FIRST
                                        : XCB_IMAGE_ORDER_MSB_FIRST))
        return false;
    const xcb_format_t* format = xcb_setup_pixmap_formats(setup);
    const int count = xcb_setup_pixmap_formats_length(setup);
    for (int i = 0; i < count; ++i)
        if (format[i].depth == depth)
            return format[i].bits_per_pixel == 32 && format[i].scanline_pad == 32;
    return false;
}

void DropQueuedEvents(xcb_connection_t* c) {
    // Only errors arrive here (a put after the window was destroyed); nothing reads them.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
}
}  // namespace

WindowPixels::WindowPixels(std::uint32_t window, int width, int rows)
    : window_(window), width_(width), rows_(rows & ~1) {
    if (!window_ || width_ <= 0 || rows_ <= 0 || !std::getenv("DISPLAY") ||
        std::getenv("FINNWICK_TOOLKIT_PAINT"))
        return;
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
    if (!shm || !shm->present) return;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
    if (!geometry) return;
    depth_ = geometry->depth;
    std::free(geometry);
    if (!HasPlainPixels(c_, depth_)) return;

    const std::size_t bytes = std::size_t(width_) * std::size_t(rows_) * 4;
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* memory = ::shmat(id, nullptr, 0);
    segment_ = xcb_generate_id(c_);
    xcb_generic_error_t* error =
        memory == reinterpret_cast<void*>(-1)
            ? nullptr
            : xcb_request_check(c_, xcb_shm_attach_checked(c_, segment_, std::uint32_t(id), 1));
    // Marked for removal at once: it goes when both sides let go, even after a crash.
    ::shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return;
    if (error) {
        std::free(error);
        ::shmdt(memory);
        segment_ = 0;
        return;
    }
    gc_ = xcb_generate_id(c_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    xcb_flush(c_);
    memory_ = static_cast<std::uint32_t*>(memory);
}

WindowPixels::~WindowPixels() {
    if (c_ && !xcb_connection_has_error(c_)) {
        if (gc_) xcb_free_gc(c_, gc_);
        if (segment_) xcb_shm_detach(c_, segment_);
        // The server must be done with the memory before it is unmapped here.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    if (memory_) ::shmdt(memory_);
    if (c_) xcb_disconnect(c_);
}

void WindowPixels::Claim(int half) {
    if (!memory_ || !marker_[half & 1]) return;
    xcb_get_input_focus_cookie_t cookie{marker_[half & 1]};
    marker_[half & 1] = 0;
    std::free(xcb_get_input_focus_reply(c_, cookie, nullptr));
    DropQueuedEvents(c_);
    // The server has read the half: rows that only a large pass (an exposure) needed give
    // their memory back, judged over many passes. Frames of fish need from one pass to the
    // next a varying number of rows (a third to three quarters of a half); giving back
    // whatever the last pass left unused made every frame fault those pages in again, in
    // this program and in the server, for more CPU than the memory was worth.
    half &= 1;
    if (++passes_[half] < kQuietPasses) return;
    constexpr int kSlackRows = 16;
    const int keep = peak_[half] + kSlackRows;
    if (touched_[half] > keep) GiveBackRowsBeyond(half, keep);
    passes_[half] = 0;
    peak_[half] = 0;
}

void WindowPixels::GiveBackRowsBeyond(int half, int rows) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t rowBytes = std::size_t(width_) * 4;
    const std::size_t halfStart = std::size_t(half) * std::size_t(rows_ / 2) * rowBytes;
    const std::size_t from = (halfStart + std::size_t(rows) * rowBytes + page - 1) / page * page;
    const std::size_t to = (halfStart + std::size_t(touched_[half]) * rowBytes) / page * page;
    // Frees the pages themselves (the buffer is shared memory), not only this mapping of them.
    if (to > from &&
        ::madvise(reinterpret_cast<char*>(memory_) + from, to - from, MADV_REMOVE) == 0)
        touched_[half] = rows;
}

void WindowPixels::Put(int x, int y, int w, int h, int toX, int toY) {
    if (!memory_ || w <= 0 || h <= 0) return;
    const int half = y >= rows_ / 2 ? 1 : 0;
    used_[half] = std::max(used_[half], y + h - half * (rows_ / 2));
    xcb_shm_put_image(c_, window_, gc_, std::uint16_t(width_), std::uint16_t(rows_),
                      std::uint16_t(x), std::uint16_t(y), std::uint16_t(w), std::uint16_t(h),
                      std::int16_t(toX), std::int16_t(toY), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment_, 0);
}

void WindowPixels::Release(int half) {
    if (!memory_) return;
    // An unanswered marker of this half (it was released twice) is answered first.
    Claim(half);
    half &= 1;
    peak_[half] = std::max(peak_[half], used_[half]);
    touched_[half] = std::max(touched_[half], used_[half]);
    used_[half] = 0;
    marker_[half] = xcb_get_input_focus(c_).sequence;
    xcb_flush(c_);
}

}  // namespace platform::x11
