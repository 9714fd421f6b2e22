// The host window with icons shown: owned by the desktop's icon list, at the bottom of the
// z-order, and kept there by its window procedure when something raises or activates it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>

#include "FakeShell.h"
#include "TestSupport.h"
#include "platform/windows/DesktopWindows.h"

namespace {

namespace win = platform::win;
using fwtest::IsBelow;

// What reached the window's own procedure (the one HostWindowProc passes messages on to).
std::map<UINT, int> passedOn;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++passedOn[message];
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* className, WNDPROC procedure, DWORD exStyle) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(exStyle, className, className, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct Raise {
    const char* name;
    std::function<void(HWND)> apply;
};

class HostWindow : public ::testing::TestWithParam<Raise> {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell_.ok());
        first_ = MakeWindow(L"FinnwickTestFirst", DefWindowProcW, 0);
        second_ = MakeWindow(L"FinnwickTestSecond", DefWindowProcW, 0);
        host_ = MakeWindow(L"FinnwickTestHost", CountingProc, WS_EX_TOOLWINDOW);
        ASSERT_TRUE(first_ && second_ && host_);
        ASSERT_TRUE(win::InstallHostWindowProc(host_, &iconsShown_));
        passedOn.clear();
    }
    void TearDown() override {
        for (HWND window : {host_, second_, first_})
            if (window) DestroyWindow(window);
    }
    bool HostIsBelowBoth() const { return IsBelow(host_, first_) && IsBelow(host_, second_); }

    fwtest::FakeShell shell_{fwtest::ShellLayout::IconsInShellWindow, 0};
    bool iconsShown_ = true;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
    HWND host_ = nullptr;
};

TEST_F(HostWindow, AttachBelowIconsOwnsAndLowersTheWindow) {
    ASSERT_FALSE(HostIsBelowBoth());
    ASSERT_TRUE(win::AttachBelowIcons(host_));
    HWND progman = FindWindowW(L"Progman", L"Program Manager");
    HWND owner = GetWindow(host_, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    // Windows makes the top-level window of a child owner the owner.
    EXPECT_TRUE(owner == GetWindow(GetWindow(progman, GW_CHILD), GW_CHILD) || owner == progman);
    EXPECT_TRUE(HostIsBelowBoth());
}

TEST_P(HostWindow, StaysAtTheBottomWhenRaised) {
    win::PlaceHostWindow(host_, true, 640, 480);
    ASSERT_TRUE(HostIsBelowBoth());
    GetParam().apply(host_);
    fwtest::PumpFor(60);  // the delayed re-placement runs 10 ms after an activation
    EXPECT_TRUE(HostIsBelowBoth());
    EXPECT_EQ(passedOn[WM_WINDOWPOSCHANGING], 0);
    EXPECT_EQ(passedOn[WM_ACTIVATE], 0);
    EXPECT_EQ(passedOn[WM_ACTIVATEAPP], 0);
}

TEST_P(HostWindow, RisesNormallyWithIconsCovered) {
    win::PlaceHostWindow(host_, true, 640, 480);
    ASSERT_TRUE(HostIsBelowBoth());
    iconsShown_ = false;  // read at every message
    GetParam().apply(host_);
    fwtest::PumpFor(60);
    EXPECT_TRUE(IsBelow(first_, host_));
    EXPECT_GT(passedOn[WM_WINDOWPOSCHANGING], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HostWindow,
    ::testing::Values(Raise{"BringWindowToTop", [](HWND w) { BringWindowToTop(w); }},
                      Raise{"SetWindowPosTop",
                            [](HWND w) {
                                SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                            }},
                      Raise{"ClickActivation",
                            [](HWND w) {
                                SendMessageW(w, WM_ACTIVATE, WA_CLICKACTIVE, 0);
                                SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
