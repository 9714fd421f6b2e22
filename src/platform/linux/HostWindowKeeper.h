// Keeps the aquarium's host window where it belongs on an X11 desktop: above the desktop
// manager's window (its icons or the root background) and below every normal window, also
// when a click on a fish or an activation lets the window manager raise it; and applies the
// window's input and bounding shapes again whenever it is mapped, since window managers drop
// shapes set before that.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace platform::x11 {

class HostWindowKeeper : public QObject {
    Q_OBJECT
public:
    // `window` must already have its native window (PrepareIconsShownWindow or
    // PrepareIconsCoveredWindow). The keeper does nothing without an X display.
    explicit HostWindowKeeper(QWidget* window, QObject* parent = nullptr);

    // Where the window takes clicks (window coordinates). Applied now and after every map;
    // an unchanged region is not sent again.
    void SetInputShape(const QRegion& region);
    // Where the window is drawn at all; std::nullopt = the whole window (the default).
    void SetBoundingShape(const std::optional<QRegion>& region);
    // Checks the stacking now and corrects it (call after show()).
    void Place();
    // From now on the input shape goes to an input-only window kept above the host (whose
    // own input shape stays empty), so that a new shape does not make a compositor repaint
    // the host. Returns that window.
    std::uint32_t TakeClicksInInputWindow();

    // Number of corrections made so far.
    int Corrections() const { return corrections_; }

signals:
    // The window was raised over a normal window or sank under the desktop and was put back.
    void restacked();

private:
    void OnMapped(std::uint32_t window);
    void CheckStacking();
    void ApplyShapes();

    QPointer<QWidget> window_;
    class ClickWindow* clicks_ = nullptr;
    std::uint32_t id_ = 0;
    std::optional<QRegion> input_;
    std::optional<QRegion> bounding_;
    QTimer settle_;
    qint64 windowStartMs_ = 0;
    int correctionsInWindow_ = 0;
    int corrections_ = 0;
};

}  // namespace platform::x11
