#include "app/InputShapeGrant.h"

bool TInputShapeGrant::Update(const std::vector<QRect>& fish, const QRect& window) {
    // A fish whose frame draws nothing for a moment keeps what it was granted (a rectangle
    // grown from nothing would lie at the window's corner).
    bool inside = fish.size() == FGranted.size() && window == FWindow;
    for (std::size_t i = 0; inside && i < fish.size(); ++i)
        inside = fish[i].isEmpty() || FGranted[i].contains(fish[i]);
    if (inside) return false;
    FWindow = window;
    FGranted.resize(fish.size());
    QRegion region;
    for (std::size_t i = 0; i < fish.size(); ++i) {
        if (!fish[i].isEmpty())
            FGranted[i] = fish[i].adjusted(-kMarginX, -kMarginY, kMarginX, kMarginY);
        // Only what lies on the window: the X server takes 16-bit rectangles, and a fish placed
        // tens of thousands of pixels away would wrap round onto the screen.
        region += FGranted[i] & window;
    }
    const bool changed = region != FRegion;
    FRegion = region;
    return changed;
}
