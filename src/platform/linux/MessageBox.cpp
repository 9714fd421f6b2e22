// The program's message box on Linux: a Qt message box kept above every window.
#include <QApplication>
#include <QMessageBox>

#include "platform/Platform.h"

namespace platform {

int ShowMessageBox(const std::string& text, const std::string& caption, int kind) {
    using B = QMessageBox::StandardButton;
    QMessageBox::Icon icon = QMessageBox::Question;
    QMessageBox::StandardButtons buttons;
    B defaultButton = B::Ok;
    switch (kind) {
        case 0:
            icon = QMessageBox::Information;
            buttons = B::Ok;
            break;
        case 1:
            icon = QMessageBox::Critical;
            buttons = B::Ok;
            break;
        // Kinds 2 and 4 offer the same buttons and differ in what Enter does: it confirms in 2 and
        // cancels in 4.
        case 2:
            buttons = B::Ok | B::Cancel;
            defaultButton = B::Ok;
            break;
        case 3:
            buttons = B::Yes | B::No | B::Cancel;
            defaultButton = B::Cancel;
            break;
        case 4:
            buttons = B::Ok | B::Cancel;
            defaultButton = B::Cancel;
            break;
        default:
            return 0;
    }
    // Qt widgets cannot exist without an application object, so a call before it is made shows
    // nothing and returns 0, as an unknown kind does.
    if (!qApp) return 0;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons);
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int pressed = box.exec();
    switch (pressed) {
        case B::Ok:
            return 1;
        case B::Cancel:
            return 2;
        case B::Yes:
            return 6;
        case B::No:
            return 7;
        default:
            // Closing a box that only has Ok counts as Ok (1). For the kinds with a choice it
            // counts as Cancel (2), so in kind 3 it is not taken for No (7).
            return kind == 0 || kind == 1 ? 1 : 2;  // closed by the window's frame
    }
}

}  // namespace platform
