// What the dialogs' translucent frame needs from the windowing system: whether translucent
// pixels show what lies below (a compositor runs), news when that changes, and where a
// window takes the mouse. Linux answers from X11 (HudSurface_x11.cpp); on Windows the
// desktop always composites and a layered window's shadow is its own (HudSurface_win.cpp).
#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

class THudSurface : public QObject {
    Q_OBJECT
public:
    // The process's one watcher, made on first call (main thread).
    static THudSurface* Instance();

    // True when translucent pixels show the desktop below; also without a windowing system
    // to ask (offscreen), where nothing is shown anyway.
    bool IsTranslucent() const { return FTranslucent; }

    // Mouse input reaches `window` only inside `region` (window coordinates) and falls
    // through to what lies below elsewhere; kept across the window's maps. An empty region:
    // the whole window again.
    void SetInputArea(QWidget* window, const QRegion& region);

signals:
    void translucencyChanged(bool translucent);

private:
    THudSurface();
    bool FTranslucent = true;
};
