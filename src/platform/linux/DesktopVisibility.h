// Whether anything of the aquarium can be seen: not while windows above it cover the whole
// screen (a maximized or full-screen window, several tiled ones, a locker's window), while the
// screen saver or the monitors' power saving is on, or while the session's screen saver says
// the screen is locked. Event driven: nothing runs while nothing changes.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace platform::x11 {

class DesktopVisibility : public QObject {
    Q_OBJECT
public:
    // `window`: the aquarium's window; what lies below it does not count.
    explicit DesktopVisibility(std::uint32_t window, QObject* parent = nullptr);

    bool Unseen() const { return unseen_; }
    // Looks again now (the window was shown, say).
    void Check();

signals:
    void unseenChanged(bool unseen);

private slots:
    void OnSaverActiveChanged(bool active);

private:
    // Viewable windows above `window_` together cover the root window.
    bool CoveredByWindows() const;
    bool MonitorsOff() const;

    std::uint32_t window_;
    bool unseen_ = false;
    bool screenSaver_ = false;
    bool locked_ = false;
    QTimer settle_;  // window managers change windows in several steps
};

}  // namespace platform::x11
