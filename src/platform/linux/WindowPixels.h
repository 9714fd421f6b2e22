// Puts pixels into an X window from a buffer shared with the X server, over a connection of
// its own that nothing listens on. The buffer is used in two halves by turns: the painter
// claims a half, paints and puts rectangles of it, and releases it, which sends a marker
// request after its puts; the half is claimed again only once the server answered that
// marker, two frames later, when the answer waits in the socket already. So nothing blocks
// and nothing wakes the program between frames (the toolkit's own shared-memory upload
// waits for a round trip before every frame, which wakes two of its threads each time).
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace platform::x11 {

class WindowPixels {
public:
    // A buffer of `width` x `rows` pixels (32-bit premultiplied ARGB, machine order, rows
    // without padding) for `window`. Usable() is false without a display or the shared
    // memory extension, for a window whose pixels are not 32 bits, or when the server's byte
    // order differs from ours.
    WindowPixels(std::uint32_t window, int width, int rows);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    bool Usable() const { return memory_ != nullptr; }
    std::uint32_t* Memory() const { return memory_; }
    int Width() const { return width_; }
    int Rows() const { return rows_; }

    // Returns once the server has read everything put from half 0 (rows 0 .. Rows()/2 - 1)
    // or half 1.
    void Claim(int half);
    // Puts the buffer's rectangle (x, y, w, h) at (toX, toY) of the window.
    void Put(int x, int y, int w, int h, int toX, int toY);
    // Sends the half's puts and the marker that Claim() waits for.
    void Release(int half);
    // Rows beyond those the half's passes needed are given back once in this many passes of
    // the half (four seconds of frames at 25 a second).
    static constexpr int kQuietPasses = 50;
    // Rows of a half touched by its passes so far (tests).
    int TouchedRows(int half) const { return touched_[half & 1]; }

private:
    xcb_connection_t* c_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    std::uint32_t segment_ = 0;
    std::uint8_t depth_ = 0;
    int width_ = 0, rows_ = 0;
    std::uint32_t* memory_ = nullptr;
    unsigned int marker_[2] = {0, 0};  // the marker request's sequence; 0: none out
    // Rows from the top of each half: put in the pass under way, the most put by one pass
    // since the half last gave memory back, and holding memory (a full-window exposure
    // touches every row; a frame of fish, a third to three quarters).
    int used_[2] = {0, 0}, peak_[2] = {0, 0}, touched_[2] = {0, 0};
    int passes_[2] = {0, 0};  // claims of the half since it last gave memory back

    void GiveBackRowsBeyond(int half, int rows);
};

}  // namespace platform::x11
