// Recognises a double click on the empty desktop from left-button presses and releases and
// a millisecond clock: a press counts only when the caller says it was over the empty desktop;
// the first counted press opens a 400 ms window (a later press does not extend it); when the
// second counted press is released inside that window the aquarium is to be toggled, and
// the window ends there. No X in here, so it can be fed by any event source and tested with
// a made-up clock.
#pragma once

#include <cstdint>

namespace platform {

class DesktopDoubleClickDetector {
public:
    static constexpr std::int64_t kWindowMs = 400;

    // Disabled, every event is ignored and the counts start afresh when enabled again.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    void Press(std::int64_t timeMs, bool overEmptyDesktop);
    // True when this release completes a double click: toggle the aquarium now.
    bool Release(std::int64_t timeMs);
    // The clock moved on without an event (the 400 ms window may have run out).
    void Advance(std::int64_t timeMs);

    int PressCount() const { return pressCount_; }
    bool ButtonDown() const { return buttonDown_; }
    void Reset();

private:
    bool enabled_ = true;
    int pressCount_ = 0;       // counted presses in the current window
    bool buttonDown_ = false;  // the last counted press has not been released yet
    bool windowOpen_ = false;
    std::int64_t windowStartMs_ = 0;
};

}  // namespace platform
