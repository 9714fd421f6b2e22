// The widget base: geometry and zoom of the root, the own-window mode, and the fish's menu.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "widgets/FishFixture.h"

namespace {

using ZubitBaseTest = AquariumTest;

// Moves go through the root, so each setter is checked against the root's floats and each getter
// against its integer result.
TEST_F(ZubitBaseTest, GeometryLivesInTheRootAndTruncatesTowardZero) {
    TZubitBase fish(host.get(), false);
    ASSERT_TRUE(fish.Root());
    EXPECT_EQ(fish.Root()->Host(), host.get());
    EXPECT_EQ(host->Controls().back(), fish.Root());

    fish.setBounds(10, 20, 120, 60);
    EXPECT_EQ(fish.Root()->Position(), QPointF(10, 20));
    EXPECT_EQ(fish.Width(), 120);
    EXPECT_EQ(fish.Height(), 60);

    // A fractional position tells truncation from other conversions: -12.7 reads as -12 where
    // rounding down would give -13, and 3.9 reads as 3 where rounding to nearest would give 4.
    fish.Root()->SetPosition(-12.7f, 3.9f);
    EXPECT_EQ(fish.Left(), -12);
    EXPECT_EQ(fish.Top(), 3);

    fish.SetLeft(-40);
    fish.SetTop(7);
    EXPECT_EQ(fish.Root()->Position(), QPointF(-40, 7));
    fish.SetWidth(30);
    fish.SetHeight(15);
    EXPECT_EQ(fish.Root()->Width(), 30.0f);
    EXPECT_EQ(fish.Root()->Height(), 15.0f);

    fish.Hide();
    EXPECT_FALSE(fish.Root()->Visible());
    fish.show();
    EXPECT_TRUE(fish.Root()->Visible());

    // A new root is appended to the host's control list. Being last there means being in front, so
    // BringTofront must move the first root behind the second in the list.
    TZubitBase other(host.get(), false);
    EXPECT_EQ(host->Controls().back(), other.Root());
    fish.BringTofront();
    EXPECT_EQ(host->Controls().back(), fish.Root());
}

TEST_F(ZubitBaseTest, ZoomScalesAboutTheTopLeftCornerAndFollowsIntoWi) {
    TZubitBase fish(host.get(), false);
    fish.setBounds(200, 100, 80, 40);
    auto* picture = new TXSimpleImage(&fish);
    picture->SetParent(fish.Root());
    picture->SetBounds(0, 0, 80, 40);

    // Put out of step with the real zoom on purpose. If SetZoom(1.0f) did not return early for an
    // unchanged value, it would overwrite this 0.3 with 1.
    fish.wi.zoom = 0.3f;
    fish.SetZoom(1.0f);  // the value it already has
    EXPECT_FLOAT_EQ(fish.wi.zoom, 0.3f);

    // The items run from 200% down in steps of 10, so index 15 is 200 - 150 = 50%.
    fish.ZoomMenuClick(fish.ZoomItems()[15]);  // 50%
    EXPECT_FLOAT_EQ(fish.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(fish.wi.zoom, 0.5f);
    EXPECT_EQ(fish.Root()->Scale(), QPointF(0.5, 0.5));
    // Position and size are kept unscaled: the zoom lives only in the root's scale, so Width stays
    // 80 although 40 are drawn.
    EXPECT_EQ(fish.Left(), 200);
    EXPECT_EQ(fish.Top(), 100);
    EXPECT_EQ(fish.Width(), 80);
    EXPECT_EQ(fish.Height(), 40);
    // The corner stays at (200, 100) and 80 x 40 shrinks to 40 x 20. Scaling about the centre
    // would have moved the corner to (220, 110).
    EXPECT_EQ(picture->AbsoluteRect(), QRectF(200, 100, 40, 20));
}

TEST_F(ZubitBaseTest, WithoutAHostNothingHappensAndGettersGiveZero) {
    TZubitBase fish(host.get(), false);
    fish.setBounds(5, 6, 7, 8);
    // Close takes the root out of the host's list and drops it while the widget object lives on,
    // so every call below has to cope with a null root.
    fish.Close();
    EXPECT_EQ(fish.Root(), nullptr);
    EXPECT_TRUE(host->Controls().empty());
    fish.setBounds(1, 2, 3, 4);
    fish.SetLeft(9);
    fish.SetZoom(2.0f);
    fish.Hide();
    fish.BringTofront();
    EXPECT_EQ(fish.Left(), 0);
    EXPECT_EQ(fish.Top(), 0);
    EXPECT_EQ(fish.Width(), 0);
    EXPECT_EQ(fish.Height(), 0);
    // Zoom falls back to 1, not to 0 like the geometry getters. The SetZoom(2.0f) above left no
    // trace either.
    EXPECT_FLOAT_EQ(fish.Zoom(), 1.0f);
    // No root: the marks stay as they were (a root would mark 100 %, the zoom getter's 1).
    QAction* marked = fish.ZoomItems()[5];  // 150 %
    marked->setChecked(true);
    fish.PmOnPopup(fish.pm);
    for (QAction* item : fish.ZoomItems())
        EXPECT_EQ(item->isChecked(), item == marked) << item->text().toStdString();
}

TEST_F(ZubitBaseTest, TheHostGoingFirstLeavesTheWidgetWithoutAHost) {
    // Held by pointer and declared inside the test, so the fish outlives both the aquarium and the
    // host. Its destructor then also runs without a root.
    auto fish = std::make_unique<TZubitBase>(host.get(), false);
    aquarium.reset();
    host.reset();
    EXPECT_EQ(fish->Root(), nullptr);
    EXPECT_EQ(fish->Left(), 0);
}

TEST_F(ZubitBaseTest, WindowModeHostsTheRootInAFormOfItsOwn) {
    TZubitBase fish(host.get(), true);
    ASSERT_TRUE(fish.WidgetForm());
    // The host passed in gets no control in this mode; the root's host is the widget's own form.
    EXPECT_TRUE(host->Controls().empty());
    EXPECT_EQ(fish.Root()->Host(), fish.WidgetForm());
    EXPECT_EQ(fish.Root()->Align(), TAlignLayout::Client);

    // The bounds go to the form here, not to the root. The root follows through its Client
    // alignment, and its width is checked only once the form is shown.
    fish.setBounds(30, 40, 90, 50);
    EXPECT_EQ(fish.WidgetForm()->geometry(), QRect(30, 40, 90, 50));
    EXPECT_EQ(fish.Width(), 90);
    fish.show();
    EXPECT_TRUE(fish.WidgetForm()->isVisible());
    EXPECT_EQ(fish.Root()->Width(), 90.0f) << "the root fills the form";
    fish.Hide();
    EXPECT_FALSE(fish.WidgetForm()->isVisible());

    // Closing drops the form together with the root, after which the getters give the same
    // fallbacks as for a widget that lost its host.
    fish.Close();
    EXPECT_EQ(fish.WidgetForm(), nullptr);
    EXPECT_EQ(fish.Root(), nullptr);
    EXPECT_EQ(fish.Left(), 0);
    EXPECT_FLOAT_EQ(fish.Zoom(), 1.0f);
}

TEST_F(ZubitBaseTest, MenuHasZoomItemsCloneAndCloseTranslatedAtCreation) {
    const QString lang = DataRoot + QStringLiteral("xx_XX.txt");
    // The "100%" entry is bait: if the zoom items went through the translation, the item for 100
    // would read "hundert" and fail the loop below.
    WriteText(lang, "[Lang]\nZoom=Vergroessern\nClone=Klonen\nClose=Schliessen\n100%=hundert\n");
    LangFile = lang;
    // Drops words loaded earlier, so that the next widget takes its texts from the file just
    // named.
    FreeLanguageTable();
    TZubitBase translated(host.get(), false);
    // From here on texts are the built-in English ones. The first widget must keep its German
    // texts, because they are set once at creation and not looked up again.
    LangFile.clear();
    TZubitBase english(host.get(), false);

    const QList<QAction*> top = translated.pm->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0], translated.miZoom);
    EXPECT_EQ(translated.miZoom->text(), QStringLiteral("Vergroessern"));
    EXPECT_EQ(translated.miClone->text(), QStringLiteral("Klonen"));
    EXPECT_EQ(translated.miClose->text(), QStringLiteral("Schliessen"));
    EXPECT_EQ(english.miZoom->text(), QStringLiteral("Zoom"));
    EXPECT_EQ(english.miClone->text(), QStringLiteral("Clone"));
    EXPECT_EQ(english.miClose->text(), QStringLiteral("Close"));

    ASSERT_TRUE(translated.miZoom->menu());
    const QList<QAction*> items = translated.miZoom->menu()->actions();
    ASSERT_EQ(items.size(), TZubitBase::ZoomItemCount);
    for (int i = 0; i < TZubitBase::ZoomItemCount; ++i) {
        // Index 0 gives 200, index 10 gives 100 and index 18 gives 20. Each item's data holds the
        // same number as its text, and the other tests pick items by this index.
        const int percent = 200 - 10 * i;
        EXPECT_EQ(items[i]->text(), QString::number(percent) + u'%');  // never translated
        EXPECT_EQ(items[i]->data().toInt(), percent);
        EXPECT_EQ(items[i], translated.ZoomItems()[static_cast<std::size_t>(i)]);
    }
    // Keeps the words of this test's file from reaching later tests.
    FreeLanguageTable();
}

struct CheckCase {
    float zoom;
    int checkedPercent;  // 0: none
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it a failing case would show raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << "zoom " << c.zoom;
}

class ZoomCheckMarks : public AquariumTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ZoomCheckMarks, AtMostTheMatchingItemIsChecked) {
    TZubitBase fish(host.get(), false);
    // Opening the menu has to clear old marks as well as set the new one. Item 0 is 200%, so for
    // zoom 2 the same mark must survive.
    fish.ZoomItems()[0]->setChecked(true);  // a stale mark from an earlier opening
    fish.SetZoom(GetParam().zoom);
    fish.PmOnPopup(fish.pm);
    // Counting catches what the percent comparison alone would miss: for a zoom with no item, zero
    // marks are expected, and for the others exactly one.
    int checked = 0;
    for (QAction* item : fish.ZoomItems()) {
        if (!item->isChecked()) continue;
        ++checked;
        EXPECT_EQ(item->data().toInt(), GetParam().checkedPercent);
    }
    EXPECT_EQ(checked, GetParam().checkedPercent ? 1 : 0);
}

// 0.75 lies between two items, while 0.15 and 2.5 lie outside the range; none of them may be
// rounded to a neighbour. 0.9f is stored slightly below 0.9, so its exact percentage is just under
// 90 and plain truncation of it would give 89.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomCheckMarks,
                         ::testing::Values(CheckCase{1.0f, 100}, CheckCase{0.9f, 90},
                                           CheckCase{0.75f, 0}, CheckCase{2.0f, 200},
                                           CheckCase{0.2f, 20}, CheckCase{0.15f, 0},
                                           CheckCase{2.5f, 0}, CheckCase{1.1f, 110}));

TEST_F(ZubitBaseTest, OpeningTheMenuChecksTheZoom) {
    TZubitBase fish(host.get(), false);
    fish.SetZoom(0.9f);
    // Emits the menu's own signal instead of calling PmOnPopup, which proves that the two are
    // connected.
    emit fish.pm->aboutToShow();
    EXPECT_TRUE(fish.ZoomItems()[11]->isChecked());  // 90%
}

// A real right press on the picture brings the fish to the front and pops its menu.
TEST_F(ZubitBaseTest, RightPressOnThePictureOpensTheMenu) {
    Install(QStringLiteral("Clown"), 4, 40, 20);
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown"), 300, 200));
    TZubitBase* other = aquarium->loadWidget(Info(QStringLiteral("Clown"), 300, 200));
    ASSERT_TRUE(fish && other);
    other->Hide();  // the press lands on the first fish
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Hiding the second fish did not change the order: it is still last in the list. The check
    // after the press therefore shows a real move to the front.
    EXPECT_NE(host->Controls().back(), fish->Root());

    // The fish stands at (300, 200), so this point is 10 units inside its picture in both
    // directions.
    QTest::mousePress(host.get(), Qt::RightButton, {}, QPoint(310, 210));
    EXPECT_EQ(host->Controls().back(), fish->Root());
    // The menu may appear only after the event loop has run, so the test waits up to two seconds
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fish->pm->isVisible(); }, 2000));
    EXPECT_FALSE(other->pm->isVisible());
    QTest::mouseRelease(host.get(), Qt::RightButton, {}, QPoint(310, 210));
    fish->pm->hide();
    host->hide();
}

TEST_F(ZubitBaseTest, CloneUsesThePlaceOfTheLastSaveNotTheDraggedOne) {
    Install(QStringLiteral("Clown"));
    aquarium->loadTheme(QStringLiteral("Default"), false);
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown"), 300, 200, 0.9f));
    ASSERT_TRUE(fish);
    fish->Root()->SetPosition(650, 420);  // dragged since

    // The clone must be made from the stored record before the theme is saved. With the save
    // first, the record would already hold 650, 420 and the clone would land on top of the dragged
    // fish.
    fish->CloneMenuOnClick(fish->miClone);
    ASSERT_EQ(RunningWidgets.size(), 2);
    TZubitBase* clone = RunningWidgets.back();
    EXPECT_EQ(clone->Left(), 300);
    EXPECT_EQ(clone->Top(), 200);
    EXPECT_FLOAT_EQ(clone->Zoom(), 0.9f);
    EXPECT_EQ(clone->wi.folder, QStringLiteral("Clown"));
    // Adding saved the theme, which recorded the dragged fish's place.
    EXPECT_EQ(fish->wi.x, 650);
    EXPECT_EQ(fish->wi.y, 420);
}

}  // namespace
