// Shared pieces of the control tests: a clock driven by hand and small picture files.
#pragma once

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "controls/XTimer.h"

// The global clock for one test, ticking only when the test says so.
class ManualClock {
public:
    ManualClock() : FScope([this] { return now; }) {}
    // Runs one clock step at time t (seconds).
    void StepAt(double t) {
        now = t;
        AniThread->Step();
    }
    double now = 1000.0;

private:
    TAniThreadScope FScope;
};

// A strip of `frames` frames of w × h pixels; frame i is filled with FrameColor(i), except
// its left column, which is black, so that mirroring shows.
inline QColor FrameColor(int i) {
    return QColor(40 * (i + 1), 200, 255 - 40 * i);
}

inline QImage MakeStrip(int frames, int w, int h) {
    QImage strip(frames * w, h, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                strip.setPixelColor(i * w + x, y, x == 0 ? QColor(Qt::black) : FrameColor(i));
    return strip;
}
