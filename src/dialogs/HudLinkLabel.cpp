#include "dialogs/HudLinkLabel.h"

#include <QApplication>
#include <QMouseEvent>

THudLinkLabel::THudLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void THudLinkLabel::mousePressEvent(QMouseEvent* event) {
    // Taken here, whichever button: a press on a control never reaches the dialog's move.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    FPressed = true;
    FPressAt = event->position().toPoint();
}

void THudLinkLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (FPressed && (event->position().toPoint() - FPressAt).manhattanLength() >=
                        QApplication::startDragDistance())
        FPressed = false;  // a drag, not a click
}

void THudLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool click = FPressed && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click) emit clicked();
}
