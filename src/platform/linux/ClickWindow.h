// Takes the host window's clicks over the fish: an input-only window over the host, kept just
// above it in the stack, whose input shape follows the fish while the host's own input shape
// stays empty. Compositors repaint a window whose shape changes as a whole (picom takes any
// shape change for a change of size, and the host covers the screen): an input-only window is
// never painted, so its new shapes cost them nothing. Its pointer events are handed to the host
// widget as the toolkit's mouse events, double clicks made as the toolkit makes them.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>

namespace platform::x11 {

struct PointerEvent;

class ClickWindow : public QObject {
    Q_OBJECT
public:
    // The window is made at once (unmapped) over `host`'s place; nothing without an X display.
    explicit ClickWindow(QWidget* host, QObject* parent = nullptr);
    ~ClickWindow() override;

    std::uint32_t Id() const { return id_; }
    // Where clicks are taken, in the X server's pixels of the host window.
    void SetInputShape(const QRegion& region);
    // Mapped directly above `frame` (the host's top-level window), or unmapped.
    void ShowAbove(std::uint32_t frame);
    void Hide();
    // Restacks it directly above `frame` if something came between; true if it had to.
    bool KeepAbove(std::uint32_t frame, std::uint32_t windowAboveFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowHost();
    void Deliver(const PointerEvent& e);

    QPointer<QWidget> host_;
    std::uint32_t id_ = 0;
    bool mapped_ = false;
    Qt::MouseButtons buttons_;
    // the last press, for telling a double click
    Qt::MouseButton lastButton_ = Qt::NoButton;
    std::uint32_t lastPressTime_ = 0;
    QPoint lastPressPos_;
    bool lastWasDoubleClick_ = false;
};

}  // namespace platform::x11
