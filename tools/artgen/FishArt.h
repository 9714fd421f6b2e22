// One fish kind described by a handful of authored outlines, and the painter that turns it into
// an animated picture strip and an icon. Fish space: the body runs from the tail root (x = 0)
// to the nose (x = 1); y grows downwards, light comes from above.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVector>
#include <functional>

#include "Spline.h"

// How the body bends at one moment of the swimming cycle (phase in [0, 1), periodic).
struct MotionSpec {
    double wave = 0.03;        // sideways wave amplitude at the tail root
    double waveLag = 1.6;      // how far the wave lags behind towards the tail (radians)
    double tailSquash = 0.14;  // foreshortening of the tail fin as it beats
    double swayDeg = 1.2;      // whole-body rocking
    double bob = 0.010;        // up and down drift
    double finRipple = 0.018;  // ripple running along dorsal and anal fins
    double stiffFront = 0.35;  // front part of the body that does not bend
};

class FishDeform {
public:
    FishDeform(const MotionSpec& motion, double phase) : FMotion(motion), FPhase(phase) {}
    QPointF Map(QPointF p, bool ripple = false) const;
    QPainterPath Map(const QPainterPath& path, bool ripple = false) const;
    double Phase() const { return FPhase; }

private:
    MotionSpec FMotion;
    double FPhase;
};

struct FinSpec {
    Outline outline;
    QColor color;
    double opacity = 0.85;
    bool front = false;   // drawn over the body (pelvic fins on the near side)
    bool ripple = false;  // dorsal and anal fins ripple along their edge
    QPointF rayOrigin;
    int rays = 0;
    QColor edge;  // invalid: a darker shade of the fin colour
    QColor tip;   // valid: the part farthest from the ray origin takes this colour
};

struct PectoralSpec {
    bool present = false;
    QPointF pivot;
    Outline outline;  // relative to the pivot, resting position
    QColor color;
    double opacity = 0.7;
    double flapDeg = 22;
    double flapLag = 0.0;  // phase offset in cycles
};

struct EyeSpec {
    QPointF center;
    double radius = 0.04;
    QColor iris{220, 190, 90};
    QColor lid;  // colour of the closing lid; invalid: the flank colour
};

struct FishSpec {
    QString folder;
    QString name;
    int frameWidth = 120;
    int interval = 50;
    Outline body;
    QColor back, side, belly;
    QColor outline;  // contour and rim shade
    QVector<FinSpec> fins;
    PectoralSpec pectoral;
    EyeSpec eye;
    QPointF mouthA, mouthB;  // a short curve at the nose
    double gillX = 0.72;     // gill cover line (negative: none)
    MotionSpec motion;
    double scales = 0.0;  // strength of the scale texture
    int blinkFrame = 12;
    std::function<void(QPainter&, const FishDeform&)> pattern;  // clipped to the body
    std::function<void(QPainter&, const FishDeform&)> overlay;  // over body and shading
    bool jellyfish = false;
};

QVector<FishSpec> BundledFishKinds();

// Fish-space box that holds every frame of the fish with a safety margin.
QRectF FishExtent(const FishSpec& fish);
// Frame height in pixels for the fish's frame width.
int FishFrameHeight(const FishSpec& fish);
// Paints the fish at one phase of its cycle into fish space (the caller sets the transform).
// blink: 0 open eye, 1 closed.
void PaintFish(QPainter& p, const FishSpec& fish, double phase, double blink);
// The strip of `frames` frames side by side, facing right, transparent background.
QImage RenderFishStrip(const FishSpec& fish, int frames);
// Square icon with the fish centred.
QImage RenderFishIcon(const FishSpec& fish, int size);
