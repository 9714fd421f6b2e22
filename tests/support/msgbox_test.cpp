// The program's message box: its buttons, default button, caption and answer codes for
// each kind, answered the way a user would, by pressing a button of the real box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "support/MsgBox.h"

namespace {

// What the user would see, copied while the box is up, because the checks run only after
// ShowMsgBox has returned.
struct Seen {
    QStringList buttons;
    QString defaultButton, caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false;
};

// Shows a box of `kind` and presses the button whose role is `press` once it is up.
int ShowAndPress(int kind, QMessageBox::StandardButton press, Seen& seen) {
    // ShowMsgBox does not return until the box is answered, so the press must come from a timer
    // that fires inside the box's own event loop.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick may come before the box is up, and then the next one tries again. The property
        // marks a box already handled, so a further tick can't append its buttons a second time.
        if (!box || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        // The ampersand marks the keyboard shortcut in a button text and is not part of the
        // visible label.
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove('&');
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().remove('&');
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Comes last, since the click ends the box and all its properties must be recorded by
        // then.
        box->button(press)->click();
    });
    timer.start();
    return ShowMsgBox(QStringLiteral("Replace Widget?"), kind);
}

}  // namespace

TEST(MsgBox, KindsButtonsDefaultsAndAnswers) {
    QApplication::setApplicationDisplayName(QStringLiteral("Finnwick"));
    // The answers are 1 for OK, 2 for Cancel, 6 for Yes and 7 for No, whatever the kind. Kinds 2
    // and 4 have the same buttons and differ in the default: OK for 2, Cancel for 4.
    struct Case {
        int kind;
        QMessageBox::StandardButton press;
        int expected;
        int buttonCount;
        const char* defaultButton;
        QMessageBox::Icon icon;
    } cases[] = {
        {0, QMessageBox::Ok, 1, 1, "OK", QMessageBox::Information},
        {1, QMessageBox::Ok, 1, 1, "OK", QMessageBox::Critical},
        {2, QMessageBox::Ok, 1, 2, "OK", QMessageBox::Question},
        {2, QMessageBox::Cancel, 2, 2, "OK", QMessageBox::Question},
        {3, QMessageBox::Yes, 6, 3, "Cancel", QMessageBox::Question},
        {3, QMessageBox::No, 7, 3, "Cancel", QMessageBox::Question},
        {3, QMessageBox::Cancel, 2, 3, "Cancel", QMessageBox::Question},
        {4, QMessageBox::Ok, 1, 2, "Cancel", QMessageBox::Question},
        {4, QMessageBox::Cancel, 2, 2, "Cancel", QMessageBox::Question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " press " << c.press);
        Seen seen;
        EXPECT_EQ(ShowAndPress(c.kind, c.press, seen), c.expected);
        EXPECT_EQ(seen.buttons.size(), c.buttonCount);
        EXPECT_EQ(seen.defaultButton, QString::fromLatin1(c.defaultButton));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.caption, QStringLiteral("Finnwick"));
        EXPECT_EQ(seen.text, QStringLiteral("Replace Widget?"));
        EXPECT_TRUE(seen.onTop);
    }
}

TEST(MsgBox, OtherKindsShowNothing) {
    // No timer is running to press a button, so a box that did open would block the test here.
    for (int kind : {-1, 5, 99}) EXPECT_EQ(ShowMsgBox(QStringLiteral("x"), kind), 0) << kind;
}
