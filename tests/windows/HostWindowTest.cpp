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
        ASSERT_TRUE(win::InstallHostWindowProc(host_, true));
        passedOn.clear();
    }
    void TearDown() override {
        for (HWND window : {host_, second_, first_})
            if (window) DestroyWindow(window);
    }
    bool HostIsBelowBoth() const { return IsBelow(host_, first_) && IsBelow(host_, second_); }

    fwtest::FakeShell shell_{fwtest::ShellLayout::IconsInShellWindow, 0};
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

TEST_F(HostWindow, PlacedOverTheWholeScreenInPhysicalPixels) {
    win::PlaceHostWindow(host_, true);
    RECT placed{};
    GetWindowRect(host_, &placed);
    const RECT screen = win::VirtualScreenRect();
    EXPECT_EQ(placed.left, screen.left);
    EXPECT_EQ(placed.top, screen.top);
    EXPECT_EQ(placed.right, screen.right);
    EXPECT_EQ(placed.bottom, screen.bottom);
    EXPECT_EQ(screen.right - screen.left, GetSystemMetrics(SM_CXSCREEN));  // one monitor here

    // A size from scaled units, rounded up by a pixel, does not take the window past it.
    SetWindowPos(host_, nullptr, 0, 0, screen.right + 1, screen.bottom + 1,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT resized{};
    GetWindowRect(host_, &resized);
    EXPECT_EQ(resized.right, screen.right);
    EXPECT_EQ(resized.bottom, screen.bottom);
}

TEST_F(HostWindow, TeardownReachesTheWindowsOwnProcedure) {
    // The mode lives with the window: nothing the procedure reads goes before it.
    DestroyWindow(host_);
    host_ = nullptr;
    EXPECT_EQ(passedOn[WM_DESTROY], 1);
    EXPECT_EQ(passedOn[WM_NCDESTROY], 1);
}

TEST_P(HostWindow, StaysAtTheBottomWhenRaised) {
    win::PlaceHostWindow(host_, true);
    ASSERT_TRUE(HostIsBelowBoth());
    GetParam().apply(host_);
    fwtest::PumpFor(60);  // the delayed re-placement runs 10 ms after an activation
    EXPECT_TRUE(HostIsBelowBoth());
    EXPECT_EQ(passedOn[WM_WINDOWPOSCHANGING], 0);
    EXPECT_EQ(passedOn[WM_ACTIVATE], 0);
    EXPECT_EQ(passedOn[WM_ACTIVATEAPP], 0);
}

TEST_P(HostWindow, RisesNormallyWithIconsCovered) {
    win::PlaceHostWindow(host_, true);
    ASSERT_TRUE(HostIsBelowBoth());
    win::SetHostWindowIconsShown(host_, false);  // read at every message
    GetParam().apply(host_);
    fwtest::PumpFor(60);
    EXPECT_TRUE(IsBelow(first_, host_));
    EXPECT_GT(passedOn[WM_WINDOWPOSCHANGING], 0);
}

TEST(HostWindowWorkerW, AttachBelowIconsFindsTheIconsInTheirWorkerW) {
    // The layout a wallpaper change brings about: the icons in a WorkerW, Progman empty.
    fwtest::FakeShell shell(fwtest::ShellLayout::IconsInWorkerW, 0);
    ASSERT_TRUE(shell.ok());
    HWND other = MakeWindow(L"FinnwickTestOther", DefWindowProcW, 0);
    HWND host = MakeWindow(L"FinnwickTestWorkerHost", DefWindowProcW, WS_EX_TOOLWINDOW);
    ASSERT_TRUE(other && host);
    ASSERT_TRUE(win::InstallHostWindowProc(host, true));
    HWND list = win::FindIconList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetAncestor(list, GA_ROOT), win::FindIconWorkerW());

    win::PlaceHostWindow(host, true);
    HWND owner = GetWindow(host, GW_OWNER);
    EXPECT_TRUE(owner == list || owner == GetAncestor(list, GA_ROOT));
    EXPECT_TRUE(IsBelow(host, other));
    BringWindowToTop(host);
    fwtest::PumpFor(60);
    EXPECT_TRUE(IsBelow(host, other));
    DestroyWindow(host);
    DestroyWindow(other);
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
