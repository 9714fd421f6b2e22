/*
 * Paints four underwater wallpapers and lists them with their fish. Each painter works from back
 * to front on one image: water gradient, surface light, hazy distant layers, floor, near objects,
 * and finally particles, vignette and grain. One seeded random source runs through a whole
 * picture, so adding, removing or reordering a random draw changes what is painted after it. Steps
 * that work on the image's pixels run while no painter is open on it.
 */
#include "Themes.h"

#include <QPainter>
#include <cmath>
#include <functional>

#include "Scenery.h"

namespace {

// Positions are mostly fractions of these two, but many sizes of rocks, corals and plants are
// plain pixels. A different wall size would therefore move such things without resizing them.
constexpr int W = WallWidth;
constexpr int H = WallHeight;

// Splits a 0xRRGGBB number: 0x9be3f2 becomes 155, 227, 242. Opacity comes only from the second
// argument, as anything above the lowest 24 bits is masked off.
QColor Hex(unsigned v, int alpha = 255) {
    return QColor((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha);
}

// A new QImage holds undefined pixels, so it is filled before anything blends onto it. The format
// has no alpha channel, which keeps the wallpaper opaque.
QImage NewWall() {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// QPainter::begin resets the painter's settings, so the hints have to be set again each time a
// picture is reopened after a pixel step. Going through this helper keeps both halves of a picture
// equally smooth.
void Begin(QPainter& p, QImage& img) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Distant shapes on their own layer, faded into the water colour and softened.
void DistantLayer(QPainter& p, const QColor& water, double haze, double blur,
                  const std::function<void(QPainter&)>& paint) {
    // The layer has the full picture size, so callbacks use the same coordinates as the main
    // painter.
    QImage layer = NewLayer(QSize(W, H));
    {
        // The inner block ends this painter before the layer's pixels are changed below.
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing);
        paint(q);
    }
    Haze(layer, water, haze);
    // A factor of 1 or less means no blur, and the layer is drawn as painted.
    if (blur > 1.0) layer = Soften(layer, blur);
    p.drawImage(0, 0, layer);
}

// ---- Default: a sunlit reef -------------------------------------------------------------

QImage PaintSunlitReef() {
    QImage img = NewWall();
    // This one generator is handed by reference to every helper below, including those called
    // inside the lambdas. Its fixed seed makes the picture repeatable, and the order of the calls
    // is part of the result.
    Random rng(101);
    const QRectF all(0, 0, W, H);
    QPainter p;
    Begin(p, img);
    FillVertical(p, all,
                 {{0.0, Hex(0x9be3f2)},
                  {0.18, Hex(0x4cbde0)},
                  {0.45, Hex(0x1d86bd)},
                  {0.75, Hex(0x0f5a92)},
                  {1.0, Hex(0x0b4276)}});
    // The light is added to the water already there, so it can only brighten it. Painting at a
    // third of the size and scaling up softens its edges.
    PaintSoft(p, img.size(), 3, QPainter::CompositionMode_Plus, [&](QPainter& q) {
        SurfaceShimmer(q, QRectF(0, 0, W, H * 0.1), rng, QColor(230, 250, 255, 105));
    });
    PaintSoft(p, img.size(), 6, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        // The area reaches 300 pixels past both sides, so the band of rays doesn't visibly start
        // or stop at the picture's edges.
        LightRays(q, QRectF(-300, 0, W + 600, H * 0.95), rng, 12, QColor(220, 250, 255, 110), 0.14);
    });
    const QColor horizonWater = Hex(0x1b72aa);
    // Farthest layer: more haze and blur than the next one (0.72 and 4 against 0.45 and 2). It has
    // to be drawn first so that the nearer layer covers it.
    DistantLayer(p, horizonWater, 0.72, 4, [&](QPainter& q) {
        for (int i = 0; i < 14; ++i) {
            const double x = rng.Range(-100, W + 100);
            // The moss colour is fully transparent here, unlike that of the nearer rocks.
            Rock(q, rng, QPointF(x, H * 0.74), rng.Range(200, 420), rng.Range(80, 220),
                 Hex(0x5a6a70), QColor(0, 0, 0, 0));
        }
        for (int i = 0; i < 10; ++i)
            BranchCoral(q, rng, QPointF(rng.Range(0, W), H * 0.72), rng.Range(120, 220),
                        Hex(0x8a5a7a), Hex(0xb07a9a));
    });
    DistantLayer(p, horizonWater, 0.45, 2, [&](QPainter& q) {
        for (int i = 0; i < 8; ++i) {
            const double x = rng.Range(-100, W + 100);
            // Rocks that fall in the middle 30 percent are dropped, not moved, so fewer than eight
            // may appear. The test comes before the size is drawn, so a skipped rock uses up only
            // its position from the random source.
            if (x > W * 0.35 && x < W * 0.65) continue;
            Rock(q, rng, QPointF(x, H * 0.79), rng.Range(220, 380), rng.Range(120, 240),
                 Hex(0x6a6a66), Hex(0x5a8a40));
        }
        FanCoral(q, rng, QPointF(W * 0.2, H * 0.74), 300, Hex(0x9a4aa8));
        FanCoral(q, rng, QPointF(W * 0.86, H * 0.73), 260, Hex(0xb0507a));
    });
    // The same path is used for the sand, its haze, the caustics and the pebbles, so they all
    // follow one wavy edge. Building it again would draw new random values and give a different
    // edge.
    const QPainterPath floor = FloorPath(all, H * 0.79, 22, rng);
    SandFloor(p, floor, all, rng, Hex(0x8aa8b0), Hex(0xe8cf98), 0.8);
    FloorHaze(p, floor, horizonWater, H * 0.12);
    // Caustics edits the image directly, so the painter is closed first and reopened afterwards.
    // What is painted after this point lies on top of the light pattern and is not lit by it.
    p.end();
    // The region starts a little above the floor line at 0.79 H to take in the wave crests. The
    // same truncated value gives both top and height, so the region ends exactly at the bottom:
    // for a height of 1080, 820 plus 260.
    Caustics(img, QRect(0, static_cast<int>(H * 0.76), W, H - static_cast<int>(H * 0.76)), floor,
             0.3, 40, QColor(255, 250, 220), 0.3);
    Begin(p, img);

    // left cluster
    Rock(p, rng, QPointF(W * 0.08, H * 0.93), 620, 420, Hex(0x7a7064), Hex(0x6a9a3a));
    // Rocks come before the corals in each cluster, because the corals are rooted higher up and
    // must paint over them.
    Rock(p, rng, QPointF(W * 0.22, H * 0.96), 380, 230, Hex(0x8a7a6a), Hex(0x7aa040));
    FanCoral(p, rng, QPointF(W * 0.1, H * 0.64), 330, Hex(0x8e3fa8));
    BranchCoral(p, rng, QPointF(W * 0.05, H * 0.67), 360, Hex(0xd8507a), Hex(0xffa0c0), 1.1);
    BrainCoral(p, rng, QPointF(W * 0.17, H * 0.78), 230, 130, Hex(0xc89a4a));
    BranchCoral(p, rng, QPointF(W * 0.24, H * 0.83), 260, Hex(0xe0702a), Hex(0xffc070));
    Anemone(p, rng, QPointF(W * 0.3, H * 0.97), 260, Hex(0xd08aa0), Hex(0xfff0b0));
    SeaGrass(p, rng, QPointF(W * 0.015, H * 1.0), 520, 16, Hex(0x2a6a2a), Hex(0x9ad05a), 0.1);

    // right cluster
    Rock(p, rng, QPointF(W * 0.9, H * 0.95), 700, 480, Hex(0x6e6a64), Hex(0x6a9a3a));
    Rock(p, rng, QPointF(W * 0.74, H * 0.97), 360, 200, Hex(0x857868), Hex(0x6a9a3a));
    BranchCoral(p, rng, QPointF(W * 0.86, H * 0.63), 420, Hex(0x6a3aa0), Hex(0xc090ff), 1.2);
    BranchCoral(p, rng, QPointF(W * 0.96, H * 0.66), 300, Hex(0xe0502a), Hex(0xffb080));
    BrainCoral(p, rng, QPointF(W * 0.78, H * 0.83), 260, 150, Hex(0x9aa84a));
    Anemone(p, rng, QPointF(W * 0.7, H * 0.99), 220, Hex(0x6a9a5a), Hex(0xe0ff9a));
    SeaGrass(p, rng, QPointF(W * 0.99, H * 1.0), 560, 18, Hex(0x2a6a2a), Hex(0xa0d860), -0.15);

    // the open middle: sand with a few small things
    SeaGrass(p, rng, QPointF(W * 0.46, H * 0.95), 200, 9, Hex(0x3a7a30), Hex(0xb0e070));
    SeaGrass(p, rng, QPointF(W * 0.58, H * 0.9), 150, 7, Hex(0x3a7a30), Hex(0xb0e070));
    Starfish(p, rng, QPointF(W * 0.52, H * 0.97), 60, Hex(0xe04a2a));
    Shell(p, rng, QPointF(W * 0.4, H * 0.91), 22, Hex(0xf0d8c0));
    Shell(p, rng, QPointF(W * 0.63, H * 0.95), 18, Hex(0xf8c8b0));
    Pebbles(p, rng, floor, QRectF(W * 0.3, H * 0.84, W * 0.4, H * 0.16), 60, 6, 16,
            {Hex(0xd0c0a0), Hex(0xb0a088), Hex(0xe8dcc0), Hex(0x908070)});

    // Screen blending lightens what lies beneath, so the specks show over the reef as well as over
    // open water.
    PaintSoft(p, img.size(), 2, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        Particles(q, rng, QRectF(0, 0, W, H * 0.85), 450, QColor(230, 250, 255, 110), 1.0, 3.5);
    });
    Bubbles(p, rng, QPointF(W * 0.31, H * 0.8), H * 0.7, 26, 4, 16, 30);
    Vignette(p, all, 0.35);
    p.end();
    // Grain comes last, after the vignette, so the darkened corners get noise too. It uses the
    // picture's own generator and stays repeatable.
    Grain(img, rng, 3);
    return img;
}

// ---- Kelp forest ------------------------------------------------------------------------

QImage PaintKelpForest() {
    QImage img = NewWall();
    Random rng(202);
    const QRectF all(0, 0, W, H);
    QPainter p;
    Begin(p, img);
    FillVertical(
        p, all,
        {{0.0, Hex(0x9ad8b8)}, {0.2, Hex(0x4a9e8c)}, {0.55, Hex(0x1f6462)}, {1.0, Hex(0x0c3036)}});
    PaintSoft(p, img.size(), 3, QPainter::CompositionMode_Plus, [&](QPainter& q) {
        SurfaceShimmer(q, QRectF(0, 0, W, H * 0.09), rng, QColor(240, 255, 220, 120));
    });
    PaintSoft(p, img.size(), 6, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        LightRays(q, QRectF(-200, 0, W + 400, H), rng, 10, QColor(230, 255, 200, 95), -0.1);
    });
    const QColor water = Hex(0x2a6e66);
    // three depths of kelp, the farthest almost lost in the green
    DistantLayer(p, water, 0.8, 5, [&](QPainter& q) {
        // With bases at 0.86 H, stalks given a height above that are tall enough to run out of the
        // top of the picture.
        for (int i = 0; i < 16; ++i)
            Kelp(q, rng, QPointF(rng.Range(0, W), H * 0.86), H * rng.Range(0.8, 1.0), Hex(0x4a4a20),
                 Hex(0x8a8a40), rng.Range(-1, 1));
    });
    DistantLayer(p, water, 0.5, 2.5, [&](QPainter& q) {
        for (int i = 0; i < 9; ++i) {
            const double x = rng.Range(0, W);
            // Keeps the middle, from 38 to 62 percent of the width, clear of this layer's kelp.
            // The rocks that follow have no such gap.
            if (x > W * 0.38 && x < W * 0.62) continue;
            Kelp(q, rng, QPointF(x, H * 0.9), H * rng.Range(0.85, 1.05), Hex(0x5a4a18),
                 Hex(0xa08a38), rng.Range(-1, 1));
        }
        for (int i = 0; i < 10; ++i)
            Rock(q, rng, QPointF(rng.Range(0, W), H * 0.86), rng.Range(240, 420),
                 rng.Range(120, 220), Hex(0x4a5a56), Hex(0x3a6a4a));
    });
    const QPainterPath floor = FloorPath(all, H * 0.85, 18, rng);
    SandFloor(p, floor, all, rng, Hex(0x5a7a6a), Hex(0x9a9272), 0.6);
    FloorHaze(p, floor, water, H * 0.1);
    p.end();
    Caustics(img, QRect(0, static_cast<int>(H * 0.83), W, H - static_cast<int>(H * 0.83)), floor,
             0.35, 30, QColor(220, 255, 200), 1.1);
    Begin(p, img);
    for (int i = 0; i < 7; ++i) {
        // The first four rocks go left and the other three right. Both ranges run 2 percent past
        // the edge, so a rock may be cut off by the picture's side, while the middle stays open.
        const double x = (i < 4) ? rng.Range(-0.02, 0.3) * W : rng.Range(0.72, 1.02) * W;
        Rock(p, rng, QPointF(x, H * rng.Range(0.93, 1.02)), rng.Range(260, 520),
             rng.Range(150, 320), Hex(0x56605a), Hex(0x4a7a3a));
    }
    // the near kelp rises out of the picture, framing the open water
    for (const double fx : {0.04, 0.13, 0.22, 0.8, 0.9, 0.97})
        Kelp(p, rng, QPointF(W * fx, H * 1.02), H * 1.15, Hex(0x5a4210), Hex(0xc8a040),
             rng.Range(-0.8, 0.8));
    Urchin(p, rng, QPointF(W * 0.33, H * 0.95), 30, Hex(0x6a2a7a));
    Urchin(p, rng, QPointF(W * 0.36, H * 0.97), 22, Hex(0x7a3a8a));
    Urchin(p, rng, QPointF(W * 0.68, H * 0.96), 26, Hex(0x5a2a6a));
    Starfish(p, rng, QPointF(W * 0.55, H * 0.95), 55, Hex(0xf08a20));
    Starfish(p, rng, QPointF(W * 0.75, H * 0.92), 40, Hex(0xb03a6a));
    SeaGrass(p, rng, QPointF(W * 0.45, H * 0.96), 160, 10, Hex(0x5a6a20), Hex(0xb0b050));
    Pebbles(p, rng, floor, QRectF(W * 0.3, H * 0.88, W * 0.45, H * 0.12), 70, 6, 18,
            {Hex(0x7a8078), Hex(0x5a6058), Hex(0x9a9a88)});
    PaintSoft(p, img.size(), 2, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        Particles(q, rng, QRectF(0, 0, W, H), 700, QColor(220, 255, 220, 100), 1.0, 3.0);
    });
    Vignette(p, all, 0.45);
    p.end();
    Grain(img, rng, 3);
    return img;
}

// ---- Night lagoon -----------------------------------------------------------------------

QImage PaintNightLagoon() {
    QImage img = NewWall();
    Random rng(303);
    const QRectF all(0, 0, W, H);
    QPainter p;
    Begin(p, img);
    FillVertical(
        p, all,
        {{0.0, Hex(0x2a4a7a)}, {0.12, Hex(0x14305a)}, {0.5, Hex(0x0a1a38)}, {1.0, Hex(0x040a18)}});
    // the moon seen through the surface
    PaintSoft(p, img.size(), 4, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        // The centre lies just above the top edge, so only the lower part of the glow shows,
        // reaching down to about 0.33 H.
        Glow(q, QPointF(W * 0.68, -H * 0.02), H * 0.35, QColor(170, 200, 255, 150));
        // This shimmer covers only 0.4 to 0.95 of the width, so its ends fall inside the picture.
        // It is the one shimmer here that is given a feather value.
        SurfaceShimmer(q, QRectF(W * 0.4, 0, W * 0.55, H * 0.07), rng, QColor(200, 220, 255, 120),
                       0.35);
        // The rays span 0.45 to 0.9 of the width, which centres them almost exactly under the glow
        // at 0.68.
        LightRays(q, QRectF(W * 0.45, 0, W * 0.45, H * 0.9), rng, 6, QColor(150, 180, 255, 55),
                  -0.05);
    });
    const QColor water = Hex(0x0a1a34);
    DistantLayer(p, water, 0.7, 3, [&](QPainter& q) {
        for (int i = 0; i < 12; ++i)
            Rock(q, rng, QPointF(rng.Range(-100, W + 100), H * 0.8), rng.Range(240, 460),
                 rng.Range(100, 240), Hex(0x2a3040), QColor(0, 0, 0, 0));
        for (int i = 0; i < 8; ++i)
            BranchCoral(q, rng, QPointF(rng.Range(0, W), H * 0.78), rng.Range(140, 260),
                        Hex(0x203050), Hex(0x304870));
    });
    const QPainterPath floor = FloorPath(all, H * 0.84, 20, rng);
    SandFloor(p, floor, all, rng, Hex(0x141c30), Hex(0x343c50), 0.22);
    FloorHaze(p, floor, water, H * 0.1);
    p.end();
    // Much weaker than in the two daylight scenes with caustics (0.12 against 0.3 and 0.35), so
    // the floor stays dark.
    Caustics(img, QRect(0, static_cast<int>(H * 0.82), W, H - static_cast<int>(H * 0.82)), floor,
             0.12, 28, QColor(150, 180, 255), 2.0);
    Begin(p, img);
    // dark reef with glowing tips
    Rock(p, rng, QPointF(W * 0.1, H * 0.97), 640, 440, Hex(0x2a3040), Hex(0x1a3a40));
    Rock(p, rng, QPointF(W * 0.88, H * 0.98), 720, 460, Hex(0x282c3a), Hex(0x1a3a40));
    Rock(p, rng, QPointF(W * 0.26, H * 1.0), 360, 200, Hex(0x30344a), Hex(0x1a3a40));
    BranchCoral(p, rng, QPointF(W * 0.08, H * 0.68), 380, Hex(0x1a2a4a), Hex(0x2ad8e0), 1.1);
    BranchCoral(p, rng, QPointF(W * 0.9, H * 0.66), 420, Hex(0x2a1a4a), Hex(0xd040f0), 1.2);
    FanCoral(p, rng, QPointF(W * 0.18, H * 0.72), 300, Hex(0x3a2a7a));
    Anemone(p, rng, QPointF(W * 0.78, H * 0.99), 240, Hex(0x2a3a6a), Hex(0x60fff0));
    Anemone(p, rng, QPointF(W * 0.28, H * 0.98), 200, Hex(0x4a2a6a), Hex(0xff70e0));
    SeaGrass(p, rng, QPointF(W * 0.5, H * 0.98), 180, 8, Hex(0x102a30), Hex(0x2a6a6a));
    // bioluminescence: plankton drifting in streams, and glowing points on the reef
    PaintSoft(p, img.size(), 2, QPainter::CompositionMode_Plus, [&](QPainter& q) {
        // Everything in this lambda is added with Plus, so overlapping dots build up and crowded
        // parts of a stream shine brighter.
        for (int stream = 0; stream < 7; ++stream) {
            const double y0 = H * rng.Range(0.25, 0.9);
            const double amp = H * rng.Range(0.03, 0.1);
            const double wl = W * rng.Range(0.3, 0.7);
            const double phase = rng.Range(0, 6.28);
            // A stream may start left of the picture or run past its right side: 0.6 plus 0.7 ends
            // at 1.3 W. Dots outside are simply clipped.
            const double x0 = rng.Range(-0.2, 0.6) * W, len = W * rng.Range(0.3, 0.7);
            // Streams 2 and 5 of the seven are pink, the others turquoise.
            const bool pink = stream % 3 == 2;
            for (int i = 0; i < 90; ++i) {
                const double x = x0 + rng.Unit() * len;
                // 6.28 is about two pi, so wl is the length of one full wave. With wl 1000 and
                // phase 0, x = 250 sits a whole amp below y0, as y grows downwards. The last term
                // scatters dots up to 30 pixels around the curve.
                const double y = y0 + amp * std::sin(x / wl * 6.28 + phase) + rng.Range(-30, 30);
                const QColor col = pink ? QColor(255, 90, 220, 170) : QColor(60, 255, 230, 180);
                Glow(q, QPointF(x, y), rng.Range(3, 9), col);
            }
        }
        for (int i = 0; i < 120; ++i) {
            // An exponent below 1 pushes the dots downwards: a draw of 0.5 becomes about 0.62 and
            // lands near 0.69 H, where an even spread would give 0.6 H.
            const QPointF c(rng.Range(0, W), H * (0.2 + 0.8 * std::pow(rng.Unit(), 0.7)));
            Glow(q, c, rng.Range(3, 8), QColor(80, 255, 230, 140));
        }
        for (int i = 0; i < 30; ++i) {
            // Picks a side first, then a place in the outer 30 percent, so these large glows stay
            // around the reef clusters and off the open middle.
            const double fx = rng.Chance(0.5) ? rng.Range(0.0, 0.3) : rng.Range(0.7, 1.0);
            Glow(q, QPointF(W * fx, H * rng.Range(0.62, 0.95)), rng.Range(30, 70),
                 QColor(40, 220, 255, 70));
        }
    });
    // Painted straight onto the picture at full size, unlike the particles of the other scenes, so
    // these tiny points stay crisp.
    Particles(p, rng, QRectF(0, H * 0.15, W, H * 0.85), 500, QColor(160, 255, 240, 200), 0.8, 2.2);
    Vignette(p, all, 0.55);
    p.end();
    Grain(img, rng, 3);
    return img;
}

// ---- Freshwater planted tank ------------------------------------------------------------

QImage PaintPlantedTank() {
    QImage img = NewWall();
    Random rng(404);
    const QRectF all(0, 0, W, H);
    QPainter p;
    // This scene has no caustics, so a single painter stays open until the grain step.
    Begin(p, img);
    FillVertical(
        p, all,
        {{0.0, Hex(0xdaf0e0)}, {0.12, Hex(0xa6d8c0)}, {0.5, Hex(0x5a9e86)}, {1.0, Hex(0x2a5a4a)}});
    PaintSoft(p, img.size(), 3, QPainter::CompositionMode_Plus, [&](QPainter& q) {
        SurfaceShimmer(q, QRectF(0, 0, W, H * 0.07), rng, QColor(250, 255, 250, 90));
    });
    PaintSoft(p, img.size(), 6, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        LightRays(q, QRectF(-200, 0, W + 400, H * 0.9), rng, 9, QColor(255, 255, 230, 80), 0.05);
    });
    const QColor water = Hex(0x4a8a72);
    // a dense background hedge of stem plants
    DistantLayer(p, water, 0.45, 2.5, [&](QPainter& q) {
        for (int i = 0; i < 70; ++i) {
            const double x = rng.Range(-50, W + 50);
            // One draw decides both colours of a stem, so a dark red base never gets a green tip.
            // About 15 percent of the stems are red.
            const bool red = rng.Chance(0.15);
            StemPlant(q, rng, QPointF(x, H * 0.84), H * rng.Range(0.45, 0.8),
                      red ? Hex(0x7a2a20) : Hex(0x2a6a22), red ? Hex(0xe06a40) : Hex(0x9ad84a),
                      rng.Range(26, 44));
        }
    });
    DistantLayer(p, water, 0.3, 1.5, [&](QPainter& q) {
        for (int i = 0; i < 12; ++i)
            SeaGrass(q, rng, QPointF(rng.Range(0, W), H * 0.86), H * rng.Range(0.5, 0.75), 6,
                     Hex(0x2a6a2a), Hex(0x9ad860), rng.Range(-0.2, 0.2));
        for (int i = 0; i < 5; ++i) {
            const double fx = rng.Chance(0.5) ? rng.Range(0.05, 0.35) : rng.Range(0.65, 0.95);
            SwordPlant(q, rng, QPointF(W * fx, H * 0.86), H * rng.Range(0.28, 0.4), Hex(0x2a6a1a),
                       Hex(0x8ad040));
        }
    });
    const QPainterPath floor = FloorPath(all, H * 0.82, 30, rng);
    // dark soil sloping towards the front
    SandFloor(p, floor, all, rng, Hex(0x3a3228), Hex(0x5a4a38), 0.35);
    FloorHaze(p, floor, water, H * 0.06);
    // The pebbles come before the driftwood, stones and front plants, which therefore stand on top
    // of the gravel.
    Pebbles(p, rng, floor, QRectF(0, H * 0.8, W, H * 0.2), 900, 4, 12,
            {Hex(0x4a4038), Hex(0x6a5a48), Hex(0x8a7a66), Hex(0x3a322a), Hex(0xa89880)});
    // hardscape: driftwood and grey stones
    Driftwood(p, rng, QPointF(W * 0.1, H * 0.92), W * 0.34, -36, 120, Hex(0x6a4a2a));
    Driftwood(p, rng, QPointF(W * 0.2, H * 0.93), W * 0.24, -64, 80, Hex(0x5a3e22));
    Driftwood(p, rng, QPointF(W * 0.93, H * 0.92), W * 0.28, -148, 100, Hex(0x6a4a2a));
    Rock(p, rng, QPointF(W * 0.3, H * 0.93), 300, 220, Hex(0x7a8086), Hex(0x4a8a30));
    Rock(p, rng, QPointF(W * 0.72, H * 0.94), 380, 270, Hex(0x70767c), Hex(0x4a8a30));
    Rock(p, rng, QPointF(W * 0.8, H * 0.97), 220, 130, Hex(0x868a90), Hex(0x4a8a30));
    // mid and front plants
    for (int i = 0; i < 10; ++i) {
        // Five stems go to each side, leaving 0.2 to 0.84 of the width free of tall near plants.
        const double fx = (i < 5) ? rng.Range(0.0, 0.2) : rng.Range(0.84, 1.0);
        StemPlant(p, rng, QPointF(W * fx, H * 0.92), H * rng.Range(0.5, 0.75), Hex(0x2a7a2a),
                  Hex(0xb0e85a), rng.Range(34, 50));
    }
    SeaGrass(p, rng, QPointF(W * 0.04, H * 1.0), 420, 20, Hex(0x2a6a20), Hex(0xa8e060), 0.1);
    SeaGrass(p, rng, QPointF(W * 0.6, H * 0.98), 200, 12, Hex(0x2a7a20), Hex(0xb8f070));
    SeaGrass(p, rng, QPointF(W * 0.97, H * 1.0), 460, 22, Hex(0x2a6a20), Hex(0xa8e060), -0.1);
    // carpet of tiny leaves along the front, over its own shade
    QLinearGradient carpetShade(0, H * 0.88, 0, H);
    // Starts with the same colour at zero opacity, so the shade fades in without a visible top
    // edge. The second stop, at 0.3, lies near 0.916 H, just below where the leaves begin.
    carpetShade.setColorAt(0, QColor(20, 50, 20, 0));
    carpetShade.setColorAt(0.3, QColor(20, 50, 20, 200));
    carpetShade.setColorAt(1, QColor(20, 50, 20, 230));
    p.fillRect(QRectF(0, H * 0.88, W, H * 0.12), carpetShade);
    // Without this each small leaf would be drawn with an outline as well.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5000; ++i) {
        const double x = rng.Range(0, W);
        // Leaves gather towards the bottom edge: a draw of 0.5 becomes about 0.66 and lands near
        // 0.966 H, not at the midpoint 0.95 H.
        const double y = H * (0.9 + 0.1 * std::pow(rng.Unit(), 0.6));
        // Leaves grow towards the viewer: the radius is 2.5 to 3 at 0.9 H and 5 to 8 at the bottom
        // edge.
        const double r = 2 + 5 * (y / H - 0.88) * 10 * rng.Range(0.5, 1.0);
        // The factor on the random draw falls from 1.2 at 0.9 H to 0.4 at the bottom edge, so the
        // front leaves stay closer to the dark green while those behind can turn light.
        p.setBrush(Mix(Hex(0x2a6a1a), Hex(0xa8e060), rng.Unit() * (1.2 - (y / H - 0.9) * 8)));
        p.drawEllipse(QPointF(x, y), r, r * 0.55);
    }
    Bubbles(p, rng, QPointF(W * 0.9, H * 0.9), H * 0.9, 60, 3, 12, 24);
    PaintSoft(p, img.size(), 2, QPainter::CompositionMode_Screen, [&](QPainter& q) {
        Particles(q, rng, QRectF(0, 0, W, H * 0.85), 300, QColor(255, 255, 240, 90), 1.0, 2.5);
    });
    Vignette(p, all, 0.3);
    p.end();
    Grain(img, rng, 2);
    return img;
}

}  // namespace

// Each entry ends with the address of its painter, so building this list paints nothing and is
// cheap. Repeated fish names are intended: every row is a separate fish with its own numbers.
QVector<ThemeSpec> BundledThemes() {
    return {
        {"Default",
         "Sunlit Reef",
         "A shallow coral reef in the afternoon sun.",
         {{"ReefShark", 1180, 250, 1.0},
          {"BlueTang", 330, 330, 1.0},
          {"Clownfish", 600, 640, 1.0},
          {"Clownfish", 700, 690, 0.85},
          {"YellowTang", 1340, 520, 1.0},
          {"Butterflyfish", 880, 420, 1.0},
          {"MoorishIdol", 1550, 330, 1.0},
          {"Pufferfish", 1000, 700, 0.9},
          {"BlueTang", 240, 560, 0.8}},
         &PaintSunlitReef},
        {"KelpForest",
         "Kelp Forest",
         "Tall golden kelp in cool green water.",
         {{"Garibaldi", 420, 560, 1.0},
          {"Garibaldi", 1220, 700, 0.85},
          {"Jellyfish", 860, 160, 1.0},
          {"Jellyfish", 1460, 260, 0.8},
          {"ReefShark", 600, 330, 1.1},
          {"Pufferfish", 1500, 640, 0.9},
          {"Butterflyfish", 1000, 520, 0.9}},
         &PaintKelpForest},
        {"NightLagoon",
         "Night Lagoon",
         "A moonlit lagoon where the plankton glows.",
         {{"Jellyfish", 420, 180, 1.1},
          {"Jellyfish", 1300, 140, 0.9},
          {"Jellyfish", 980, 420, 0.75},
          {"MoorishIdol", 620, 460, 1.0},
          {"BlueTang", 1380, 540, 1.0},
          {"ReefShark", 1000, 700, 1.0},
          {"Pufferfish", 300, 650, 0.9},
          {"Clownfish", 1560, 760, 0.9}},
         &PaintNightLagoon},
        {"PlantedTank",
         "Planted Tank",
         "A freshwater aquarium with driftwood and lush plants.",
         {{"Angelfish", 760, 260, 1.0},
          {"Angelfish", 1220, 330, 0.9},
          {"NeonTetra", 520, 560, 1.0},
          {"NeonTetra", 600, 600, 1.0},
          {"NeonTetra", 560, 650, 0.9},
          {"NeonTetra", 680, 580, 1.0},
          {"NeonTetra", 640, 520, 0.9},
          {"Goldfish", 1400, 620, 1.0},
          {"Goldfish", 1000, 720, 0.9}},
         &PaintPlantedTank},
    };
}
