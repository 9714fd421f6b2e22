/*
 * Recognises a double click on the bare desktop by sampling the mouse at intervals.
 * RunPeriodicCheck gathers the samples and hands them to Tick, which counts presses within a time
 * window; the owner starts that window's timer through the callback and must call OnWindowTimer
 * when it ends.
 */
#include "platform/windows/DesktopDoubleClick.h"

#include <windows.h>

#include <utility>

#include "platform/Platform.h"
#include "platform/windows/DesktopWindows.h"

namespace platform::win {

DesktopDoubleClick::DesktopDoubleClick(std::function<void()> startWindowTimer)
    : startWindowTimer_(std::move(startWindowTimer)) {}

bool DesktopDoubleClick::IsPress(bool cursorOverDesktop, bool leftButtonDown, bool iconListVisible,
                                 int selectedCount) {
    // With the icon list hidden the selected count is ignored.
    return cursorOverDesktop && leftButtonDown && (!iconListVisible || selectedCount == 0);
}

bool DesktopDoubleClick::Tick(bool cursorOverDesktop, bool leftButtonDown, bool iconListVisible,
                              int selectedCount) {
    return Tick(IsPress(cursorOverDesktop, leftButtonDown, iconListVisible, selectedCount));
}

// Reports on release: samples of press, release, press, release return false, false, false, true.
// A button held over several samples counts once.
bool DesktopDoubleClick::Tick(bool pressSeen) {
    if (pressSeen) {
        if (!buttonDown_) {
            buttonDown_ = true;
            ++pressCount_;
            // A running window is not restarted: it counts from the first press.
            if (!windowTimerRunning_) {
                windowTimerRunning_ = true;
                if (startWindowTimer_) startWindowTimer_();
            }
        }
        return false;
    }
    buttonDown_ = false;
    if (pressCount_ < 2) return false;
    pressCount_ = 0;
    return true;
}

// Leaves buttonDown_ alone, so a button held past the end is not counted as a new press.
void DesktopDoubleClick::OnWindowTimer() {
    windowTimerRunning_ = false;
    pressCount_ = 0;
}

// The timer flag stays set, so a running timer is not started twice.
void DesktopDoubleClick::Reset() {
    pressCount_ = 0;
    buttonDown_ = false;
}

bool RunPeriodicCheck(DesktopDoubleClick& detector, const PeriodicCheckSettings& settings) {
    if (settings.isClosing) return false;
    bool toggle = false;
    if (settings.doubleClickShowHide) {
        // Cheapest questions first: the selected count is a message to the shell's process,
        // asked only when it decides.
        const bool overDesktop = IsCursorOverDesktop();
        const bool buttonDown = overDesktop && IsKeyDown(PrimaryButtonKey());
        const bool listVisible = IsWindowVisible(DesktopIconList) != FALSE;
        // Zero is enough here: without a press, or with a hidden list, IsPress does not depend on
        // the count.
        const int selected = buttonDown && listVisible ? GetDesktopSelectedCount() : 0;
        toggle = detector.Tick(overDesktop, buttonDown, listVisible, selected);
    }
    if (!settings.highPerformance)
        TrimWorkingSet(settings.iconsShown ? WorkingSetIconsShown : WorkingSetIconsCovered);
    return toggle;
}

}  // namespace platform::win
