// Where the aquarium's window takes clicks: each fish's rectangle grown by a small margin,
// given to the X server anew only once a fish has left its grown rectangle, and then for every
// fish at once. The shape is that of an input-only window, which compositors never repaint, so
// a change costs one request; the margins keep a swimming fish from sending one at every
// frame (a region built and sent 20 times a second): a few times a second instead.
// What that costs: a click up to kMarginX beside a fish's picture (kMarginY above or below
// it) goes to the aquarium instead of the desktop.
#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

class TInputShapeGrant {
public:
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 8;

    // The fish's rectangles now, in the window's order, and the window's own rectangle (in
    // the same coordinates), which the region never leaves. True when the granted area
    // changed (then Region() is the new one).
    bool Update(const std::vector<QRect>& fish, const QRect& window);
    const QRegion& Region() const { return FRegion; }

private:
    std::vector<QRect> FGranted;  // whole, also where they lie off the window
    QRect FWindow;
    QRegion FRegion;
};
