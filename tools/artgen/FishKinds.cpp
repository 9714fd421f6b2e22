// The bundled fish kinds. Each is authored in fish space: the tail root at x = 0, the nose
// near x = 1, y downwards; fins are drawn behind the body unless marked as front fins.
#include <cmath>

#include "FishArt.h"
#include "Random.h"

namespace {

// Takes the colour as 0xRRGGBB and shifts each byte out: 0xd9480f gives red 217, green 72, blue
// 15. Bits above the lowest 24 are masked away, so opacity can only come through alpha.
QColor Rgb(unsigned v, int alpha = 255) {
    return QColor((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha);
}

// Cosmetic pens keep their width in pixels whatever the painter's transform. Fish space makes the
// body about one unit long, so without this a width of 2.0 would be a stroke twice as long as the
// fish.
QPen Pen(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Leaves front, ripple, edge and tip at their defaults; the small wrappers below switch those on.
// The origin matters even with zero rays, because a tip colour is placed by distance from it.
FinSpec Fin(Outline o, QColor c, QPointF origin, int rays, double opacity = 0.85) {
    FinSpec f;
    f.outline = std::move(o);
    f.color = c;
    f.rayOrigin = origin;
    f.rays = rays;
    f.opacity = opacity;
    return f;
}
// The wrappers take the fin by value, change one field and hand it back, so they nest in any order
// around Fin() and never touch a fin that another kind uses.
FinSpec Ripple(FinSpec f) {
    f.ripple = true;
    return f;
}
FinSpec Front(FinSpec f) {
    f.front = true;
    return f;
}
// An edge left unset stays an invalid QColor, which stands for a darker shade of the fin colour.
// Wrap a fin in this only when the contour needs a colour of its own.
FinSpec Edged(FinSpec f, QColor edge) {
    f.edge = edge;
    return f;
}
FinSpec Tipped(FinSpec f, QColor tip) {
    f.tip = tip;
    return f;
}

// A pectoral fin: a teardrop pointing backwards from its root.
PectoralSpec Pectoral(QPointF pivot, double length, double width, QColor c, double opacity,
                      double flap, double lag = 0.1) {
    // Points are offsets from the pivot, with negative x towards the tail. For length 0.2 and
    // width 0.08 the tip lands at (-0.2, -0.028) and the upper edge rises to -0.072. The root's x
    // of 0.02 is fixed and does not grow with the length.
    const double l = length, w = width;
    Outline o{{0.02, -0.45 * w},    {-0.4 * l, -0.9 * w}, {-l, -0.35 * w, true},
              {-0.55 * l, 0.4 * w}, {-0.1 * l, 0.6 * w},  {0.02, 0.45 * w}};
    // Aggregate initialisation follows the field order of PectoralSpec. Opacity, flap and lag are
    // all doubles, so reordering those fields would still compile and quietly swap their meaning.
    // The leading true matters too, since a default PectoralSpec counts as absent.
    return {true, pivot, std::move(o), c, opacity, flap, lag};
}

// The lid stays invalid here, so a blink closes in the flank colour. Kinds whose eye sits in a
// dark marking set eye.lid after this call, otherwise a bright patch would flash there.
EyeSpec Eye(QPointF centre, double radius, QColor iris) {
    EyeSpec e;
    e.center = centre;
    e.radius = radius;
    e.iris = iris;
    return e;
}

// A vertical band across the body: left edge, right edge and a bulge towards the head.
QPainterPath Band(double x0, double x1, double bulge, double top = -1.2, double bottom = 1.2) {
    // The corners lie at y = -1.2 and 1.2, far outside any body, and rely on the body clip to cut
    // them off. Only the points at y = 0 get the bulge, and both sides get the same one:
    // Band(0.69, 0.8, 0.06) has its middle points at 0.75 and 0.86. Near the body a band therefore
    // sits further forward than x0 and x1 suggest.
    Outline o{{x0, top, true},    {x1, top, true},    {x1 + bulge, 0},
              {x1, bottom, true}, {x0, bottom, true}, {x0 + bulge, 0}};
    return SmoothClosedPath(o);
}

// Maps the finished band, so it bends with the fish. Drawing an edge leaves the painter with that
// pen and no brush, so callers that go on drawing have to set both again.
void FillBand(QPainter& p, const FishDeform& d, const QPainterPath& band, const QColor& fill,
              const QColor& edge, double edgeWidth) {
    const QPainterPath b = d.Map(band);
    p.fillPath(b, fill);
    // Zero has to skip the stroke altogether, because Qt draws a pen of width 0 as a one-pixel
    // line. The edge colour is then ignored.
    if (edgeWidth > 0) {
        p.setPen(Pen(edge, edgeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(b);
    }
}

// A soft-edged patch: the outline filled with a colour that fades out at its rim.
void SoftPatch(QPainter& p, const FishDeform& d, const Outline& o, const QColor& c) {
    const QPainterPath path = d.Map(SmoothClosedPath(o));
    p.fillPath(path, c);
    QColor rim = c;
    // Strokes centred on the contour, 0.06 down to 0.012 wide, build up the fade. The outermost
    // 0.006 gets one layer and the contour itself gets all five, which for an opaque colour adds
    // up to about 47% cover (1 - 0.88^5). The halo reaches 0.03 beyond the outline.
    for (int i = 0; i < 5; ++i) {
        // Worked out from c and not from rim, so the alpha does not shrink again with each pass.
        rim.setAlphaF(c.alphaF() * 0.12);
        // Not cosmetic, unlike Pen(): the width is in fish units, so the soft rim scales with the
        // picture.
        QPen pen(rim, 0.012 * (5 - i));
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
}

// Lives at namespace scope, so the pattern functions can use it without a capture. They run long
// after the function that built the spec has returned.
const QColor Ink(22, 20, 24, 235);

// Garibaldi starts as a copy of this kind. The pectoral shape, mouth, gill setting and motion
// carry over to it, so changing those here changes both fish.
FishSpec Clownfish() {
    FishSpec f;
    f.folder = "Clownfish";
    f.name = "Clownfish";
    f.frameWidth = 112;
    f.interval = 45;
    // Outlines run from the upper tail root along the back to the nose, then home along the belly.
    // The closing side is the short vertical edge at x = 0, which the tail fin covers.
    f.body = {{0.0, -0.085}, {0.2, -0.18},  {0.45, -0.245}, {0.7, -0.235},
              {0.88, -0.16}, {0.99, -0.04}, {0.99, 0.05},   {0.88, 0.15},
              {0.62, 0.215}, {0.35, 0.2},   {0.14, 0.135},  {0.0, 0.085}};
    f.back = Rgb(0xd9480f);
    f.side = Rgb(0xf76b1c);
    f.belly = Rgb(0xffa25a);
    f.outline = Rgb(0x5a1a05);
    const QColor fin = Rgb(0xf2631a);
    // Fin roots reach inside the body, here to x = 0.06 for the tail. Fins behind the body have
    // their root hidden by it, and the overlap keeps a gap from opening when the fish bends.
    f.fins = {
        Edged(Fin({{0.06, -0.07},
                   {-0.1, -0.17},
                   {-0.23, -0.18},
                   {-0.3, -0.09},
                   {-0.32, 0.0},
                   {-0.3, 0.09},
                   {-0.23, 0.18},
                   {-0.1, 0.17},
                   {0.06, 0.07}},
                  fin, {0.04, 0}, 9, 0.95),
              Ink),
        Edged(Ripple(Fin({{0.76, -0.18},
                          {0.68, -0.3},
                          {0.6, -0.34},
                          {0.52, -0.31},
                          {0.47, -0.3},
                          {0.4, -0.36},
                          {0.28, -0.37},
                          {0.17, -0.32},
                          {0.1, -0.2},
                          {0.12, -0.12}},
                         fin, {0.45, -0.1}, 10, 0.95)),
              Ink),
        Edged(
            Ripple(Fin(
                {{0.46, 0.17}, {0.38, 0.3}, {0.28, 0.33}, {0.18, 0.28}, {0.12, 0.16}, {0.2, 0.12}},
                fin, {0.32, 0.12}, 6, 0.95)),
            Ink),
        Edged(Front(Fin({{0.68, 0.18}, {0.6, 0.3}, {0.53, 0.34}, {0.52, 0.27}, {0.58, 0.18}}, fin,
                        {0.62, 0.17}, 4, 0.95)),
              Ink),
    };
    // The tip is relative to the pivot, so at rest it lies at (0.5, 0.032) in fish space.
    f.pectoral = Pectoral({0.7, 0.06}, 0.2, 0.08, Rgb(0xf06018), 0.92, 22);
    f.eye = Eye({0.865, -0.06}, 0.058, Rgb(0xe07a20));
    f.mouthA = {0.99, 0.025};
    f.mouthB = {0.95, 0.045};
    // The default is 0.72, so a kind without a gill line has to say so with a negative value. Here
    // the head band covers that part of the flank.
    f.gillX = -1;
    f.scales = 0.4;
    f.blinkFrame = 13;
    // Captures nothing on purpose: the spec is copied and outlives this function, so a reference
    // to a local such as fin would dangle. Colours are made inside instead.
    f.pattern = [](QPainter& p, const FishDeform& d) {
        const QColor white(250, 250, 252);
        FillBand(p, d, Band(0.69, 0.8, 0.06), white, Ink, 2.0);
        FillBand(p, d, Band(0.38, 0.51, 0.1), white, Ink, 2.0);
        FillBand(p, d, Band(0.02, 0.1, 0.03), white, Ink, 2.0);
    };
    return f;
}

// YellowTang copies this spec and replaces only some fields. The pectoral geometry, opacity and
// flap timing stay shared, so check both fish after changing them.
FishSpec BlueTang() {
    FishSpec f;
    f.folder = "BlueTang";
    f.name = "Blue Tang";
    f.frameWidth = 150;
    f.interval = 50;
    f.body = {{0.0, -0.08},  {0.15, -0.2}, {0.4, -0.285}, {0.65, -0.275}, {0.85, -0.185},
              {0.97, -0.06}, {1.0, 0.02},  {0.93, 0.1},   {0.75, 0.21},   {0.5, 0.265},
              {0.25, 0.2},   {0.08, 0.12}, {0.0, 0.08}};
    f.back = Rgb(0x1846c0);
    f.side = Rgb(0x2a6cf0);
    f.belly = Rgb(0x62a6ff);
    f.outline = Rgb(0x061a50);
    const QColor fin = Rgb(0x2458d8);
    const QColor yellow = Rgb(0xffd21e);
    f.fins = {
        Edged(Fin({{0.05, -0.07},
                   {-0.08, -0.14},
                   {-0.2, -0.25, true},
                   {-0.16, -0.08},
                   {-0.14, 0.0},
                   {-0.16, 0.08},
                   {-0.2, 0.25, true},
                   {-0.08, 0.14},
                   {0.05, 0.07}},
                  yellow, {0.03, 0}, 10, 0.97),
              Ink),
        Edged(Ripple(Fin({{0.8, -0.2},
                          {0.72, -0.31},
                          {0.5, -0.365},
                          {0.3, -0.335},
                          {0.12, -0.235},
                          {0.04, -0.12},
                          {0.2, -0.15}},
                         fin, {0.45, -0.15}, 14, 0.95)),
              Ink),
        Edged(
            Ripple(Fin(
                {{0.58, 0.2}, {0.45, 0.325}, {0.25, 0.305}, {0.1, 0.21}, {0.03, 0.1}, {0.2, 0.12}},
                fin, {0.35, 0.12}, 10, 0.95)),
            Ink),
        Edged(Front(Fin({{0.72, 0.2}, {0.66, 0.31}, {0.6, 0.33}, {0.62, 0.22}}, fin, {0.68, 0.2}, 3,
                        0.95)),
              Ink),
    };
    // The last argument delays the flap by a quarter of a cycle instead of the usual 0.1.
    f.pectoral = Pectoral({0.74, 0.05}, 0.22, 0.09, yellow, 0.92, 20, 0.25);
    f.eye = Eye({0.87, -0.06}, 0.05, Rgb(0x2a2a40));
    // The eye at (0.87, -0.06) lies within the dark palette, so the lid is dark as well; the
    // default would close it in flank blue.
    f.eye.lid = QColor(40, 40, 46);
    f.mouthA = {0.995, 0.02};
    f.mouthB = {0.965, 0.035};
    f.gillX = 0.76;
    f.blinkFrame = 6;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // the dark "palette" that sweeps from the eye to the tail root
        Outline palette{{0.9, -0.11},  {0.72, -0.22}, {0.45, -0.23}, {0.2, -0.14},
                        {0.03, -0.03}, {-0.02, 0.02}, {0.12, 0.04},  {0.3, 0.0},
                        {0.42, 0.08},  {0.58, 0.07},  {0.7, -0.02},  {0.85, -0.03}};
        SoftPatch(p, d, palette, Rgb(0x0a0e28, 235));
        Outline island{{0.66, -0.1},  {0.55, -0.15}, {0.4, -0.13},
                       {0.33, -0.08}, {0.45, -0.04}, {0.6, -0.05}};
        // Has to follow the palette, as it paints a gap back into it. The colour repeats f.side by
        // value, so change the two together.
        SoftPatch(p, d, island, Rgb(0x2a6cf0));
        Outline tailRoot{{-0.05, -0.085, true}, {0.2, 0.0, true}, {-0.05, 0.085, true}};
        // Painted last so that it covers the palette's thin end. It uses the same yellow as the
        // tail fin, which lets the fin seem to run on into the body.
        SoftPatch(p, d, tailRoot, Rgb(0xffd21e));
    };
    return f;
}

FishSpec Angelfish() {
    FishSpec f;
    f.folder = "Angelfish";
    f.name = "Angelfish";
    f.frameWidth = 128;
    f.interval = 70;
    f.body = {{0.0, -0.08}, {0.2, -0.2},  {0.45, -0.32}, {0.7, -0.3}, {0.88, -0.18}, {1.0, -0.04},
              {0.98, 0.04}, {0.85, 0.16}, {0.65, 0.3},   {0.4, 0.31}, {0.18, 0.18},  {0.0, 0.08}};
    f.back = Rgb(0xa8a890);
    f.side = Rgb(0xe2e4dc);
    f.belly = Rgb(0xf6f4ec);
    f.outline = Rgb(0x33332a);
    const QColor fin(206, 210, 204);
    // The dorsal and anal fins reach y = -0.97 and 0.98 while the body stays within about 0.32 of
    // the axis. The fins therefore decide how tall the frame is, and lengthening them makes the
    // fish's frames taller.
    f.fins = {
        Fin({{0.05, -0.07},
             {-0.12, -0.2},
             {-0.32, -0.3, true},
             {-0.25, -0.1},
             {-0.23, 0.0},
             {-0.25, 0.1},
             {-0.32, 0.3, true},
             {-0.12, 0.2},
             {0.05, 0.07}},
            fin, {0.03, 0}, 12, 0.8),
        Ripple(Fin({{0.75, -0.28},
                    {0.55, -0.5},
                    {0.25, -0.76},
                    {0.02, -0.97, true},
                    {0.0, -0.7},
                    {0.05, -0.35},
                    {0.1, -0.14},
                    {0.4, -0.25}},
                   fin, {0.4, -0.2}, 12, 0.85)),
        Ripple(Fin({{0.6, 0.28},
                    {0.42, 0.5},
                    {0.2, 0.76},
                    {0.0, 0.98, true},
                    {-0.01, 0.72},
                    {0.04, 0.35},
                    {0.1, 0.14},
                    {0.4, 0.25}},
                   fin, {0.4, 0.2}, 12, 0.85)),
        Front(Fin({{0.7, 0.25},
                   {0.64, 0.5},
                   {0.56, 0.82},
                   {0.53, 0.98, true},
                   {0.58, 0.8},
                   {0.66, 0.5},
                   {0.74, 0.27}},
                  Rgb(0xf0ece0), {0.7, 0.26}, 0, 0.8)),
    };
    f.pectoral = Pectoral({0.72, 0.02}, 0.17, 0.06, Rgb(0xd0d4cc), 0.6, 25);
    f.eye = Eye({0.88, -0.07}, 0.052, Rgb(0xc8202a));
    f.eye.lid = QColor(40, 40, 46);
    f.mouthA = {0.995, -0.01};
    f.mouthB = {0.965, 0.01};
    f.gillX = 0.78;
    // Fields not set here keep the MotionSpec defaults. The ripple goes from 0.018 to 0.03.
    f.motion.finRipple = 0.03;
    f.motion.waveLag = 2.0;
    f.motion.swayDeg = 1.6;
    f.blinkFrame = 15;
    f.scales = 0.3;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        Outline crown{{0.6, -0.45}, {0.95, -0.3}, {1.05, -0.05}, {0.85, -0.1}, {0.6, -0.2}};
        SoftPatch(p, d, crown, QColor(220, 180, 70, 110));
        const QColor bar(30, 30, 34, 215);
        // The eye at x = 0.88 falls in this bar, which is why its lid is dark. The bars come after
        // the crown so that they stay dark across it.
        FillBand(p, d, Band(0.83, 0.9, 0.02), bar, bar, 0);
        FillBand(p, d, Band(0.5, 0.6, 0.03), bar, bar, 0);
        // This bar is fainter than the others, with alpha 160 against 215. The edge colour passed
        // here has no effect because the edge width is 0.
        FillBand(p, d, Band(0.2, 0.26, 0.02), QColor(30, 30, 34, 160), bar, 0);
    };
    // The pattern is clipped to the body, so whatever shows on the fins has to be drawn in the
    // overlay.
    f.overlay = [](QPainter& p, const FishDeform& d) {
        // the bars run on into the tall fins
        const QColor bar(30, 30, 34, 175);
        // The patches start at y = -0.3 and 0.3, close to the body's edge, and pick up the middle
        // bar, which spans about 0.5 to 0.6.
        for (const Outline& o :
             {Outline{{0.58, -0.3}, {0.45, -0.52}, {0.36, -0.58}, {0.42, -0.35}, {0.5, -0.3}},
              Outline{{0.55, 0.3}, {0.44, 0.5}, {0.34, 0.56}, {0.4, 0.36}, {0.48, 0.3}}}) {
            // Mapped with ripple on, because the dorsal and anal fins below are ripple fins.
            // Without it the bars would slide against the fins as they move.
            p.fillPath(d.Map(SmoothClosedPath(o), true), bar);
        }
    };
    return f;
}

FishSpec Goldfish() {
    FishSpec f;
    f.folder = "Goldfish";
    f.name = "Goldfish";
    f.frameWidth = 124;
    f.interval = 60;
    f.body = {{0.0, -0.09}, {0.2, -0.23}, {0.45, -0.32}, {0.7, -0.3}, {0.88, -0.21}, {0.99, -0.06},
              {0.99, 0.05}, {0.88, 0.18}, {0.65, 0.29},  {0.4, 0.28}, {0.18, 0.18},  {0.0, 0.09}};
    f.back = Rgb(0xd85000);
    f.side = Rgb(0xff8a10);
    f.belly = Rgb(0xffc870);
    f.outline = Rgb(0x6a2400);
    const QColor fin = Rgb(0xff8a20);
    // The tail trails back to x = -0.64, adding almost two thirds of a body length. The frame
    // width has to hold that as well, so the body gets fewer pixels than in a short-tailed kind of
    // similar width.
    f.fins = {
        Fin({{0.06, -0.08},
             {-0.15, -0.3},
             {-0.45, -0.44},
             {-0.64, -0.38, true},
             {-0.47, -0.13},
             {-0.4, 0.0},
             {-0.47, 0.13},
             {-0.64, 0.4, true},
             {-0.45, 0.46},
             {-0.15, 0.33},
             {0.06, 0.08}},
            Rgb(0xff7a10), {0.03, 0}, 16, 0.9),
        Ripple(Fin({{0.66, -0.28},
                    {0.56, -0.49},
                    {0.42, -0.54},
                    {0.25, -0.46},
                    {0.12, -0.3},
                    {0.1, -0.16},
                    {0.4, -0.2}},
                   fin, {0.4, -0.2}, 10, 0.8)),
        Ripple(
            Fin({{0.32, 0.22}, {0.22, 0.4}, {0.08, 0.41}, {0.05, 0.2}}, fin, {0.2, 0.2}, 5, 0.75)),
        Front(
            Fin({{0.64, 0.25}, {0.56, 0.42}, {0.48, 0.45}, {0.5, 0.28}}, fin, {0.6, 0.25}, 4, 0.8)),
    };
    f.pectoral = Pectoral({0.74, 0.1}, 0.2, 0.08, Rgb(0xff8a20), 0.85, 26);
    f.eye = Eye({0.86, -0.07}, 0.055, Rgb(0xe8c060));
    f.mouthA = {0.99, 0.0};
    f.mouthB = {0.96, 0.02};
    f.gillX = 0.76;
    // The strongest scale texture of the bundled kinds; the others use 0.7 or less.
    f.scales = 1.0;
    // A larger wave with more lag than the defaults (0.05 against 0.03, 2.6 against 1.6), so the
    // tail root swings wider and follows the front of the body later.
    f.motion.wave = 0.05;
    f.motion.waveLag = 2.6;
    f.motion.tailSquash = 0.2;
    f.blinkFrame = 9;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // metallic sheen along the flank
        Outline sheen{{0.15, -0.06}, {0.5, -0.16}, {0.85, -0.1}, {0.6, 0.02}, {0.2, 0.04}};
        // At alpha 90 each rim stroke adds only about 4% cover, so the sheen melts into the flank
        // without a visible border.
        SoftPatch(p, d, sheen, QColor(255, 230, 150, 90));
    };
    return f;
}

FishSpec NeonTetra() {
    FishSpec f;
    f.folder = "NeonTetra";
    f.name = "Neon Tetra";
    f.frameWidth = 62;
    f.interval = 35;
    f.body = {{0.0, -0.06},   {0.25, -0.125}, {0.55, -0.165}, {0.8, -0.135},
              {0.95, -0.065}, {1.0, 0.0},     {0.96, 0.05},   {0.8, 0.11},
              {0.55, 0.155},  {0.28, 0.125},  {0.0, 0.06}};
    f.back = Rgb(0x6a7860);
    f.side = Rgb(0xb8c4c8);
    f.belly = Rgb(0xeef2f2);
    f.outline = Rgb(0x1a2228);
    const QColor fin(230, 236, 240);
    // None of these fins is marked as rippling or as a front fin, so they all lie behind the body
    // and move only with its bend.
    f.fins = {
        Fin({{0.05, -0.05},
             {-0.12, -0.12},
             {-0.25, -0.18, true},
             {-0.16, -0.06},
             {-0.13, 0.0},
             {-0.16, 0.06},
             {-0.25, 0.18, true},
             {-0.12, 0.12},
             {0.05, 0.05}},
            fin, {0.03, 0}, 6, 0.45),
        Fin({{0.52, -0.14}, {0.46, -0.26}, {0.38, -0.28, true}, {0.36, -0.18}, {0.34, -0.12}}, fin,
            {0.42, -0.14}, 4, 0.5),
        Fin({{0.48, 0.13}, {0.36, 0.23}, {0.15, 0.21}, {0.1, 0.11}}, fin, {0.3, 0.12}, 5, 0.4),
    };
    f.pectoral = Pectoral({0.76, 0.06}, 0.15, 0.05, fin, 0.5, 30);
    f.eye = Eye({0.87, -0.035}, 0.06, Rgb(0x8090a8));
    f.mouthA = {0.995, 0.01};
    f.mouthB = {0.97, 0.02};
    f.gillX = -1;
    f.motion.wave = 0.025;
    f.motion.tailSquash = 0.18;
    f.motion.swayDeg = 0.8;
    f.blinkFrame = 4;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // Runs past the tail root and below the belly on purpose. The clip trims it there, so only
        // the upper and front borders show their soft rim.
        Outline red{{-0.05, 0.0}, {0.2, -0.01}, {0.5, 0.02},
                    {0.6, 0.08},  {0.55, 0.2},  {-0.05, 0.2}};
        SoftPatch(p, d, red, Rgb(0xe0182a, 240));
        // Drawn after the red patch, whose rim spreads upwards into this area. In the other order
        // the red would stain the stripe's lower edge.
        const QPainterPath stripe = d.Map(SmoothClosedPath({{0.05, -0.035},
                                                            {0.4, -0.07},
                                                            {0.82, -0.07},
                                                            {0.9, -0.035},
                                                            {0.82, 0.0},
                                                            {0.4, -0.005},
                                                            {0.05, 0.005}}));
        // The gradient is not passed through Map(), so the colours stay fixed in fish space while
        // the stripe bends through them. Beyond y = -0.08 and 0.01 Qt carries on the end colours,
        // so a shifted stripe never runs out of paint.
        QLinearGradient g(0, -0.08, 0, 0.01);
        g.setColorAt(0, Rgb(0x30f0ff));
        g.setColorAt(0.5, Rgb(0x10a8ff));
        g.setColorAt(1, Rgb(0x1a50e0));
        p.fillPath(stripe, g);
    };
    return f;
}

FishSpec Pufferfish() {
    FishSpec f;
    f.folder = "Pufferfish";
    f.name = "Pufferfish";
    f.frameWidth = 100;
    f.interval = 65;
    f.body = {{0.0, -0.07},  {0.15, -0.23}, {0.4, -0.37}, {0.68, -0.36},
              {0.88, -0.24}, {0.99, -0.08}, {1.0, 0.04},  {0.9, 0.22},
              {0.68, 0.36},  {0.4, 0.37},   {0.15, 0.23}, {0.0, 0.07}};
    f.back = Rgb(0x7a6a30);
    f.side = Rgb(0xd4bc70);
    f.belly = Rgb(0xfaf4e0);
    f.outline = Rgb(0x3a3010);
    const QColor fin = Rgb(0xe8d080);
    f.fins = {
        Fin({{0.05, -0.06},
             {-0.08, -0.14},
             {-0.18, -0.13},
             {-0.21, 0.0},
             {-0.18, 0.13},
             {-0.08, 0.14},
             {0.05, 0.06}},
            fin, {0.03, 0}, 8, 0.8),
        Ripple(Fin({{0.26, -0.28}, {0.17, -0.41}, {0.09, -0.38}, {0.07, -0.2}}, fin, {0.15, -0.25},
                   5, 0.8)),
        Ripple(Fin({{0.26, 0.28}, {0.17, 0.41}, {0.09, 0.38}, {0.07, 0.2}}, fin, {0.15, 0.25}, 5,
                   0.8)),
    };
    f.pectoral = Pectoral({0.66, 0.06}, 0.12, 0.08, Rgb(0xd8c070), 0.7, 35);
    f.eye = Eye({0.8, -0.13}, 0.078, Rgb(0x7ab848));
    f.mouthA = {0.995, 0.06};
    f.mouthB = {0.965, 0.075};
    f.gillX = -1;
    f.motion.wave = 0.015;
    f.motion.bob = 0.02;
    f.motion.swayDeg = 2.0;
    f.blinkFrame = 16;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // A fresh generator with a fixed seed on every call gives each frame the same spots. A
        // generator kept between calls would make them jump about as the fish swims.
        Random rng(7);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 70; ++i) {
            // Separate declarators are evaluated from left to right, so x always takes the first
            // number. With both calls as constructor arguments in parentheses the order would be
            // up to the compiler, and so would the picture.
            const double x = rng.Range(0.05, 0.98), y = rng.Range(-0.4, 0.12);
            const double r = rng.Range(0.012, 0.026);
            p.setBrush(QColor(70, 52, 20, 200));
            // Only the centre is mapped, so spots travel with the body but stay round. Those that
            // land outside the outline are cut by the clip.
            p.drawEllipse(d.Map(QPointF(x, y)), r, r);
        }
        // tiny prickles on the pale belly
        p.setBrush(QColor(150, 130, 90, 120));
        // Continues the same random sequence, so changing the number of spots or the draws per
        // spot above also moves every prickle.
        for (int i = 0; i < 40; ++i) {
            const double x = rng.Range(0.15, 0.9), y = rng.Range(0.15, 0.36);
            p.drawEllipse(d.Map(QPointF(x, y)), 0.006, 0.006);
        }
    };
    return f;
}

FishSpec Butterflyfish() {
    FishSpec f;
    f.folder = "Butterflyfish";
    f.name = "Butterflyfish";
    f.frameWidth = 120;
    f.interval = 50;
    f.body = {{0.0, -0.08},  {0.15, -0.25}, {0.4, -0.38}, {0.62, -0.36}, {0.8, -0.22},
              {0.93, -0.08}, {1.04, -0.01}, {0.95, 0.05}, {0.8, 0.18},   {0.6, 0.33},
              {0.35, 0.35},  {0.12, 0.22},  {0.0, 0.08}};
    f.back = Rgb(0xe8b400);
    f.side = Rgb(0xffd820);
    f.belly = Rgb(0xfff3b8);
    f.outline = Rgb(0x4a3600);
    const QColor fin = Rgb(0xffd000);
    const QColor edge(30, 30, 30, 200);
    // The wrappers combine here: the dorsal fin ripples, has its own edge colour and takes a dark
    // tip at the part farthest from (0.4, -0.2).
    f.fins = {
        Edged(Fin({{0.05, -0.08},
                   {-0.1, -0.16},
                   {-0.2, -0.17},
                   {-0.21, 0.0},
                   {-0.2, 0.17},
                   {-0.1, 0.16},
                   {0.05, 0.08}},
                  Rgb(0xfff0a0), {0.03, 0}, 9, 0.7),
              edge),
        Tipped(Edged(Ripple(Fin({{0.72, -0.3},
                                 {0.55, -0.47},
                                 {0.3, -0.49},
                                 {0.1, -0.37},
                                 {0.02, -0.15},
                                 {0.2, -0.2}},
                                fin, {0.4, -0.2}, 12, 0.95)),
                     edge),
               QColor(20, 20, 30, 230)),
        Edged(Ripple(Fin({{0.55, 0.3}, {0.35, 0.47}, {0.12, 0.39}, {0.02, 0.15}, {0.2, 0.2}}, fin,
                         {0.35, 0.2}, 10, 0.95)),
              edge),
        Front(Fin({{0.7, 0.25}, {0.64, 0.38}, {0.6, 0.4}, {0.62, 0.27}}, Rgb(0xfff6d0),
                  {0.68, 0.25}, 3, 0.9)),
    };
    f.pectoral = Pectoral({0.7, 0.04}, 0.18, 0.07, Rgb(0xffe680), 0.7, 25);
    f.eye = Eye({0.86, -0.08}, 0.045, Rgb(0x302a20));
    f.eye.lid = QColor(40, 40, 46);
    f.mouthA = {1.035, -0.005};
    f.mouthB = {1.005, 0.01};
    f.gillX = -1;
    f.blinkFrame = 11;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // fine diagonal lines on the flank
        p.setPen(Pen(QColor(200, 120, 0, 120), 1.0));
        for (int i = 0; i < 9; ++i) {
            // Lines start at x = 0.1 to 0.74 along the top and end 0.18 nearer the tail: the last
            // runs from (0.74, -0.4) to (0.56, 0.4). Only the end points are mapped, so each line
            // stays straight while the body bends.
            const double x = 0.1 + i * 0.08;
            p.drawLine(d.Map(QPointF(x, -0.4)), d.Map(QPointF(x - 0.18, 0.4)));
        }
        // Comes after the flank lines so that it covers any that reach the head. It leaves a white
        // pen and no brush behind, hence the new pen and brush for the spot below.
        FillBand(p, d, Band(0.8, 0.9, 0.02), QColor(20, 20, 28), QColor(255, 255, 255), 1.6);
        // the false eye near the tail
        const QPointF spot = d.Map(QPointF(0.2, -0.22));
        p.setPen(Pen(QColor(255, 255, 255, 230), 1.5));
        p.setBrush(QColor(20, 20, 30));
        // The radius is in fish units and scales with the frame, while the white ring keeps its
        // 1.5 pixels.
        p.drawEllipse(spot, 0.06, 0.06);
    };
    return f;
}

FishSpec MoorishIdol() {
    FishSpec f;
    f.folder = "MoorishIdol";
    f.name = "Moorish Idol";
    f.frameWidth = 150;
    f.interval = 55;
    f.body = {{0.0, -0.07},  {0.15, -0.22}, {0.35, -0.42}, {0.55, -0.5}, {0.7, -0.4},
              {0.85, -0.18}, {1.03, -0.04}, {1.03, 0.02},  {0.85, 0.12}, {0.65, 0.35},
              {0.4, 0.42},   {0.15, 0.22},  {0.0, 0.07}};
    f.back = Rgb(0xe6dcc0);
    f.side = Rgb(0xf6f4ec);
    f.belly = Rgb(0xfdfdfa);
    f.outline = Rgb(0x2a2a2a);
    // The dorsal streamer ends at (-0.36, -1.04), well behind the tail fin's -0.18. It, and not
    // the tail, sets how far the fish extends backwards and upwards.
    f.fins = {
        Fin({{0.05, -0.06},
             {-0.08, -0.12},
             {-0.18, -0.16, true},
             {-0.16, 0.0},
             {-0.18, 0.16, true},
             {-0.08, 0.12},
             {0.05, 0.06}},
            QColor(25, 25, 28), {0.03, 0}, 8, 0.92),
        Ripple(Fin({{0.62, -0.46},
                    {0.52, -0.72},
                    {0.3, -0.9},
                    {0.0, -1.0},
                    {-0.36, -1.04, true},
                    {-0.02, -0.93},
                    {0.18, -0.76},
                    {0.26, -0.55},
                    {0.12, -0.2},
                    {0.42, -0.4}},
                   QColor(248, 248, 244), {0.45, -0.4}, 8, 0.92)),
        Ripple(
            Fin({{0.56, 0.36}, {0.42, 0.56}, {0.22, 0.58}, {0.07, 0.32}, {0.1, 0.12}, {0.3, 0.25}},
                QColor(30, 30, 32), {0.35, 0.3}, 8, 0.92)),
    };
    f.pectoral = Pectoral({0.74, 0.04}, 0.17, 0.06, QColor(240, 236, 215), 0.7, 22);
    f.eye = Eye({0.83, -0.1}, 0.045, Rgb(0xd0c080));
    f.eye.lid = QColor(40, 40, 46);
    f.mouthA = {1.03, -0.01};
    f.mouthB = {1.0, 0.0};
    f.gillX = -1;
    f.motion.finRipple = 0.03;
    f.blinkFrame = 8;
    f.pattern = [](QPainter& p, const FishDeform& d) {
        const QColor black(22, 22, 26);
        FillBand(p, d, Band(0.6, 0.78, 0.05), black, black, 0);
        FillBand(p, d, Band(0.16, 0.34, 0.04), black, black, 0);
        // Shares x = 0.34 and the bulge of 0.04 with the black band before it, so the two curves
        // meet all the way down. Change these numbers in both calls.
        FillBand(p, d, Band(0.34, 0.38, 0.04), Rgb(0xffd830), black, 0);
        FillBand(p, d, Band(-0.05, 0.16, 0.02), Rgb(0xffd830), black, 0);
        Outline snout{{0.86, -0.16}, {1.06, -0.05}, {0.92, -0.03}};
        SoftPatch(p, d, snout, Rgb(0xff8a20, 220));
        p.setPen(Pen(QColor(255, 255, 255, 200), 1.2));
        // drawPath() also fills with the current brush, and Qt closes an open path for filling.
        // Without this line a leftover brush could fill the area between the curve and its chord.
        p.setBrush(Qt::NoBrush);
        // Follows the front edge of the head band, whose points are x = 0.78 at the ends and 0.83
        // in the middle.
        p.drawPath(d.Map(SmoothOpenPath({{0.79, -0.5}, {0.82, 0.0}, {0.78, 0.5}})));
    };
    return f;
}

FishSpec ReefShark() {
    FishSpec f;
    f.folder = "ReefShark";
    f.name = "Reef Shark";
    f.frameWidth = 260;
    f.interval = 80;
    f.body = {{0.0, -0.025},  {0.2, -0.06},  {0.45, -0.1}, {0.7, -0.1},   {0.88, -0.07},
              {0.97, -0.035}, {1.03, 0.0},   {0.97, 0.03}, {0.85, 0.065}, {0.6, 0.09},
              {0.35, 0.075},  {0.15, 0.045}, {0.0, 0.02}};
    f.back = Rgb(0x56646f);
    f.side = Rgb(0x8a98a2);
    f.belly = Rgb(0xeef0ee);
    f.outline = Rgb(0x1c2228);
    const QColor fin = Rgb(0x74828c);
    const QColor tip(20, 22, 26, 235);
    // No rays are drawn on these fins, but the origins still place the dark tips. From (0.02, 0)
    // the upper tail tip is about 0.38 away and the lower one 0.23, so the upper lobe holds the
    // farthest part.
    f.fins = {
        Tipped(Fin({{0.04, -0.02},
                    {-0.08, -0.08},
                    {-0.2, -0.2},
                    {-0.27, -0.25, true},
                    {-0.18, -0.08},
                    {-0.1, 0.0},
                    {-0.13, 0.08},
                    {-0.17, 0.12, true},
                    {-0.06, 0.06},
                    {0.04, 0.02}},
                   fin, {0.02, 0}, 0, 1.0),
               tip),
        Tipped(
            Fin({{0.63, -0.09}, {0.56, -0.18}, {0.51, -0.25, true}, {0.47, -0.17}, {0.42, -0.09}},
                fin, {0.52, -0.08}, 0, 1.0),
            tip),
        Fin({{0.2, -0.055}, {0.17, -0.09}, {0.14, -0.105, true}, {0.14, -0.05}}, fin, {0.17, -0.05},
            0, 1.0),
        Fin({{0.22, 0.05}, {0.18, 0.09}, {0.15, 0.105, true}, {0.14, 0.05}}, fin, {0.18, 0.05}, 0,
            1.0),
        Front(Fin({{0.36, 0.07}, {0.31, 0.12}, {0.27, 0.135, true}, {0.27, 0.07}}, fin,
                  {0.31, 0.07}, 0, 1.0)),
    };
    // Filled in by hand because Pectoral() only makes the teardrop shape. The values follow the
    // field order: present, pivot, outline, colour, opacity, flap in degrees, lag in cycles. The
    // outline is relative to the pivot, so the tip rests at (0.63, 0.165).
    f.pectoral = {true,
                  {0.72, 0.045},
                  // swept back from a broad root (it was a sliver that read as a stray line)
                  {{0.03, -0.005}, {0.0, 0.05}, {-0.09, 0.12, true}, {-0.06, 0.06}, {-0.04, 0.015}},
                  fin,
                  1.0,
                  6,
                  0.1};
    f.eye = Eye({0.9, -0.028}, 0.017, Rgb(0xa08a40));
    f.mouthA = {0.935, 0.045};
    f.mouthB = {0.87, 0.052};
    // The single gill line is switched off because the overlay draws a row of slits instead.
    f.gillX = -1;
    f.motion.wave = 0.03;
    f.motion.waveLag = 2.8;
    // The front 40% of the body stays rigid, and with the long lag the bend shows mostly towards
    // the tail.
    f.motion.stiffFront = 0.4;
    f.motion.tailSquash = 0.1;
    f.motion.swayDeg = 0.4;
    f.motion.bob = 0.005;
    f.motion.finRipple = 0.0;
    f.blinkFrame = -10;  // sharks do not blink
    f.pattern = [](QPainter& p, const FishDeform& d) {
        // Only the upper edge, between y = 0.01 and 0.035, is meant to be seen. The rest reaches
        // down to 0.2, past the belly, and is clipped away.
        Outline belly{{-0.05, 0.012}, {0.3, 0.03}, {0.6, 0.035}, {0.9, 0.02},
                      {1.05, 0.01},   {1.05, 0.2}, {-0.05, 0.2}};
        SoftPatch(p, d, belly, QColor(240, 242, 240, 235));
    };
    f.overlay = [](QPainter& p, const FishDeform& d) {
        p.setPen(Pen(QColor(30, 36, 42, 150), 1.0));
        for (int i = 0; i < 5; ++i) {
            // Gives slits at x = 0.75, 0.766, 0.782, 0.798 and 0.814, each leaning 0.008 towards
            // the tail at its lower end. They span y = -0.035 to 0.03, inside the body outline at
            // that point.
            const double x = 0.75 + i * 0.016;
            p.drawLine(d.Map(QPointF(x, -0.035)), d.Map(QPointF(x - 0.008, 0.03)));
        }
    };
    return f;
}

FishSpec Jellyfish() {
    FishSpec f;
    f.folder = "Jellyfish";
    f.name = "Moon Jelly";
    f.frameWidth = 96;
    f.interval = 75;
    // Body, fins and pectoral stay empty for this kind, so code that reads them has to look at
    // this flag first. Pattern and overlay are empty too, and calling an empty std::function
    // throws, so test them before use.
    f.jellyfish = true;
    f.side = Rgb(0xf2cdea);
    f.belly = Rgb(0xd85aa8);
    // Copies the flank colour, so it has to come after f.side is set.
    f.back = f.side;
    f.outline = Rgb(0x6a2a5a);
    return f;
}

FishSpec YellowTang() {
    // Starts from the blue tang and replaces what differs. A field added to BlueTang() later shows
    // up here as well unless it is set again; folder and name must be, or both fish would carry
    // the same ones.
    FishSpec f = BlueTang();
    f.folder = "YellowTang";
    f.name = "Yellow Tang";
    f.frameWidth = 128;
    f.interval = 55;
    f.body = {{0.0, -0.08},  {0.15, -0.24}, {0.4, -0.36}, {0.62, -0.36}, {0.8, -0.24},
              {0.93, -0.08}, {1.04, 0.0},   {0.93, 0.07}, {0.75, 0.24},  {0.5, 0.34},
              {0.25, 0.26},  {0.08, 0.14},  {0.0, 0.08}};
    f.back = Rgb(0xf0c000);
    f.side = Rgb(0xffdc10);
    f.belly = Rgb(0xfff080);
    f.outline = Rgb(0x5a4400);
    const QColor fin = Rgb(0xffd400);
    f.fins = {
        Fin({{0.05, -0.07},
             {-0.08, -0.14},
             {-0.2, -0.22, true},
             {-0.17, -0.08},
             {-0.15, 0.0},
             {-0.17, 0.08},
             {-0.2, 0.22, true},
             {-0.08, 0.14},
             {0.05, 0.07}},
            fin, {0.03, 0}, 10, 0.95),
        Ripple(Fin(
            {{0.78, -0.28}, {0.62, -0.47}, {0.4, -0.52}, {0.2, -0.43}, {0.06, -0.2}, {0.3, -0.25}},
            fin, {0.4, -0.25}, 14, 0.95)),
        Ripple(Fin({{0.6, 0.3}, {0.42, 0.48}, {0.22, 0.44}, {0.06, 0.22}, {0.2, 0.15}}, fin,
                   {0.35, 0.2}, 10, 0.95)),
        Front(Fin({{0.72, 0.22}, {0.66, 0.34}, {0.6, 0.36}, {0.62, 0.24}}, fin, {0.68, 0.22}, 3,
                  0.95)),
    };
    // Only the colour changes; the pivot, outline and flap come from the blue tang.
    f.pectoral.color = Rgb(0xffe040);
    // Replaces the whole EyeSpec, which also drops the dark lid inherited from the blue tang. The
    // lid is invalid again and closes in the yellow flank colour.
    f.eye = Eye({0.85, -0.1}, 0.05, Rgb(0x3a3020));
    f.mouthA = {1.035, 0.0};
    f.mouthB = {1.0, 0.015};
    f.gillX = 0.77;
    f.blinkFrame = 17;
    // Takes the place of the inherited pattern; without a new one the blue tang's palette would be
    // painted on the yellow body.
    f.pattern = [](QPainter& p, const FishDeform& d) {
        Outline blade{{0.02, -0.012}, {0.08, -0.02}, {0.13, 0.0}, {0.08, 0.02}, {0.02, 0.012}};
        // The blade is at most 0.02 high on either side of the axis and the soft rim reaches 0.03
        // further, so it shows as a small glow with a bright core.
        SoftPatch(p, d, blade, QColor(255, 255, 255, 235));
    };
    return f;
}

FishSpec Garibaldi() {
    // Copies the clownfish and then overrides its look. The mouth points are kept, which works
    // because this body has its nose at the same x of 0.99.
    FishSpec f = Clownfish();
    f.folder = "Garibaldi";
    f.name = "Garibaldi";
    f.frameWidth = 140;
    f.interval = 55;
    f.body = {{0.0, -0.09}, {0.2, -0.22}, {0.45, -0.31}, {0.7, -0.29}, {0.88, -0.19}, {0.99, -0.05},
              {0.99, 0.05}, {0.88, 0.16}, {0.62, 0.27},  {0.35, 0.25}, {0.14, 0.16},  {0.0, 0.09}};
    f.back = Rgb(0xf04800);
    f.side = Rgb(0xff6a00);
    f.belly = Rgb(0xff9640);
    f.outline = Rgb(0x5a1800);
    const QColor fin = Rgb(0xff6200);
    f.fins = {
        Fin({{0.06, -0.08},
             {-0.1, -0.19},
             {-0.26, -0.24, true},
             {-0.22, -0.08},
             {-0.2, 0.0},
             {-0.22, 0.08},
             {-0.26, 0.24, true},
             {-0.1, 0.19},
             {0.06, 0.08}},
            fin, {0.04, 0}, 12, 0.95),
        Ripple(Fin(
            {{0.74, -0.25}, {0.6, -0.4}, {0.35, -0.43}, {0.15, -0.36}, {0.08, -0.2}, {0.3, -0.2}},
            fin, {0.4, -0.2}, 12, 0.95)),
        Ripple(
            Fin({{0.5, 0.22}, {0.4, 0.38}, {0.22, 0.38}, {0.1, 0.2}}, fin, {0.3, 0.18}, 7, 0.95)),
        Front(Fin({{0.68, 0.22}, {0.6, 0.36}, {0.53, 0.38}, {0.54, 0.26}}, fin, {0.62, 0.22}, 4,
                  0.95)),
    };
    f.pectoral.color = Rgb(0xff7010);
    f.eye = Eye({0.865, -0.07}, 0.055, Rgb(0x3a70c0));
    f.scales = 0.7;
    f.blinkFrame = 3;
    // Removes the inherited white bands. An empty function cannot be called, so the painter must
    // test the pattern first.
    f.pattern = nullptr;
    return f;
}

}  // namespace

// Builds every spec afresh on each call, so keep the result instead of calling this in a loop. A
// new kind does nothing until it is listed here.
QVector<FishSpec> BundledFishKinds() {
    return {Clownfish(),     BlueTang(),    Angelfish(), Goldfish(),  NeonTetra(),  Pufferfish(),
            Butterflyfish(), MoorishIdol(), ReefShark(), Jellyfish(), YellowTang(), Garibaldi()};
}
