// The desktop host on a Wayland compositor with the layer shell (wlroots compositors, KDE
// Plasma). There a program can neither place a window below the others nor see the desktop's
// clicks, so the aquarium does not show its window at all: over a connection of its own it
// puts one layer surface on each monitor, on the bottom layer (above the wallpaper and the
// desktop's icons, below every window), anchored to all edges and not moved for panels. The
// window's controls are painted into the surfaces' shared-memory buffers at the monitor's
// scale; a surface takes clicks only over the fish (its input region), and the presses and
// moves on it are handed to the window as the toolkit's own mouse events.
// When the compositor stops asking for frames (a full-screen window over every monitor, the
// screen locked, the monitors off) the aquarium is unseen and stops until it asks again.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/DesktopHost.h"

class QSocketNotifier;

struct wl_display;

namespace platform::wayland {

class WaylandDesktopHost : public DesktopHost {
    Q_OBJECT
public:
    WaylandDesktopHost(QWidget* window, Mode mode, QObject* parent = nullptr);
    ~WaylandDesktopHost() override;

    // Connected to a compositor with the layer shell.
    bool Usable() const;

    void Placed() override;
    void SetFishRegion(const QRegion& region) override;
    bool IsUnseen() const override { return unseen_; }
    bool OnBattery() const override;
    bool TakesRepaints() const override { return true; }
    void SetPainter(Painter painter) override { painter_ = std::move(painter); }
    void Repaint(const std::vector<QRect>& rects) override;

    // The monitors' rectangles in window coordinates, as the compositor lays them out
    // (diagnostics and tests).
    std::vector<QRect> OutputRects() const;

    struct Globals;
    struct Output;
    struct Buffer;
    struct Pointer;

private:
    friend struct WaylandDesktopHostListeners;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ReadEvents();
    void Flush();
    void Show();
    void Hide();
    // Asks for the output's place in the compositor's layout.
    void WatchLayout(Output& output);
    void MakeSurface(Output& output);
    void DropSurface(Output& output);
    void SetScale(Output& output);
    // Every surface painted whole again, after a monitor moved or changed its scale.
    void Relayout();
    void Configured(Output& output, int width, int height);
    void PaintOutput(Output& output, const std::vector<QRect>& rects);
    Buffer* FreeBuffer(Output& output);
    void ApplyInputRegion(Output& output);
    void FrameShown(Output& output);
    void BufferReleased(Output& output);
    void CheckUnseen();
    QPoint Origin() const;
    QRect HostRect(const Output& output) const;
    // Pointer events on a surface, handed to the window.
    void PointerEvent(int type, Output* output, double x, double y, std::uint32_t button,
                      bool pressed, std::uint32_t time);

    QWidget* window_;
    std::unique_ptr<Globals> globals_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<Pointer> pointer_;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    Painter painter_;
    QRegion fish_;
    bool shown_ = false;
    bool unseen_ = false;
    QElapsedTimer clock_;
    QObject* power_ = nullptr;
    std::vector<QRect> scratch_;  // reused: no allocation a frame
};

}  // namespace platform::wayland
