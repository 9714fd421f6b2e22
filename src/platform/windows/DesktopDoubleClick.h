// Double click on the empty desktop, seen by polling every 50 ms (the shell sends the
// program nothing). A click counts when two presses and the release of the second fall
// within 400 ms of the first press, with the desktop in front and no icon selected.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::win {

inline constexpr unsigned DesktopPollIntervalMs = 50;
inline constexpr unsigned DoubleClickWindowMs = 400;
// Working-set sizes the periodic check keeps the process at, per display mode.
inline constexpr std::size_t WorkingSetIconsShown = 9432000;
inline constexpr std::size_t WorkingSetIconsCovered = 4432000;

class DesktopDoubleClick {
public:
    // startWindowTimer starts the host's 400 ms one-shot, which calls OnWindowTimer.
    explicit DesktopDoubleClick(std::function<void()> startWindowTimer = {});

    // A press on a selected icon is no press on the desktop.
    static bool IsPress(bool cursorOverDesktop, bool leftButtonDown, bool iconListVisible,
                        int selectedCount);

    // One poll; true when the aquarium is to be toggled.
    bool Tick(bool cursorOverDesktop, bool leftButtonDown, bool iconListVisible, int selectedCount);
    bool Tick(bool pressSeen);
    // The 400 ms from the first counted press are over.
    void OnWindowTimer();
    void Reset();

    int PressCount() const { return pressCount_; }
    bool ButtonDown() const { return buttonDown_; }
    bool WindowTimerRunning() const { return windowTimerRunning_; }

private:
    std::function<void()> startWindowTimer_;
    int pressCount_ = 0;
    bool buttonDown_ = false;
    bool windowTimerRunning_ = false;
};

struct PeriodicCheckSettings {
    bool isClosing = false;
    bool doubleClickShowHide = true;
    bool highPerformance = false;
    bool iconsShown = true;
};

// The host window's 50 ms check on the real desktop: the double-click poll (with the
// desktop icon globals of DesktopWindows.h) and, unless in high-performance mode, the
// working-set trim. True when the aquarium is to be toggled.
bool RunPeriodicCheck(DesktopDoubleClick& detector, const PeriodicCheckSettings& settings);

}  // namespace platform::win
