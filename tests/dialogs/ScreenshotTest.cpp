// Each dialog drawn offscreen with fixture content and compared with a stored reference
// picture (English): the whole picture within a small share of differing pixels, and the
// small marks that such a share would let go missing (the close button, every check mark,
// the current-theme mark) strictly. The German pictures are kept beside them for looking
// at, and every German text must fit its control at the dialog's size.
// FINNWICK_UPDATE_REFERENCES=1 rewrites the references.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include "DialogsTestSupport.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/XTimer.h"
#include "dialogs/FrmAddFish.h"
#include "dialogs/FrmOptions.h"
#include "dialogs/FrmThemes.h"
#include "dialogs/FrmWidgetMgr.h"
#include "widgets/ZubitBase.h"

using namespace dialogs_test;

namespace {

struct TShot {
    const char* name;
    TDialogKind kind;
    void (*show)();
    int marks;  // the close button, the check marks shown, the current-theme mark
};

const TShot Shots[] = {{"options", TDialogKind::Options, ShowOptionsDialog, 5},
                       {"widgetmgr", TDialogKind::WidgetMgr, ShowWidgetMgrDialog, 4},
                       {"addfish", TDialogKind::AddFish, ShowAddFishDialog, 1},
                       {"themes", TDialogKind::Themes, ShowThemesDialog, 5}};

// Texts that do not fit their control, as "class 'text' needs N, has M".
QStringList ClippedTexts(QWidget* dialog) {
    QStringList clipped;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        // The room the style leaves for the text inside the button's border and padding.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const int room =
            b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
        const int need = b->fontMetrics().horizontalAdvance(b->text());
        if (need > room)
            clipped << QString("button '%1' needs %2, has %3").arg(b->text()).arg(need).arg(room);
    }
    for (QCheckBox* c : dialog->findChildren<QCheckBox*>()) {
        if (c->text().isEmpty()) continue;
        if (c->sizeHint().width() > c->width())
            clipped << QString("check box '%1' needs %2, has %3")
                           .arg(c->text())
                           .arg(c->sizeHint().width())
                           .arg(c->width());
    }
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(dialog)) continue;
        if (l->sizeHint().width() > l->width())
            clipped << QString("label '%1' needs %2, has %3")
                           .arg(l->text())
                           .arg(l->sizeHint().width())
                           .arg(l->width());
    }
    for (QTabBar* t : dialog->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabRect(i).width() < t->fontMetrics().horizontalAdvance(t->tabText(i)))
                clipped << QString("tab '%1'").arg(t->tabText(i));
    // The title, between the close button and the right edge of the caption.
    const int titleRoom = dialog->width() - 12 - 12 - (12 + 5 + 14 + 5 + 12);
    QFont bold = dialog->font();
    bold.setBold(true);
    if (QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) > titleRoom)
        clipped << QString("title '%1'").arg(dialog->windowTitle());
    return clipped;
}

// The small marks of a dialog, by name, in the dialog's coordinates.
QList<QPair<QString, QRect>> Marks(QWidget* dialog) {
    QList<QPair<QString, QRect>> marks;
    auto* hud = static_cast<TfrmHudBase*>(dialog);
    marks << qMakePair(QStringLiteral("close button"), hud->CloseButton()->geometry());
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(dialog) || !box->isChecked()) continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect shown = QRect(box->mapTo(dialog, indicator.topLeft()), indicator.size());
        // Only what the dialog shows: a tile scrolled out of the list is not looked at.
        if (dialog->visibleRegion().contains(shown) && box->visibleRegion().contains(indicator))
            marks << qMakePair("check mark of '" + box->text() + "'", shown);
    }
    if (auto* themes = qobject_cast<TFrmThemes*>(dialog))
        if (TThemeTile* tile = themes->getCurThemeItem()) {
            // 35 x 37 at the lower right of the tile's content (5 inside its edges).
            const QPoint corner =
                tile->mapTo(dialog, QPoint(tile->width() - 5, tile->height() - 5));
            marks << qMakePair(QStringLiteral("current-theme mark"),
                               QRect(corner - QPoint(35, 37), QSize(35, 37)));
        }
    return marks;
}

}  // namespace

class ScreenshotTest : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        CurThemeFile.clear();
        InstallFish("nemo", "Clown Fish", true, QColor(0xF0, 0x80, 0x20));
        InstallFish("dory", "Blue Tang", true, QColor(0x30, 0x60, 0xE0));
        InstallFish("puffy", "Puffer", false);
        InstallTheme("Default", "Default", {"nemo", "dory", "puffy"}, "wall.jpg");
        InstallTheme("reef", "Coral Reef", {}, "preview.jpg", QColor(0xD0, 0x60, 0x70));
        InstallTheme("deep", "Deep Sea", {}, nullptr);
        const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
        int hour = 0;
        for (const char* fish : {"puffy", "dory", "nemo"}) {
            QFile f(WidgetsDir + fish + "/skin.ini");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(base.addSecs(3600 * ++hour), QFileDevice::FileModificationTime);
        }
        for (const char* theme : {"deep", "reef", "Default"}) {
            QFile f(ThemesDir + theme + "/theme.fwkt");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(base.addSecs(3600 * ++hour), QFileDevice::FileModificationTime);
        }
        FClock = std::make_unique<TAniThreadScope>();
        FHost = std::make_unique<TControlHost>();
        FAquarium = std::make_unique<TAquarium>(FHost.get());
        FAquarium->loadTheme("Default", false);
        // Shown names come from the document; give the fish their catalogue names.
        const char* names[] = {"Clown Fish", "Blue Tang", "Puffer"};
        for (int i = 0; i < RunningWidgets.size(); ++i) RunningWidgets[i]->wi.name = names[i];
    }
    void TearDown() override {
        CloseAllDialogs();
        FAquarium.reset();
        FHost.reset();
        FClock.reset();
        TDialogsTest::TearDown();
    }

    QImage Shoot(const TShot& shot) {
        shot.show();
        QWidget* dialog = FindDialog(shot.kind);
        EXPECT_TRUE(dialog);
        if (!dialog) return QImage();
        QCoreApplication::processEvents();
        // The caption shows its inactive look: no window keeps the focus offscreen for sure.
        dialog->clearFocus();
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        auto* hud = static_cast<TfrmHudBase*>(dialog);
        EXPECT_TRUE(QTest::qWaitFor([hud] { return hud->CaptionLevel() == 0.0; }));
        return dialog->grab().toImage();
    }

    std::unique_ptr<TAniThreadScope> FClock;
    std::unique_ptr<TControlHost> FHost;
    std::unique_ptr<TAquarium> FAquarium;
};

TEST_F(ScreenshotTest, EachDialogLooksAsItsReference) {
    const bool update = qEnvironmentVariableIntValue("FINNWICK_UPDATE_REFERENCES") == 1;
    for (const TShot& shot : Shots) {
        SCOPED_TRACE(shot.name);
        const QImage image = Shoot(shot);
        ASSERT_FALSE(image.isNull());
        image.save(ArtefactDir() + shot.name + "_en.png");
        const QString reference =
            QStringLiteral(FINNWICK_SOURCE_DIR "/tests/dialogs/reference/") + shot.name + ".png";
        if (update) image.save(reference);
        const QImage expected(reference);
        ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
        // Small differences of text rendering pass; a changed layout or colour does not.
        EXPECT_LT(DifferentPixelShare(image, expected, 40), 0.01);
        // The marks hold no text: a missing or changed one fails however small it is.
        QWidget* dialog = FindDialog(shot.kind);
        ASSERT_TRUE(dialog);
        const auto marks = Marks(dialog);
        EXPECT_EQ(marks.size(), shot.marks);
        for (const auto& [name, rect] : marks) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(image.rect().contains(rect));
            EXPECT_LT(DifferentPixelShare(image.copy(rect), expected.copy(rect), 24), 0.02);
        }
        CloseAllDialogs();
    }
}

TEST_F(ScreenshotTest, GermanTextsFitAtTheDialogsSizes) {
    UseGerman();
    for (const TShot& shot : Shots) {
        SCOPED_TRACE(shot.name);
        const QImage image = Shoot(shot);
        image.save(ArtefactDir() + shot.name + "_de.png");
        QWidget* dialog = FindDialog(shot.kind);
        ASSERT_TRUE(dialog);
        if (shot.kind == TDialogKind::Options) {
            // Both tabs are looked at.
            auto* options = static_cast<TfrmOptions*>(dialog);
            EXPECT_EQ(ClippedTexts(dialog), QStringList());
            options->tcOption->setCurrentIndex(1);
            QCoreApplication::processEvents();
            dialog->grab().save(ArtefactDir() + shot.name + "_about_de.png");
        }
        EXPECT_EQ(ClippedTexts(dialog), QStringList());
        EXPECT_NE(dialog->windowTitle(), "Options");
        CloseAllDialogs();
    }
}
