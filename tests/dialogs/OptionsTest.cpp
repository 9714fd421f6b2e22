// The Options dialog writes each switch the moment it is clicked, and nothing on opening.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "DialogsTestSupport.h"
#include "dialogs/FrmOptions.h"

using namespace dialogs_test;

class OptionsTest : public TDialogsTest {
protected:
    QString SettingsText() {
        QFile f(SettingsFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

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

TEST_F(OptionsTest, AboutTabAndHomePageClick) {
    TfrmOptions dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    EXPECT_EQ(dialog.txtAppName->text(), "Finnwick");
    EXPECT_EQ(dialog.txtAppName->font().pointSize(), 36);
    EXPECT_EQ(dialog.Text1->text(), "Ver 2.1");
    EXPECT_EQ(dialog.Label1->text(),
              "HomePage: https://finnwick.test/\nEmail: finnwick@example.org");
    dialog.tcOption->setCurrentIndex(1);
    QTest::mouseClick(dialog.Label1, Qt::LeftButton);
    EXPECT_EQ(OpenedUrls, QStringList{"https://finnwick.test/"});
}

TEST_F(OptionsTest, GermanTextsExceptTheVersion) {
    UseGerman();
    TfrmOptions dialog;
    EXPECT_EQ(dialog.windowTitle(), "Optionen");
    EXPECT_EQ(dialog.tcOption->tabText(0), "Allgemein");
    EXPECT_EQ(dialog.tcOption->tabText(1), QString::fromUtf8("Über"));
    EXPECT_EQ(dialog.chkAutorun->text(), "Automatisch mit dem System starten");
    EXPECT_EQ(dialog.Text1->text(), "Ver 2.1");
}
