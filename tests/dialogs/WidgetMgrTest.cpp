// The fish manager on a real aquarium: rows for the running fish, unchecking closes exactly
// that fish a moment later unless checked again, Close All empties the desktop.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "DialogsTestSupport.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/XTimer.h"
#include "dialogs/FrmWidgetMgr.h"
#include "widgets/ZubitBase.h"

using namespace dialogs_test;

// Starts an aquarium with three fish and opens the fish manager on it for each test, then compares
// up to three records of the same desktop: the dialog's rows, RunningWidgets and the fish saved in
// the theme document. FFish keeps the starting order, so a test can name the survivors by their
// old positions. Closing through a check box is delayed, so those tests let the event loop run
// before they look at the result.
class WidgetMgrTest : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        CurThemeFile.clear();
        InstallFish("nemo", "Clown Fish");
        InstallFish("dory", "Blue Tang", false);
        // "nemo" appears twice so that a name cannot identify a fish: closing row 1 must take the
        // second one and leave the first.
        InstallTheme("Default", "Default", {"nemo", "nemo", "dory"});
        FClock = std::make_unique<TAniThreadScope>();
        FHost = std::make_unique<TControlHost>();
        FHost->resize(800, 600);
        FAquarium = std::make_unique<TAquarium>(FHost.get());
        FAquarium->OnWidgetAdded = [] { UpdateWidgetMgrList(); };
        FAquarium->loadTheme("Default", false);
        // A fatal failure here skips the test body, which indexes FFish up to 2.
        ASSERT_EQ(RunningWidgets.size(), 3);
        // A copy, because RunningWidgets shrinks as fish close. Pointers to closed fish are only
        // compared, never followed.
        FFish = RunningWidgets;
        ShowWidgetMgrDialog();
        QCoreApplication::processEvents();  // lays the window out
        FDialog = qobject_cast<TfrmWidgetMgr*>(FindDialog(TDialogKind::WidgetMgr));
        ASSERT_TRUE(FDialog);
    }
    void TearDown() override {
        // Reverse of SetUp: the dialog's rows refer to fish, and the aquarium was given a raw
        // pointer to the host.
        CloseAllDialogs();
        FAquarium.reset();
        FHost.reset();
        FClock.reset();
        TDialogsTest::TearDown();
    }

    // Reads the file on disk, so it shows what was really saved; -1 keeps an unreadable document
    // from passing as an empty theme.
    int SavedFishCount() {
        const auto doc = ReadJsonDocument(ThemesDir + "Default/theme.fwkt");
        return doc ? int(doc->at("wdgs").size()) : -1;
    }

    std::unique_ptr<TAniThreadScope> FClock;
    std::unique_ptr<TControlHost> FHost;
    std::unique_ptr<TAquarium> FAquarium;
    QList<TZubitBase*> FFish;
    TfrmWidgetMgr* FDialog = nullptr;
};

TEST_F(WidgetMgrTest, OneRowPerRunningFishInListOrder) {
    ASSERT_EQ(FDialog->RowCount(), 3);
    const char* names[] = {"nemo", "nemo", "dory"};  // the names the theme document gives
    for (int i = 0; i < 3; ++i) {
        TWidgetMgrRow* row = FDialog->Row(i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Fish(), FFish[i]);
        EXPECT_EQ(row->text->text(), names[i]);
        EXPECT_TRUE(row->check->isChecked());
        EXPECT_EQ(FDialog->lboxRunning->visualItemRect(FDialog->lboxRunning->item(i)).height(), 60);
    }
    EXPECT_FALSE(FDialog->Row(0)->img->pixmap().isNull());
    EXPECT_TRUE(FDialog->Row(2)->img->pixmap().isNull());  // "dory" has no Default.png
    EXPECT_EQ(FDialog->btCloseAll->text(), "Close All");
}

TEST_F(WidgetMgrTest, CloseAllIsCentredInItsBar) {
    // Centred in the bar below a 2 pixel gap under the list: as much room above as below.
    const QRect button = FDialog->btCloseAll->geometry();
    const int bar = FDialog->Layout1->height();
    EXPECT_EQ(bar, 35);
    // QRect::bottom() is the last row inside the button: with top 6 and bottom 30, 6 - 2 and 35 -
    // 1 - 30 both give 4. An odd remainder leaves a difference of 1.
    EXPECT_LE(qAbs((button.top() - 2) - (bar - 1 - button.bottom())), 1);
    EXPECT_LE(qAbs(button.center().x() - FDialog->Layout1->width() / 2), 1);
}

TEST_F(WidgetMgrTest, UncheckingClosesExactlyThatFishAfterTheTick) {
    FDialog->Row(1)->check->click();
    EXPECT_EQ(RunningWidgets.size(), 3);  // not inside the check box's own event
    QTRY_COMPARE(FDialog->RowCount(), 2);
    EXPECT_EQ(RunningWidgets, (QList<TZubitBase*>{FFish[0], FFish[2]}));
    EXPECT_EQ(FDialog->Row(0)->Fish(), FFish[0]);
    EXPECT_EQ(FDialog->Row(1)->Fish(), FFish[2]);
    EXPECT_EQ(SavedFishCount(), 2);
}

TEST_F(WidgetMgrTest, UncheckingSeveralRowsQuicklyClosesEachOfThem) {
    FDialog->Row(0)->check->click();
    // Row 2 is still the third fish, since no row goes before the event loop runs.
    FDialog->Row(2)->check->click();
    QTRY_COMPARE(FDialog->RowCount(), 1);
    EXPECT_EQ(RunningWidgets, (QList<TZubitBase*>{FFish[1]}));
}

TEST_F(WidgetMgrTest, CheckingAgainBeforeTheTickKeepsTheFish) {
    QCheckBox* box = FDialog->Row(0)->check;
    box->click();
    box->click();
    // Nothing changes that could be polled for, so this fixed wait has to outlast the closing
    // delay.
    QTest::qWait(300);
    EXPECT_EQ(RunningWidgets.size(), 3);
    EXPECT_EQ(FDialog->RowCount(), 3);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(WidgetMgrTest, RowOfAFishAlreadyGoneIsOnlyRemoved) {
    FAquarium->CloseWidget(FFish[0]);  // e.g. from the fish's own menu
    ASSERT_EQ(FDialog->RowCount(), 3);
    EXPECT_EQ(FDialog->Row(0)->Fish(), nullptr);
    FDialog->Row(0)->check->click();
    QTRY_COMPARE(FDialog->RowCount(), 2);
    EXPECT_EQ(RunningWidgets, (QList<TZubitBase*>{FFish[1], FFish[2]}));

    // The same after a theme switch freed every fish.
    FAquarium->closeTheme();
    // Both remaining rows have lost their fish, yet only the unchecked one goes.
    FDialog->Row(0)->check->click();
    QTRY_COMPARE(FDialog->RowCount(), 1);
    EXPECT_TRUE(RunningWidgets.isEmpty());
}

TEST_F(WidgetMgrTest, CloseAllEmptiesTheDesktopAndTheThemeWithoutAsking) {
    QTest::mouseClick(FDialog->btCloseAll, Qt::LeftButton);
    // Checked without waiting: unlike a check box, this button acts within the click.
    EXPECT_EQ(FDialog->RowCount(), 0);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_EQ(SavedFishCount(), 0);
    EXPECT_TRUE(Questions.isEmpty());
    QTest::mouseClick(FDialog->btCloseAll, Qt::LeftButton);  // nothing left: still fine
    EXPECT_EQ(SavedFishCount(), 0);
}

TEST_F(WidgetMgrTest, AFishAddedMeanwhileGetsARow) {
    FAquarium->AddWidget(QStringLiteral("dory"));
    ASSERT_EQ(FDialog->RowCount(), 4);
    EXPECT_EQ(FDialog->Row(3)->Fish(), RunningWidgets.last());
}
