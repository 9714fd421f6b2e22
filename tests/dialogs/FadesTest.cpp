// Buttons, tabs and list rows fade between their looks instead of switching at once; the
// fades share one mechanism, driven here by the test's own clock.
#include <QPushButton>

#include "DialogsTestSupport.h"
#include "dialogs/FrmAddFish.h"
#include "dialogs/FrmWidgetMgr.h"

using namespace dialogs_test;

class FadesTest : public TDialogsTest {};

TEST_F(FadesTest, ALevelStartsAtItsFirstStateAndMovesEvenlyFromWhereItStands) {
    QWidget widget;
    THudFades& fades = THudFades::Instance();
    EXPECT_EQ(fades.Level(&widget, 0, 1, 100), 1.0);  // first seen: no fade in from nothing
    EXPECT_EQ(fades.Level(&widget, 7, 0, 100), 0.0);  // each part on its own
    struct TStep {
        qint64 at;
        qreal target, level;
    };
    const TStep steps[] = {
        {0, 0, 1.0},      // the state changed: the fade starts where the level stood
        {50, 0, 0.5},     //
        {100, 0, 0.0},    // and ends after its length
        {200, 1, 0.0},    // back again
        {225, 1, 0.25},   //
        {225, 0, 0.25},   // turned midway: from there, not from the end
        {275, 0, 0.125},  //
        {325, 0, 0.0},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.at);
        FadeClock = step.at;
        EXPECT_NEAR(fades.Level(&widget, 0, step.target, 100), step.level, 1e-9);
    }
}

// One part of a dialog whose colour fades: where to look, and what changes its state.
struct TFadeCase {
    const char* name;
    void (*show)();
    TDialogKind kind;
    std::function<std::pair<QWidget*, QPoint>(QWidget* dialog)> look;
    std::function<void(QWidget* dialog)> change;
};

TEST_F(FadesTest, ButtonsAndListRowsChangeColourOverAFifthOfASecondAtMost) {
    InstallFish("nemo", "Clown Fish");
    InstallFish("dory", "Blue Tang");
    auto closeAll = [](QWidget* dialog) { return static_cast<TfrmWidgetMgr*>(dialog)->btCloseAll; };
    auto fishList = [](QWidget* dialog) { return static_cast<TfrmAddFish*>(dialog)->lboxAddWdg; };
    const TFadeCase cases[] = {
        {"button under the pointer", ShowWidgetMgrDialog, TDialogKind::WidgetMgr,
         [&](QWidget* dialog) {
             return std::pair<QWidget*, QPoint>(closeAll(dialog), {4, 11});
         },
         [&](QWidget* dialog) { closeAll(dialog)->setAttribute(Qt::WA_UnderMouse); }},
        {"list row selected", ShowAddFishDialog, TDialogKind::AddFish,
         [&](QWidget* dialog) {
             QListWidget* list = fishList(dialog);
             const QRect row = list->visualItemRect(list->item(1));
             return std::pair<QWidget*, QPoint>(list->viewport(), row.bottomLeft() + QPoint(3, -3));
         },
         [&](QWidget* dialog) { fishList(dialog)->setCurrentRow(1); }},
    };
    for (const TFadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        QWidget* dialog = FindDialog(c.kind);
        ASSERT_TRUE(dialog);
        QCoreApplication::processEvents();
        FadeClock = 10000;
        const auto [widget, at] = c.look(dialog);
        widget->grab();  // seen at rest
        c.change(dialog);
        const QColor before = widget->grab().toImage().pixelColor(at);  // the fade starts
        FadeClock += 75;
        const QColor midway = widget->grab().toImage().pixelColor(at);
        FadeClock += 125;
        const QColor after = widget->grab().toImage().pixelColor(at);
        EXPECT_NE(before, after);
        // Half way the colour lies between, near the middle of each channel's way.
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue, &QColor::alpha}) {
            const int from = (before.*channel)(), to = (after.*channel)();
            EXPECT_NEAR((midway.*channel)(), (from + to) / 2.0, qAbs(to - from) / 4.0 + 1);
        }
        CloseAllDialogs();
    }
}
