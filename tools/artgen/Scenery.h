// Painting helpers for the underwater wallpapers: water, light, sand, rocks, corals, plants.
// Everything is drawn with QPainter from a seeded random source, so every build paints the
// same pictures.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "Random.h"

QColor Mix(const QColor& a, const QColor& b, double t);
QColor Alpha(QColor c, double a);

void FillVertical(QPainter& p, const QRectF& r, const QGradientStops& stops);
// A transparent layer the size of `size`.
QImage NewLayer(QSize size);
// Blends every painted pixel of the layer towards `water`: far things fade into the blue.
void Haze(QImage& layer, const QColor& water, double amount);
// Cheap soft blur: down-scales by `factor` and back.
QImage Soften(const QImage& img, double factor);
// Paints at 1/factor of the size and draws the result scaled up (soft light and glow).
void PaintSoft(QPainter& target, QSize size, double factor, QPainter::CompositionMode mode,
               const std::function<void(QPainter&)>& paint);

void LightRays(QPainter& p, const QRectF& area, Random& rng, int count, const QColor& color,
               double slant);
void SurfaceShimmer(QPainter& p, const QRectF& band, Random& rng, const QColor& color,
                    double feather = 0);
// Bright wavy caustic lines added to the pixels of `region` inside `area` (the floor),
// stronger towards the bottom.
void Caustics(QImage& img, const QRect& region, const QPainterPath& area, double strength,
              double scale, const QColor& tint, double phase);
// Floor from `topY` (a gentle wave) to the bottom of `r`, with ripples.
QPainterPath FloorPath(const QRectF& r, double topY, double waviness, Random& rng);
void SandFloor(QPainter& p, const QPainterPath& floor, const QRectF& r, Random& rng,
               const QColor& far, const QColor& near, double rippleStrength);
// The far edge of the floor fades into the water.
void FloorHaze(QPainter& p, const QPainterPath& floor, const QColor& water, double reach);
void Pebbles(QPainter& p, Random& rng, const QPainterPath& floor, const QRectF& area, int count,
             double minR, double maxR, const QVector<QColor>& colors);

QPainterPath Blob(Random& rng, QPointF centre, double rx, double ry, int points, double roughness,
                  bool flatBottom);
void Rock(QPainter& p, Random& rng, QPointF base, double w, double h, const QColor& color,
          const QColor& moss);
void BranchCoral(QPainter& p, Random& rng, QPointF base, double size, const QColor& root,
                 const QColor& tip, double spread = 1.0);
void BrainCoral(QPainter& p, Random& rng, QPointF base, double w, double h, const QColor& color);
void FanCoral(QPainter& p, Random& rng, QPointF base, double size, const QColor& color);
void Anemone(QPainter& p, Random& rng, QPointF base, double size, const QColor& body,
             const QColor& tip);
void SeaGrass(QPainter& p, Random& rng, QPointF base, double height, int blades, const QColor& dark,
              const QColor& light, double lean = 0.0);
void Kelp(QPainter& p, Random& rng, QPointF base, double height, const QColor& dark,
          const QColor& light, double sway);
// A rosette of long broad leaves (a sword plant).
void SwordPlant(QPainter& p, Random& rng, QPointF base, double size, const QColor& dark,
                const QColor& light);
void StemPlant(QPainter& p, Random& rng, QPointF base, double height, const QColor& dark,
               const QColor& light, double leafSize);
void Starfish(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color);
void Urchin(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color);
void Driftwood(QPainter& p, Random& rng, QPointF base, double length, double angleDeg,
               double thickness, const QColor& color);
void Shell(QPainter& p, Random& rng, QPointF centre, double r, const QColor& color);
void Glow(QPainter& p, QPointF c, double r, const QColor& color);
void Particles(QPainter& p, Random& rng, const QRectF& area, int count, const QColor& color,
               double minR, double maxR);
void Bubbles(QPainter& p, Random& rng, QPointF source, double height, int count, double minR,
             double maxR, double drift);
void Vignette(QPainter& p, const QRectF& r, double strength);
// Fine noise: keeps smooth gradients from banding in the JPEG.
void Grain(QImage& img, Random& rng, int amount);
