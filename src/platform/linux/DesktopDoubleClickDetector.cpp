#include "platform/linux/DesktopDoubleClickDetector.h"

namespace platform {

void DesktopDoubleClickDetector::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Reset();
}

void DesktopDoubleClickDetector::Reset() {
    pressCount_ = 0;
    buttonDown_ = false;
    windowOpen_ = false;
}

void DesktopDoubleClickDetector::Advance(std::int64_t timeMs) {
    if (windowOpen_ && timeMs - windowStartMs_ >= kWindowMs) {
        windowOpen_ = false;
        pressCount_ = 0;
    }
}

void DesktopDoubleClickDetector::Press(std::int64_t timeMs, bool overEmptyDesktop) {
    if (!enabled_) return;
    Advance(timeMs);
    if (!overEmptyDesktop || buttonDown_) return;
    buttonDown_ = true;
    ++pressCount_;
    if (!windowOpen_) {
        windowOpen_ = true;
        windowStartMs_ = timeMs;
    }
}

bool DesktopDoubleClickDetector::Release(std::int64_t timeMs) {
    if (!enabled_) return false;
    Advance(timeMs);
    if (!buttonDown_) return false;
    buttonDown_ = false;
    if (pressCount_ < 2) return false;
    // A completed double click ends its window: the next press starts a fresh one. Left
    // open, its remainder would swallow the first press of a double click made right after.
    pressCount_ = 0;
    windowOpen_ = false;
    return true;
}

}  // namespace platform
