// The desktop double-click poll: the detector's rules on their own, then the real 50 ms
// check fed by SetCursorPos and SendInput over a fake desktop's icon list.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FakeShell.h"
#include "TestSupport.h"
#include "platform/windows/DesktopDoubleClick.h"
#include "platform/windows/DesktopWindows.h"

namespace {

namespace win = platform::win;

// ---- the detector's rules ----------------------------------------------------------------

// Steps: 'P' a poll that sees a press, '.' a poll that sees none, 'T' the 400 ms ran out.
struct Sequence {
    const char* name;
    const char* steps;
    // Indexes count from 0 and include the 'T' steps. In "P.P." the toggle comes at 3, the release
    // of the second press.
    std::vector<int> togglesAt;  // indexes of the polls that toggle
    // How often the detector asked for its time window to be started, counted through the
    // callback.
    int windowTimerStarts;
};

// Runs the detector without any clock or mouse: each character of the steps is one call.
class DoubleClickRules : public ::testing::TestWithParam<Sequence> {};

TEST_P(DoubleClickRules, TogglesOnlyOnAQuickDoubleClick) {
    int timerStarts = 0;
    // The callback only counts and starts no real timer, so a window ends exactly where a sequence
    // has a 'T'.
    win::DesktopDoubleClick detector([&] { ++timerStarts; });
    std::vector<int> toggles;
    const std::string steps = GetParam().steps;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        if (steps[i] == 'T')
            detector.OnWindowTimer();
        else if (detector.Tick(steps[i] == 'P'))
            toggles.push_back(i);
    }
    EXPECT_EQ(toggles, GetParam().togglesAt);
    EXPECT_EQ(timerStarts, GetParam().windowTimerStarts);
}

// In "P.TP." the first press starts a window, 'T' ends it and the second press starts another: two
// starts, no toggle. In "P.PT." the second press is in time but its release is not, so nothing
// toggles. In "P.P.P." the third press falls into the window still running and neither toggles nor
// starts a new one.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DoubleClickRules,
    ::testing::Values(Sequence{"double_click", "P.P.", {3}, 1},
                      Sequence{"toggles_on_the_release", "P.PPP.", {5}, 1},
                      Sequence{"held_button_is_one_press", "PPPP..", {}, 1},
                      Sequence{"single_clicks", "P.", {}, 1}, Sequence{"too_slow", "P.TP.", {}, 2},
                      Sequence{"window_ends_before_release", "P.PT.", {}, 1},
                      Sequence{"triple_click_toggles_once", "P.P.P.", {3}, 1},
                      Sequence{"again_after_the_window", "P.P.TP.P.", {3, 8}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs of the press decision and its expected result.
struct PressCase {
    bool overDesktop, buttonDown, listVisible;
    int selected;
    bool press;
};

class PressRule : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressRule, ASelectedIconIsNoPress) {
    const PressCase& c = GetParam();
    EXPECT_EQ(
        win::DesktopDoubleClick::IsPress(c.overDesktop, c.buttonDown, c.listVisible, c.selected),
        c.press);
}

// The third case has three icons selected and still counts as a press, because the list is hidden:
// a selection matters only while the icons can be seen.
INSTANTIATE_TEST_SUITE_P(Cases, PressRule,
                         ::testing::Values(PressCase{true, true, true, 0, true},
                                           PressCase{true, true, true, 1, false},
                                           PressCase{true, true, false, 3, true},
                                           PressCase{false, true, true, 0, false},
                                           PressCase{true, false, true, 0, false}));

TEST(DoubleClickState, ResetForgetsPressesButNotTheRunningWindow) {
    win::DesktopDoubleClick detector;
    // One poll with the button down sets all three states: a press counted, the button held and
    // the window running. Reset must clear the first two and leave the third.
    detector.Tick(true);
    detector.Reset();
    EXPECT_EQ(detector.PressCount(), 0);
    EXPECT_FALSE(detector.ButtonDown());
    EXPECT_TRUE(detector.WindowTimerRunning());
}

// ---- the real poll -----------------------------------------------------------------------

// A press or release of a physical button (key states are those of the physical buttons).
void SendButton(DWORD flag, bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof(input));
    const bool left = flag == MOUSEEVENTF_LEFTDOWN || flag == MOUSEEVENTF_LEFTUP;
    // SendInput only queues the event. Without waiting for the key state to change, the next poll
    // could still read the old one. After two seconds the helper goes on regardless, and the
    // caller's toggle count has to show the failure.
    fwtest::PumpUntil([&] { return win::IsKeyDown(left ? VK_LBUTTON : VK_RBUTTON) == down; }, 2000);
}

// Swaps the mouse buttons for one test, as a left-handed user has them.
class SwappedButtons {
public:
    // The swap is a system setting that outlasts the process, so it is undone in the destructor,
    // which also runs when an ASSERT leaves the test early.
    explicit SwappedButtons(bool swap) : swap_(swap) {
        if (swap_) SwapMouseButton(TRUE);
    }
    ~SwappedButtons() {
        if (swap_) SwapMouseButton(FALSE);
    }
    SwappedButtons(const SwappedButtons&) = delete;
    SwappedButtons& operator=(const SwappedButtons&) = delete;

private:
    bool swap_;
};

struct PollCase {
    const char* name;
    fwtest::ShellLayout layout;
    int selectedIcons;
    bool cursorOnDesktop;
    bool doubleClickShowHide;
    // Expected toggles summed over the four polls of one double click.
    int toggles;
    bool swapped = false;        // the user's buttons are swapped
    bool physicalRight = false;  // the clicks are made with the physical right button
};

class DesktopPoll : public ::testing::TestWithParam<PollCase> {};

// Runs the whole path from injected input to the periodic check, with the fake shell standing in
// for the desktop.
TEST_P(DesktopPoll, DoubleClickOnTheDesktopToggles) {
    const PollCase& c = GetParam();
    fwtest::FakeShell shell(c.layout, c.selectedIcons);
    ASSERT_TRUE(shell.ok());
    ASSERT_TRUE(win::FindDesktopIcons());
    SetForegroundWindow(win::DesktopIconHost);
    ASSERT_TRUE(fwtest::PumpUntil([] { return GetForegroundWindow() == win::DesktopIconHost; }));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // The "elsewhere" case needs a spot right of the fake desktop, 20 pixels past its edge. On a
    // narrower screen the cursor could not get there and the case would prove nothing.
    if (!c.cursorOnDesktop && screenWidth <= fwtest::FakeDesktopWidth)
        GTEST_SKIP() << "no screen beside the fake desktop";
    if (c.cursorOnDesktop)
        SetCursorPos(200, 200);
    else
        SetCursorPos(fwtest::FakeDesktopWidth + 20, 20);

    SwappedButtons swap(c.swapped);
    // The guard does not check whether the swap took effect. Without this check, a refused swap
    // would look like a wrong toggle count.
    ASSERT_EQ(GetSystemMetrics(SM_SWAPBUTTON) != 0, c.swapped);
    const DWORD down = c.physicalRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = c.physicalRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    win::DesktopDoubleClick detector;
    win::PeriodicCheckSettings settings;
    settings.doubleClickShowHide = c.doubleClickShowHide;
    int toggles = 0;
    // Polling once after each change gives the detector the sequence "P.P.", so a toggle is due on
    // the fourth poll. Each true result adds 1 to the sum.
    for (int click = 0; click < 2; ++click) {
        SendButton(down, true);
        toggles += win::RunPeriodicCheck(detector, settings);
        SendButton(up, false);
        toggles += win::RunPeriodicCheck(detector, settings);
    }
    EXPECT_EQ(toggles, c.toggles);
}

// With swapped buttons the physical right one is the primary: clicking it toggles, while the
// physical left one then counts as secondary and does not. Without the swap the roles are
// reversed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopPoll,
    ::testing::Values(
        PollCase{"empty_desktop", fwtest::ShellLayout::IconsInShellWindow, 0, true, true, 1},
        PollCase{"empty_desktop_workerw", fwtest::ShellLayout::IconsInWorkerW, 0, true, true, 1},
        PollCase{"icon_selected", fwtest::ShellLayout::IconsInShellWindow, 1, true, true, 0},
        PollCase{"cursor_elsewhere", fwtest::ShellLayout::IconsInShellWindow, 0, false, true, 0},
        PollCase{"option_off", fwtest::ShellLayout::IconsInShellWindow, 0, true, false, 0},
        PollCase{"right_button", fwtest::ShellLayout::IconsInShellWindow, 0, true, true, 0, false,
                 true},
        PollCase{"swapped_primary", fwtest::ShellLayout::IconsInShellWindow, 0, true, true, 1, true,
                 true},
        PollCase{"swapped_secondary", fwtest::ShellLayout::IconsInShellWindow, 0, true, true, 0,
                 true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeriodicCheck, DoesNothingWhileClosing) {
    win::DesktopDoubleClick detector;
    win::PeriodicCheckSettings settings;
    settings.isClosing = true;
    // Leaves the detector with its button down. A poll that did run would see no button pressed
    // and clear that state, which is what the last check looks for.
    detector.Tick(true);
    EXPECT_FALSE(win::RunPeriodicCheck(detector, settings));
    EXPECT_TRUE(detector.ButtonDown());  // the tick did not run
}

}  // namespace
