#include "app/InputShapeGrant.h"

bool TInputShapeGrant::Update(const std::vector<QRect>& fish) {
    bool inside = fish.size() == FGranted.size();
    for (std::size_t i = 0; inside && i < fish.size(); ++i) inside = FGranted[i].contains(fish[i]);
    if (inside) return false;
    FGranted.resize(fish.size());
    QRegion region;
    for (std::size_t i = 0; i < fish.size(); ++i) {
        FGranted[i] = fish[i].adjusted(-kMarginX, -kMarginY, kMarginX, kMarginY);
        region += FGranted[i];
    }
    FRegion = region;
    return true;
}
