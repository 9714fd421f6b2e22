/*
 * Leaves painting to the base class and adds nothing itself.
 */
#include "widgets/XLayout.h"

void TXLayout::Paint(QPainter& painter) {
    TXControl::Paint(painter);
}
