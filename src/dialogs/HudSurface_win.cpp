#include "dialogs/HudSurface.h"

// The desktop composites every window on the Windows versions the program runs on.
THudSurface::THudSurface() = default;

THudSurface* THudSurface::Instance() {
    static THudSurface* surface = new THudSurface();
    return surface;
}

// A layered window lets clicks on its fully transparent pixels through already; its shadow
// keeps taking them (no input shapes on Windows).
void THudSurface::SetInputArea(QWidget*, const QRegion&) {}
