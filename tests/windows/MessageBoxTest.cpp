// The program's message box, answered from a timer on the same thread (the box's own
// message loop runs it): its buttons, icon, default button and top-most request per kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "platform/Platform.h"
#include "platform/windows/WinMessageBox.h"
#include "platform/windows/WinText.h"

namespace {

constexpr wchar_t Caption[] = L"Finnwick test box";

struct SeenBox {
    bool found = false;
    std::set<int> buttons;
    int defaultButton = 0;
    int answer = 0;  // the button to press; 0 presses the default one
};
SeenBox seen;

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(L"#32770", Caption);
    if (!box) return;
    KillTimer(nullptr, timer);
    seen.found = true;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        HWND button = GetDlgItem(box, id);
        if (button && IsWindowVisible(button)) seen.buttons.insert(id);
    }
    // The box gives its default button the focus (the timer runs on the box's thread).
    seen.defaultButton = GetDlgCtrlID(GetFocus());
    const int press = seen.answer ? seen.answer : seen.defaultButton;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), 0);
}

struct BoxCase {
    int kind;
    std::set<int> buttons;
    int defaultButton;
    unsigned icon;
};

class MessageBoxKind : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxKind, ShowsItsButtonsAndAnswersWithTheDefault) {
    const BoxCase& c = GetParam();
    seen = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerBox);
    ASSERT_NE(timer, 0u);
    const int result = platform::ShowMessageBox("Replace the installed fish?",
                                                platform::win::Narrow(Caption), c.kind);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(result, c.defaultButton);
    // Wine shows no WS_EX_TOPMOST on message boxes, so the request itself is checked.
    const unsigned style = *platform::win::MessageBoxStyleForKind(c.kind);
    EXPECT_EQ(style & MB_ICONMASK, c.icon);
    EXPECT_TRUE(style & MB_TOPMOST);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxKind,
    ::testing::Values(BoxCase{0, {IDOK}, IDOK, MB_ICONINFORMATION},
                      BoxCase{1, {IDOK}, IDOK, MB_ICONERROR},
                      BoxCase{2, {IDOK, IDCANCEL}, IDOK, MB_ICONQUESTION},
                      BoxCase{3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, MB_ICONQUESTION},
                      BoxCase{4, {IDOK, IDCANCEL}, IDCANCEL, MB_ICONQUESTION}));

TEST(MessageBoxAnswer, PressedButtonIsReturned) {
    seen = {};
    seen.answer = IDNO;
    SetTimer(nullptr, 0, 50, AnswerBox);
    EXPECT_EQ(platform::ShowMessageBox("Keep it?", platform::win::Narrow(Caption), 3), IDNO);
}

TEST(MessageBoxAnswer, UnknownKindShowsNothing) {
    for (int kind : {-1, 5, 100}) {
        EXPECT_FALSE(platform::win::MessageBoxStyleForKind(kind).has_value());
        EXPECT_EQ(platform::ShowMessageBox("never shown", "x", kind), 0);
    }
}

}  // namespace
