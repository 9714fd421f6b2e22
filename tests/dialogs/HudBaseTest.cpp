// The common window: one dialog per kind, closing and freeing, moving with any button, and
// the caption following the activation.
#include <QCheckBox>
#include <QKeyEvent>
#include <QSizeGrip>
#include <QTabBar>
#include <QTabWidget>

#include "DialogsTestSupport.h"
#include "dialogs/FrmOptions.h"

using namespace dialogs_test;

// Tests the window that the dialogs share: opening, closing, dragging, activation and frame
// layout. The first two tests go through the Show functions and FindDialog, and so also cover the
// bookkeeping of open dialogs and their deferred deletion. The others put an Options dialog on the
// stack and send it mouse or activation events directly. Such a dialog must have WA_DeleteOnClose
// switched off, because closing it would otherwise free an object that was not made with new.
class HudBaseTest : public TDialogsTest {};

TEST_F(HudBaseTest, EachKindOpensOnceAndReopensFreshAfterEscape) {
    struct TCase {
        TDialogKind kind;
        void (*show)();
        const char* title;
    };
    const TCase cases[] = {{TDialogKind::Options, ShowOptionsDialog, "Options"},
                           {TDialogKind::WidgetMgr, ShowWidgetMgrDialog, "Manage Fishes"},
                           {TDialogKind::AddFish, ShowAddFishDialog, "Add Fish"},
                           {TDialogKind::Themes, ShowThemesDialog, "Themes"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        c.show();
        // A QPointer turns null when its widget is destroyed, which is how the test can see the
        // deletion further down without touching freed memory.
        QPointer<QWidget> first = FindDialog(c.kind);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), QString::fromLatin1(c.title));
        c.show();  // a second request only shows and raises it
        EXPECT_EQ(FindDialog(c.kind), first.data());
        int hudWindows = 0;
        // Closed windows are left out, since they stay among the top-level widgets until their
        // deferred deletion runs.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmHudBase*>(w) && !static_cast<TfrmHudBase*>(w)->IsClosed())
                ++hudWindows;
        EXPECT_EQ(hudWindows, 1);

        QTest::keyClick(first, Qt::Key_Escape);
        // Checked before the deletion is let through: a closed window must stop being found at
        // once, even while the object still exists.
        EXPECT_FALSE(FindDialog(c.kind));  // closed: the next request makes a new one
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());  // and it freed itself
        EXPECT_TRUE(DialogReference(c.kind).isNull());

        c.show();
        QPointer<QWidget> second = FindDialog(c.kind);
        ASSERT_TRUE(second);
        // The second round closes through close() instead of Escape, and both ways must free the
        // window.
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(second.isNull());
    }
}

TEST_F(HudBaseTest, CloseButtonAndEscapeFromAFocusedControlClose) {
    ShowOptionsDialog();
    auto* options = qobject_cast<TfrmOptions*>(FindDialog(TDialogKind::Options));
    ASSERT_TRUE(options);
    options->chkAutorun->setFocus();
    // The key goes to the check box, not the window, so it has to find its way up from the focused
    // control.
    QTest::keyClick(options->chkAutorun, Qt::Key_Escape);
    // The pointer is still valid only because the deferred deletion has not run; flushing it
    // before this line would leave options dangling.
    EXPECT_TRUE(options->IsClosed());

    ShowOptionsDialog();
    auto* again = qobject_cast<TfrmOptions*>(FindDialog(TDialogKind::Options));
    ASSERT_TRUE(again);
    QTest::mouseClick(again->CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(again->IsClosed());
}

TEST_F(HudBaseTest, AnyMouseButtonMovesTheWindowFromCaptionFrameOrEmptyContent) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    dialog.move(100, 100);
    struct TCase {
        Qt::MouseButton button;
        QWidget* target;
        QPoint at;
    };
    // The points are in each target's own coordinates. In the window, y = 20 is above the content,
    // which starts at 45, and x = 14 is left of it, as it starts at 25.
    const TCase cases[] = {
        {Qt::LeftButton, &dialog, QPoint(200, 20)},             // caption
        {Qt::RightButton, &dialog, QPoint(200, 20)},            // caption, right button
        {Qt::MiddleButton, &dialog, QPoint(14, 200)},           // frame
        {Qt::RightButton, dialog.tabCommon, QPoint(300, 250)},  // empty part of a tab
    };
    for (const TCase& c : cases) {
        // Read afresh for each case because the moves add up: from (100, 100) the window goes to
        // (130, 117), then (160, 134) and so on.
        const QPoint before = dialog.pos();
        QTest::mousePress(c.target, c.button, {}, c.at);
        // A move event names no button of its own; the held one is passed in the set of pressed
        // buttons. The global point is worked out before the window moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.at + QPoint(30, 17)),
                         QPointF(c.target->mapToGlobal(c.at + QPoint(30, 17))), Qt::NoButton,
                         c.button, Qt::NoModifier);
        QApplication::sendEvent(c.target, &move);
        // By now the window has moved, so the same local point lies another (30, 17) further on
        // the screen. The release must not add that to the position.
        QTest::mouseRelease(c.target, c.button, {}, c.at + QPoint(30, 17));
        EXPECT_EQ(dialog.pos(), before + QPoint(30, 17)) << int(c.button);
    }
}

TEST_F(HudBaseTest, APressOnAControlNeverMovesTheWindow) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    dialog.move(100, 100);
    // Qt does not let a disabled control handle the mouse, so this case makes sure that a press on
    // it is not taken for one on empty content.
    dialog.chkHighPerformanceMode->setEnabled(false);
    struct TCase {
        const char* what;
        QWidget* target;
        QPoint at;
    };
    const TCase cases[] = {
        {"beside a check box's text", dialog.chkAutorun, QPoint(440, 9)},
        {"a disabled check box", dialog.chkHighPerformanceMode, QPoint(8, 9)},
        {"a tab", dialog.tcOption->tabBar(), dialog.tcOption->tabBar()->tabRect(1).center()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint drag(30, 17);
        QTest::mousePress(c.target, Qt::LeftButton, {}, c.at);
        QMouseEvent move(QEvent::MouseMove, QPointF(c.at + drag),
                         QPointF(c.target->mapToGlobal(c.at + drag)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(c.target, &move);
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, c.at + drag);
        // Compared with the fixed starting point, since no case may shift the window, not even for
        // the next one.
        EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    }
}

TEST_F(HudBaseTest, CaptionTurnsActiveAndBackWhenTheWindowIsActivated) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(dialog.IsShowing());
    dialog.show();
    EXPECT_TRUE(dialog.IsShowing());
    dialog.activateWindow();
    // Activation comes from the window system with some delay, so the state can be read only after
    // waiting for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.IsActive());
    // IsActive is expected at once but the level is polled, as it may take time to reach its end.
    // Nothing here moves FadeClock on.
    QTRY_COMPARE(dialog.CaptionLevel(), 1.0);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(dialog.IsActive());
    QTRY_COMPARE(dialog.CaptionLevel(), 0.0);
}

TEST_F(HudBaseTest, LayoutOfTheFrame) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(596, 409));
    // The margins are 25 on the left, right (596 - 25 - 546) and bottom (409 - 45 - 339), with 45
    // at the top for the caption. The close button ends at y = 29, inside that strip.
    EXPECT_EQ(dialog.layRoot->geometry(), QRect(25, 45, 546, 339));
    EXPECT_EQ(dialog.CloseButton()->geometry(), QRect(17, 15, 14, 14));
    // The grip covers x 567 to 581 and y 378 to 394, which leaves 14 pixels to the right and
    // bottom edges and overlaps the corner of the content slightly.
    EXPECT_EQ(dialog.SizeGrip()->geometry(), QRect(596 - 29, 409 - 31, 15, 17));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
}
