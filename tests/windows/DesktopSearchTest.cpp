// Finding the shell's desktop windows, made by a fake shell in a second process in both
// layouts: icons in the shell window itself, and icons in a "WorkerW".
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "FakeShell.h"
#include "TestSupport.h"
#include "platform/windows/DesktopWindows.h"

namespace {

namespace win = platform::win;
using fwtest::ClassOf;
using fwtest::FakeShell;
using fwtest::ProcessOf;
using fwtest::ShellLayout;

// A window of the test process, destroyed at the end of its scope.
struct OwnWindow {
    HWND handle = nullptr;
    OwnWindow(const wchar_t* className, const wchar_t* title, HWND parent = nullptr,
              DWORD style = WS_POPUP | WS_VISIBLE, int width = 200, int height = 100) {
        fwtest::RegisterPlainClass(className);
        handle =
            CreateWindowExW(parent ? 0 : WS_EX_TOOLWINDOW, className, title, style, 0, 0, width,
                            height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnWindow() {
        if (handle && IsWindow(handle)) DestroyWindow(handle);
    }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
};

// Look-alikes in the test's own process, on top of the fake shell: a top-level window whose
// list is not titled "FolderView", and a "WorkerW" with an icon view of another process.
struct Decoys {
    OwnWindow top{L"FinnwickTestDecoy", L"decoy"};
    OwnWindow topView{L"SHELLDLL_DefView", L"", top.handle, WS_CHILD | WS_VISIBLE};
    OwnWindow topList{WC_LISTVIEWW, L"NotTheFolderView", topView.handle, WS_CHILD | WS_VISIBLE};
    OwnWindow worker{L"WorkerW", L""};
    OwnWindow workerView{L"SHELLDLL_DefView", L"", worker.handle, WS_CHILD | WS_VISIBLE};
};

class DesktopSearch : public ::testing::TestWithParam<ShellLayout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell_.ok()) << "the fake shell did not start";
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        decoys_ = std::make_unique<Decoys>();
    }
    void TearDown() override { decoys_.reset(); }
    bool IconsInWorkerW() const { return GetParam() == ShellLayout::IconsInWorkerW; }
    HWND Progman() const { return FindWindowW(L"Progman", L"Program Manager"); }

    FakeShell shell_{GetParam(), 2};
    std::unique_ptr<Decoys> decoys_;
};

TEST_P(DesktopSearch, FindsTheIconWindowsOfTheShell) {
    ASSERT_TRUE(win::FindDesktopIcons());
    EXPECT_EQ(ProcessOf(win::DesktopIconHost), shell_.processId());
    EXPECT_EQ(ClassOf(win::DesktopIconHost), IconsInWorkerW() ? L"WorkerW" : L"Progman");
    EXPECT_EQ(ClassOf(win::DesktopDefView), L"SHELLDLL_DefView");
    EXPECT_EQ(GetParent(win::DesktopDefView), win::DesktopIconHost);
    EXPECT_EQ(ClassOf(win::DesktopIconList), L"SysListView32");
    EXPECT_EQ(GetParent(win::DesktopIconList), win::DesktopDefView);
    EXPECT_EQ(win::GetDesktopSelectedCount(), 2);
}

TEST_P(DesktopSearch, FindsTheShellAndTheParentForCoveredIcons) {
    ASSERT_TRUE(win::FindDesktopIcons());
    HWND shellWindow = win::GetShellWindowHandle();
    EXPECT_EQ(shellWindow, Progman());
    HWND worker = win::FindIconWorkerW();
    EXPECT_EQ(win::FindIconList(), win::DesktopIconList);  // the one the icons-shown mode owns
    if (IconsInWorkerW()) {
        EXPECT_EQ(worker, win::DesktopIconHost);  // not the decoy of another process
        EXPECT_EQ(win::GetDesktopParent(), worker);
    } else {
        EXPECT_EQ(worker, nullptr);
        EXPECT_EQ(win::GetDesktopParent(), Progman());
    }
}

TEST_P(DesktopSearch, CoveredPlacementPutsTheWindowOnTopOfTheIcons) {
    OwnWindow host(L"FinnwickTestHost", L"host");
    ASSERT_NE(host.handle, nullptr);
    win::PlaceHostWindow(host.handle, false);
    HWND parent = win::GetDesktopParent();
    EXPECT_EQ(GetAncestor(host.handle, GA_PARENT), parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), host.handle);  // above the icon view
    // At the desktop window's origin, as large as all monitors together.
    RECT bounds{}, parentBounds{};
    GetWindowRect(host.handle, &bounds);
    GetWindowRect(parent, &parentBounds);
    const RECT screen = win::VirtualScreenRect();
    EXPECT_EQ(bounds.left, parentBounds.left);
    EXPECT_EQ(bounds.top, parentBounds.top);
    EXPECT_EQ(bounds.right - bounds.left, screen.right - screen.left);
    EXPECT_EQ(bounds.bottom - bounds.top, screen.bottom - screen.top);
    SetParent(host.handle, nullptr);  // before the shell process takes its windows away
}

TEST_P(DesktopSearch, CursorOverDesktopNeedsTheDesktopInFrontAndTheCursorOnItsIcons) {
    ASSERT_TRUE(win::FindDesktopIcons());
    SetForegroundWindow(win::DesktopIconHost);
    ASSERT_TRUE(fwtest::PumpUntil([] { return GetForegroundWindow() == win::DesktopIconHost; }));
    SetCursorPos(300, 300);
    EXPECT_TRUE(win::IsCursorOverDesktop());

    // The decoy window lies over the fake desktop's top-left corner.
    SetCursorPos(50, 50);
    EXPECT_FALSE(win::IsCursorOverDesktop());

    OwnWindow other(L"FinnwickTestWindow", L"other", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetForegroundWindow(other.handle);
    ASSERT_TRUE(fwtest::PumpUntil([&] { return GetForegroundWindow() == other.handle; }));
    SetCursorPos(300, 300);
    EXPECT_FALSE(win::IsCursorOverDesktop());
}

INSTANTIATE_TEST_SUITE_P(Layouts, DesktopSearch,
                         ::testing::Values(ShellLayout::IconsInShellWindow,
                                           ShellLayout::IconsInWorkerW),
                         [](const auto& info) {
                             return info.param == ShellLayout::IconsInWorkerW
                                        ? "IconsInWorkerW"
                                        : "IconsInShellWindow";
                         });

TEST(NoDesktop, NothingIsFoundAndTheWindowStaysWhereItIs) {
    ASSERT_EQ(FindWindowW(L"Progman", nullptr), nullptr) << "a shell window is present";
    EXPECT_FALSE(win::FindDesktopIcons());
    EXPECT_EQ(win::DesktopIconList, nullptr);
    EXPECT_EQ(win::FindIconWorkerW(), nullptr);
    EXPECT_EQ(win::GetDesktopParent(), nullptr);
    EXPECT_EQ(win::GetDesktopSelectedCount(), 0);
    EXPECT_FALSE(win::IsCursorOverDesktop());
    OwnWindow host(L"FinnwickTestHost", L"host");
    win::PlaceHostWindow(host.handle, false);
    EXPECT_EQ(GetAncestor(host.handle, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(win::FindIconList(), nullptr);
    EXPECT_FALSE(win::AttachBelowIcons(host.handle));
    EXPECT_EQ(GetWindow(host.handle, GW_OWNER), nullptr);
}

}  // namespace
