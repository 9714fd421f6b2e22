// The Options dialog writes each switch the moment it is clicked, and nothing on opening.
#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "DialogsTestSupport.h"
#include "dialogs/FrmOptions.h"
#include "dialogs/HudLinkLabel.h"
#include "platform/Platform.h"

using namespace dialogs_test;

class OptionsTest : public TDialogsTest {
protected:
    QString SettingsText() {
        QFile f(SettingsFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(OptionsTest, TheAutoRunSwitchSpeaksOfTheSession) {
    // On Linux the same setting reads as what the desktop calls it.
    TfrmOptions dialog;
    EXPECT_EQ(dialog.chkAutorun->text(), "Start with the session");
}

TEST_F(OptionsTest, OpeningReadsTheSettingsAndWritesNothing) {
    AutoRun = false;
    IsDblClickShowHide = true;
    IsHighPerformanceMode = true;
    IsDisplayDesktopIcons = false;
    IsSlowerOnBattery = false;
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    EXPECT_FALSE(dialog.chkAutorun->isChecked());
    EXPECT_TRUE(dialog.chkDblClickShowHide->isChecked());
    EXPECT_TRUE(dialog.chkHighPerformanceMode->isChecked());
    EXPECT_FALSE(dialog.chbDisplayDesktopIcons->isChecked());
    EXPECT_FALSE(dialog.chkSlowerOnBattery->isChecked());
    EXPECT_EQ(dialog.tcOption->currentIndex(), 0);
    EXPECT_FALSE(QFileInfo::exists(SettingsFile));
    EXPECT_TRUE(AutoRunCalls.isEmpty());
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(OptionsTest, EachClickIsWrittenAtOnce) {
    struct TCase {
        QCheckBox* TfrmOptions::*box;
        const char* key;
        bool* value;
    };
    const TCase cases[] = {
        {&TfrmOptions::chkAutorun, "AutoRun", &AutoRun},
        {&TfrmOptions::chkDblClickShowHide, "IsDblClickShowHide", &IsDblClickShowHide},
        {&TfrmOptions::chkHighPerformanceMode, "IsHighPerformanceMode", &IsHighPerformanceMode},
        {&TfrmOptions::chbDisplayDesktopIcons, "IsDisplayDesktopIcons", &IsDisplayDesktopIcons},
        {&TfrmOptions::chkSlowerOnBattery, "IsSlowerOnBattery", &IsSlowerOnBattery},
    };
    int paceChanges = 0;
    DialogHooks().AnimationPaceChanged = [&] { ++paceChanges; };
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        QCheckBox* box = dialog.*(c.box);
        const bool before = *c.value;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_EQ(*c.value, !before);
        EXPECT_TRUE(
            SettingsText().contains(QString::fromLatin1(c.key) + "=" + (before ? "0" : "1")))
            << SettingsText().toStdString();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_EQ(*c.value, before);
        EXPECT_TRUE(
            SettingsText().contains(QString::fromLatin1(c.key) + "=" + (before ? "1" : "0")));
    }
    // Only the first switch touches the session's autostart entry, once per click; only the
    // battery switch changes the frame pace.
    EXPECT_EQ(AutoRunCalls, (QList<bool>{false, true}));
    EXPECT_EQ(paceChanges, 2);
}

TEST_F(OptionsTest, DesktopIconsChangeAsksToReload) {
    // The settings file as it is while the question is open: the reload reads it.
    QString whileAsking;
    const auto confirm = DialogHooks().Confirm;
    DialogHooks().Confirm = [&](QWidget* parent, const QString& question, bool yesIsDefault) {
        whileAsking = SettingsText();
        return confirm(parent, question, yesIsDefault);
    };
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        Answer = answer;
        Questions.clear();
        ReloadCalls = 0;
        whileAsking.clear();
        TfrmOptions dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        const bool shown = IsDisplayDesktopIcons;
        dialog.chbDisplayDesktopIcons->click();
        ASSERT_EQ(Questions.size(), 1);
        EXPECT_EQ(Questions[0], "It will take effect after the reload, reload now?");
        EXPECT_EQ(ReloadCalls, answer ? 1 : 0);
        // Written before asking, whatever the answer.
        EXPECT_TRUE(
            whileAsking.contains(QStringLiteral("IsDisplayDesktopIcons=") + (shown ? "0" : "1")))
            << whileAsking.toStdString();
    }
}

TEST_F(OptionsTest, AboutTabShowsTheGuideAndTheHomePageAndAClickOpensEach) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    EXPECT_EQ(dialog.txtAppName->text(), "Finnwick");
    EXPECT_EQ(dialog.txtAppName->font().pixelSize(), 36);  // device-independent pixels
    EXPECT_EQ(dialog.Text1->text(), "Ver 2.1");
    EXPECT_EQ(dialog.lblGuide->text(), "User guide");
    EXPECT_EQ(dialog.Label1->text(), "HomePage: https://finnwick.test/");
    dialog.tcOption->setCurrentIndex(1);
    EXPECT_TRUE(dialog.lblGuide->isVisible());
    EXPECT_TRUE(dialog.Label1->isVisible());
    QTest::mouseClick(dialog.lblGuide, Qt::LeftButton);
    QTest::mouseClick(dialog.Label1, Qt::LeftButton);
    EXPECT_EQ(OpenedUrls, (QStringList{"file:///finnwick/guide.html", "https://finnwick.test/"}));
}

TEST_F(OptionsTest, WithoutAHomePageOfItsOwnOnlyTheGuideIsShown) {
    DialogHooks().HomePageUrl = [] { return QStringLiteral("file:///finnwick/guide.html"); };
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    dialog.tcOption->setCurrentIndex(1);
    EXPECT_TRUE(dialog.lblGuide->isVisible());
    EXPECT_FALSE(dialog.Label1->isVisible());
}

TEST_F(OptionsTest, APressOnTheLinkNeverMovesTheWindowAndOnlyAClickOpens) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    dialog.move(100, 100);
    dialog.tcOption->setCurrentIndex(1);
    THudLinkLabel* link = dialog.lblGuide;
    const QPoint at = link->rect().center();
    for (const QPoint drag : {QPoint(30, 17), QPoint(2, 1)}) {
        SCOPED_TRACE(drag.x());
        OpenedUrls.clear();
        QTest::mousePress(link, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + drag),
                         QPointF(link->mapToGlobal(at + drag)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(link, &move);
        QTest::mouseRelease(link, Qt::LeftButton, {}, at + drag);
        EXPECT_EQ(dialog.pos(), QPoint(100, 100));
        // A small wobble is still a click; a drag is not.
        EXPECT_EQ(OpenedUrls.size(), drag.x() > 10 ? 0 : 1);
    }
}

TEST_F(OptionsTest, TheSelectedTabJoinsItsPage) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        dialog.tcOption->setCurrentIndex(index);
        QTabBar* bar = dialog.tcOption->tabBar();
        const QImage image = Settled(dialog.tcOption);
        const QRect selected = bar->tabRect(index).translated(bar->pos());
        const QRect other = bar->tabRect(1 - index).translated(bar->pos());
        const int lineRow = bar->geometry().bottom() + 1;  // the page's top edge
        // Under the selected tab the page's top line is open: the tab's colour runs into the
        // page's; under the other tab, and right of both, the line is drawn.
        const QColor page = image.pixelColor(selected.center().x(), lineRow + 6);
        EXPECT_EQ(image.pixelColor(selected.center().x(), lineRow), page);
        EXPECT_EQ(image.pixelColor(selected.center().x(), lineRow - 1), page);
        EXPECT_NE(image.pixelColor(other.center().x(), lineRow), page);
        EXPECT_NE(image.pixelColor(qMax(selected.right(), other.right()) + 20, lineRow), page);
    }
}

TEST_F(OptionsTest, GermanTextsExceptTheVersion) {
    UseGerman();
    TfrmOptions dialog;
    EXPECT_EQ(dialog.windowTitle(), "Optionen");
    EXPECT_EQ(dialog.tcOption->tabText(0), "Allgemein");
    EXPECT_EQ(dialog.tcOption->tabText(1), QString::fromUtf8("Über"));
    EXPECT_EQ(dialog.chkAutorun->text(), "Mit der Sitzung starten");
    EXPECT_EQ(dialog.lblGuide->text(), "Benutzerhandbuch");
    EXPECT_EQ(dialog.Label1->text(), "Homepage: https://finnwick.test/");
    EXPECT_EQ(dialog.Text1->text(), "Ver 2.1");
}

// Where the desktop double click cannot be seen (a Wayland compositor with the layer shell)
// its switch stays, disabled, with the reason in the user's language; elsewhere it works. The
// Wayland side runs on a headless sway (tests/e2e/wayland_app_test.sh options), which sets
// FW_EXPECT_WAYLAND so that a run that missed the compositor does not pass.
TEST_F(OptionsTest, TheDoubleClickSwitchSaysWhereItCannotWork) {
    UseGerman();
    const char* reason = platform::DesktopDoubleClickUnseenReason();
    if (qEnvironmentVariableIsSet("FW_EXPECT_WAYLAND")) ASSERT_NE(reason, nullptr);
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    if (reason) {
        EXPECT_FALSE(dialog.chkDblClickShowHide->isEnabled());
        EXPECT_EQ(dialog.chkDblClickShowHide->toolTip(),
                  "Unter Wayland können Programme Klicks auf den Desktop nicht sehen.");
    } else {
        EXPECT_TRUE(dialog.chkDblClickShowHide->isEnabled());
        EXPECT_TRUE(dialog.chkDblClickShowHide->toolTip().isEmpty());
    }
    // the other switches work as everywhere
    EXPECT_TRUE(dialog.chbDisplayDesktopIcons->isEnabled());
    EXPECT_TRUE(dialog.chkAutorun->isEnabled());
}
