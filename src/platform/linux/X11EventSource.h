// One stream of X events for the desktop layer, read on the main thread from a connection of
// its own (so that no reply on another connection can leave events unread): changes of the
// top-level stack, maps of watched windows, the active window, the compositor coming and
// going, and every mouse button press and release on the screen (XInput2 raw events, which see
// even the instant clicks of synthetic input).
#pragma once

#include <QObject>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace platform::x11 {

// A pointer event on a window watched with WatchPointer (core events: logical buttons).
struct PointerEvent {
    enum class Kind { Press, Release, Motion };
    std::uint32_t window = 0;
    Kind kind = Kind::Motion;
    int button = 0;    // Press and Release
    int x = 0, y = 0;  // in the window
    int rootX = 0, rootY = 0;
    std::uint16_t state = 0;  // modifiers and buttons held before the event
    std::uint32_t time = 0;   // milliseconds of the X server clock
};

class X11EventSource : public QObject {
    Q_OBJECT
public:
    // The process's event source, made on first call; nullptr without an X display.
    // Call from the main thread.
    static X11EventSource* Instance();
    ~X11EventSource() override;

    // Reports maps and reconfigurations of this window (a host window).
    void WatchWindow(std::uint32_t window);
    // Reports button presses, releases and motion with a button held on this window (an input
    // window of ours).
    void WatchPointer(std::uint32_t window);
    bool HasRawButtons() const { return xiOpcode_ != 0; }

signals:
    void windowMapped(std::uint32_t window);
    // A top-level window was mapped, unmapped or restacked (mere moves and resizes, as while a
    // window is dragged, are not reported).
    void stackingChanged();
    void activeWindowChanged(std::uint32_t window);
    // A top-level window was moved or resized (several changes read at once: one signal).
    void topLevelGeometryChanged();
    // The X server's screen saver (also the monitors' power saving) came on or went off.
    void screenSaverChanged(bool active);
    void compositingChanged(bool compositing);
    // Logical button numbers (1 = primary, also for a left-handed mouse); serverTime in
    // milliseconds of the X server clock.
    void rawButton(bool pressed, int button, std::uint32_t serverTime);
    void pointer(const PointerEvent& event);

private:
    explicit X11EventSource(xcb_connection_t* connection, QObject* parent);
    void ReadEvents();
    void ReadButtonMapping();

    xcb_connection_t* connection_;
    QSocketNotifier* notifier_ = nullptr;
    std::uint8_t xiOpcode_ = 0;
    std::uint8_t xfixesFirstEvent_ = 0;
    std::uint32_t compositorSelection_ = 0;
    std::uint32_t activeWindowAtom_ = 0;
    std::vector<std::uint8_t> buttonMapping_;  // physical button - 1 -> logical button
    std::uint8_t screenSaverFirstEvent_ = 0;
    struct TopLevel {
        std::uint32_t above = 0;
        std::int16_t x = 0, y = 0;
        std::uint16_t width = 0, height = 0;
    };
    std::unordered_map<std::uint32_t, TopLevel> topLevels_;  // last seen, per top level
};

}  // namespace platform::x11
