// The invisible container that carries a fish's pictures. It draws nothing itself; it gives
// the fish one position and one scale, so that zooming scales every picture about the
// fish's top-left corner.
#pragma once

#include "controls/XSimpleImage.h"

class TXLayout : public TXControl {
    Q_OBJECT
public:
    // A layout has no widget of its own: it neither drags nor opens a menu.
    TXLayout() : TXControl(nullptr) {}

    void Paint(QPainter& painter) override;
    // Nothing of its own: what is repainted and clickable is what its pictures paint.
    QRectF PaintedRect() const override { return QRectF(); }
};
