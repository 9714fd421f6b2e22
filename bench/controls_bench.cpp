// Costs of the animation clock, the frame-animated image and the control tree.
//   controls_bench [--benchmark_filter=...]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/InputShapeGrant.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XAnimateImage.h"
#include "controls/XTimer.h"
#include "widgets/XLayout.h"

// ---- allocation counting ------------------------------------------------------------------

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kFrames = 20;
constexpr int kFrameW = 200;
constexpr int kFrameH = 100;

QImage MakeStrip() {
    QImage strip(kFrames * kFrameW, kFrameH, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kFrames; ++i)
        p.fillRect(i * kFrameW + 10, 10, kFrameW - 20 - i, kFrameH - 20, QColor(20 * i, 120, 200));
    return strip;
}

// ---- clock --------------------------------------------------------------------------------

// One clock step with 1000 registered timers; range(0) is the timers' interval in ms
// (0: every timer fires at every step; 50: the fish's usual interval, a fifth fire).
void BM_ClockStep1000Timers(benchmark::State& state) {
    double now = 1000.0;
    TAniThreadScope scope([&now] { return now; });
    long fired = 0;
    std::vector<std::unique_ptr<TXTimer>> timers;
    for (int i = 0; i < 1000; ++i) {
        auto t = std::make_unique<TXTimer>();
        t->SetInterval(static_cast<int>(state.range(0)));
        t->OnTimer = [&fired](TXTimer*) { ++fired; };
        t->SetEnabled(true);
        timers.push_back(std::move(t));
    }
    const long before = gAllocations.load();
    for (auto _ : state) {
        now += 0.010;
        AniThread->Step();
    }
    const long allocations = gAllocations.load() - before;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["fired_per_step"] =
        static_cast<double>(fired) / static_cast<double>(state.iterations());
    state.counters["time_per_timer"] = benchmark::Counter(
        1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClockStep1000Timers)->Arg(0)->Arg(50);

// One animation frame of an aquarium on a shown host: the clock step advances the frame of
// range(0) fish and moves each by one pixel, and the frame's end hands the collected repaint
// areas to Qt (allocations counted up to there: the steps allocate nothing, the hand-over a
// few QRegion blocks); then the event loop paints.
void BM_AquariumTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double now = 1000.0;
    TAniThreadScope scope([&now] { return now; });
    const QImage strip = MakeStrip();
    TControlHost host;
    host.resize(1920, 1080);
    host.show();
    TInputShapeGrant clickArea;  // the desktop layer follows the fish with the input shape
    host.OnInputRectsChanged = [&clickArea, &host](const std::vector<QRect>& fish) {
        clickArea.Update(fish, host.rect());
    };
    std::vector<std::unique_ptr<TXTimer>> swims;
    for (int i = 0; i < n; ++i) {
        auto* root = new TXControl;
        root->SetBounds(static_cast<float>((i * 157) % 1700), static_cast<float>((i * 89) % 950),
                        kFrameW, kFrameH);
        host.AddControl(root);
        auto* image = new TXAnimateImage;
        image->SetParent(root);
        image->SetBitmap(strip);
        image->SetFrameCount(kFrames);
        image->SetBounds(0, 0, kFrameW, kFrameH);
        image->SetInterval(10);
        image->SetPlay(true);
        auto swim = std::make_unique<TXTimer>();
        swim->SetInterval(0);
        swim->OnTimer = [root](TXTimer*) { root->SetX(root->X() + 1); };
        swim->SetEnabled(true);
        swims.push_back(std::move(swim));
    }
    QCoreApplication::processEvents();
    long allocations = 0;
    for (auto _ : state) {
        now += 0.010;
        const long before = gAllocations.load();
        AniThread->RunFrame(now);  // the steps, then the repaint areas handed to Qt
        allocations += gAllocations.load() - before;
        QCoreApplication::processEvents();
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AquariumTick)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// One frame of range(0) fish on the desktop's way: every fish shows its next frame and swims
// two pixels, half of them facing left, and the frame's changes are blended into a shared
// buffer as the X11 host's (1024 x 320, nothing read back). The fish are of twelve kinds of
// 20 frames of 128 x 160 with soft edges (some 20 MB of strips, as the bundled fish: more than
// the processor's caches hold).
QImage SoftFishStrip(int kind) {
    constexpr int w = 128, h = 160;
    QImage strip(kFrames * w, h, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kFrames; ++i) {
        p.setBrush(QColor(20 * kind, 255 - 10 * i, 120, 255));
        p.drawEllipse(QRectF(i * w + 8 + i % 4, 30, w - 24, h - 70));
        p.setBrush(QColor(200, 80, 20 * kind, 160));
        p.drawEllipse(QRectF(i * w + 2, 10 + i % 5, 30, h - 30));
    }
    return strip;
}

void BM_AquariumFrameDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double now = 1000.0;
    TAniThreadScope scope([&now] { return now; });
    AniThread->SetFramePeriodMs(50);
    std::vector<quint32> memory(1024 * 320);
    TControlHost host;
    host.SetDirectOutput({QImage(reinterpret_cast<uchar*>(memory.data()), 1024, 320, 1024 * 4,
                                 QImage::Format_ARGB32_Premultiplied),
                          [](int) {}, [](const QRect&, const QPoint&) {}, [](int) {}});
    host.resize(1920, 1080);
    host.show();
    std::vector<QImage> strips;
    for (int kind = 0; kind < 12; ++kind) strips.push_back(SoftFishStrip(kind));
    std::vector<std::unique_ptr<TXTimer>> swims;
    for (int i = 0; i < n; ++i) {
        auto* root = new TXLayout;  // as a fish's pictures are carried
        root->SetBounds(static_cast<float>((i * 397) % 1700),
                        static_cast<float>(60 + (i * 173) % 900), 128, 160);
        host.AddControl(root);
        auto* image = new TXMoveAnimateImage;
        image->SetParent(root);
        image->SetBitmap(strips[std::size_t(i % 12)]);
        image->SetFrameCount(kFrames);
        image->SetBounds(0, 0, 128, 160);
        image->SetFrameIndex(i % kFrames);
        image->SetInterval(50);
        image->SetPlay(true);
        const bool left = i % 2 == 1;
        if (left) image->BeginMoveToLeft();
        auto swim = std::make_unique<TXTimer>();
        swim->SetInterval(50);
        swim->OnTimer = [root, left](TXTimer*) {
            const float x = root->X() + (left ? -2.0f : 2.0f);
            root->SetX(x < 0 ? 1700 : x > 1700 ? 0 : x);
        };
        swim->SetEnabled(true);
        swims.push_back(std::move(swim));
    }
    QCoreApplication::processEvents();
    long allocations = 0;
    for (auto _ : state) {
        now += 0.050;
        const long before = gAllocations.load();
        AniThread->RunFrame(now);  // the steps, then the frame's repaint into the buffer
        allocations += gAllocations.load() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AquariumFrameDirect)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// ---- frame painting -----------------------------------------------------------------------

// Painting one frame of a 20-frame strip of 200 x 100 frames through the host (the area of
// one fish on a screen-sized target), a frame step before each; range(0) is the zoom in
// percent, range(1) 1 for a fish facing left (its frame mirrored at each step).
void BM_PaintFrame(benchmark::State& state) {
    const qreal zoom = state.range(0) / 100.0;
    TControlHost host;
    host.resize(1920, 1080);
    auto* root = new TXControl;
    root->SetBounds(300, 200, kFrameW, kFrameH);
    root->SetScale(static_cast<float>(zoom), static_cast<float>(zoom));
    host.AddControl(root);
    auto* image = new TXMoveAnimateImage;
    image->SetParent(root);
    image->SetBitmap(MakeStrip());
    image->SetFrameCount(kFrames);
    image->SetBounds(0, 0, kFrameW, kFrameH);
    if (state.range(1) == 1) image->BeginMoveToLeft();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::darkBlue);
    const QRect area = image->AbsoluteRect().toAlignedRect();
    QPainter painter(&target);
    int frame = 0;
    for (auto _ : state) {
        image->UpdateFrames();
        host.PaintInto(painter, area);
        benchmark::DoNotOptimize(frame += image->FrameIndex());
    }
}
BENCHMARK(BM_PaintFrame)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({70, 0})
    ->Args({70, 1})
    ->Unit(benchmark::kMicrosecond);

// The bitmap kind: one 200 x 100 frame out of the strip as QImage and as QPixmap.
void BM_DrawFrameImage(benchmark::State& state) {
    const QImage strip = MakeStrip();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    int i = 0;
    for (auto _ : state) {
        painter.drawImage(QRectF(300, 200, kFrameW, kFrameH), strip,
                          QRectF((i++ % kFrames) * kFrameW, 0, kFrameW, kFrameH));
    }
}
BENCHMARK(BM_DrawFrameImage)->Unit(benchmark::kMicrosecond);

// A fish swimming left: the frame drawn from a mirrored copy of the strip (what the strip
// cache keeps) against the frame drawn mirrored from the right-facing strip (no copy).
void BM_DrawFrameFacingLeft(benchmark::State& state) {
    const bool mirroredCopy = state.range(0) == 1;
    const QImage strip = MakeStrip();
    const QImage flipped = FlipFrames(strip, kFrames);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setClipRect(QRect(300, 200, kFrameW, kFrameH));
    int i = 0;
    for (auto _ : state) {
        const QRectF source((i++ % kFrames) * kFrameW, 0, kFrameW, kFrameH);
        if (mirroredCopy) {
            painter.drawImage(QRectF(300, 200, kFrameW, kFrameH), flipped, source);
        } else {
            painter.setTransform(QTransform(-1, 0, 0, 1, 300 + kFrameW, 200));
            painter.drawImage(QRectF(0, 0, kFrameW, kFrameH), strip, source);
            painter.resetTransform();
        }
    }
    state.counters["strip_bytes_held"] = static_cast<double>(
        mirroredCopy ? strip.sizeInBytes() + flipped.sizeInBytes() : strip.sizeInBytes());
}
BENCHMARK(BM_DrawFrameFacingLeft)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawFramePixmap(benchmark::State& state) {
    const QPixmap strip = QPixmap::fromImage(MakeStrip());
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    int i = 0;
    for (auto _ : state) {
        painter.drawPixmap(QRectF(300, 200, kFrameW, kFrameH), strip,
                           QRectF((i++ % kFrames) * kFrameW, 0, kFrameW, kFrameH));
    }
}
BENCHMARK(BM_DrawFramePixmap)->Unit(benchmark::kMicrosecond);

// Repainting the wallpaper behind one moving fish: a 220 x 120 area of a full-screen image
// stretched from a 1600 x 1000 picture; range(0) = 1 draws it without smoothing (HighSpeed).
void BM_WallpaperUnderAFish(benchmark::State& state) {
    TControlHost host;
    host.resize(1920, 1080);
    auto* wall = new TXSimpleImage;
    wall->SetAlign(TAlignLayout::Client);
    wall->SetWrapMode(TImageWrapMode::Stretch);
    wall->SetHighSpeed(state.range(0) != 0);
    QImage picture(1600, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    wall->Bitmap().Assign(picture);
    host.AddControl(wall);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (auto _ : state) host.PaintInto(painter, QRect(500, 300, 220, 120));
}
BENCHMARK(BM_WallpaperUnderAFish)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- turning ------------------------------------------------------------------------------

// Measuring the shapes of a kind's frames (their boxes and bands of drawn pixels), done once
// per strip when its first fish shows: 20 frames of 128 x 196, a body and a tall fin each.
void BM_MeasureFrameShapes(benchmark::State& state) {
    QImage strip(20 * 128, 196, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 20; ++i) {
            p.setBrush(QColor(200, 120 + i, 40));
            p.drawEllipse(QRectF(i * 128 + 8, 70, 110, 60));
            p.drawPolygon(QPolygonF({QPointF(i * 128 + 50, 72), QPointF(i * 128 + 64, 4 + i),
                                     QPointF(i * 128 + 70, 72)}));
        }
    }
    StripCache::SetEnabled(false);  // measured each time
    for (auto _ : state) benchmark::DoNotOptimize(StripCache::FrameShapes(strip, 20, false));
    StripCache::SetEnabled(true);
}
BENCHMARK(BM_MeasureFrameShapes)->Unit(benchmark::kMicrosecond);

// One turn to the left: FlipBitmap of the whole 4000 x 100 strip, mirrored anew
// (range(0) = 0) or found in the strip cache (range(0) = 1).
void BM_FlipBitmap(benchmark::State& state) {
    StripCache::SetEnabled(state.range(0) != 0);
    TXMoveAnimateImage image;
    const QImage strip = MakeStrip();
    image.SetBitmap(strip);
    image.SetFrameCount(kFrames);
    for (auto _ : state) {
        image.FlipBitmap(image.Bitmap());
        state.PauseTiming();
        image.Bitmap().Assign(strip);  // facing right again, as after a reload
        state.ResumeTiming();
    }
    StripCache::SetEnabled(true);
}
BENCHMARK(BM_FlipBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One turn to the right: the strip read again from its PNG file, decoded (range(0) = 0) or
// from the strip cache (range(0) = 1).
void BM_BeginMoveToRight(benchmark::State& state) {
    StripCache::SetEnabled(state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("strip.png");
    MakeStrip().save(path, "PNG");
    TXMoveAnimateImage image;
    image.SetSrc(path);
    image.SetFrameCount(kFrames);
    for (auto _ : state) image.BeginMoveToRight();
    StripCache::SetEnabled(true);
}
BENCHMARK(BM_BeginMoveToRight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- the primitive: N zoomed sprites on a screen ------------------------------------------

constexpr qreal kSpriteZoom = 0.8;

QPointF SpritePlace(int i) {
    return QPointF((i * 157) % 1700, (i * 89) % 950);
}

// Full-screen repaint of N zoomed fish through the control tree.
void BM_SpritesControlTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QImage strip = MakeStrip();
    TControlHost host;
    host.resize(1920, 1080);
    std::vector<TXAnimateImage*> images;
    for (int i = 0; i < n; ++i) {
        auto* root = new TXControl;
        const QPointF at = SpritePlace(i);
        root->SetBounds(static_cast<float>(at.x()), static_cast<float>(at.y()), kFrameW, kFrameH);
        root->SetScale(kSpriteZoom, kSpriteZoom);
        host.AddControl(root);
        auto* image = new TXAnimateImage;
        image->SetParent(root);
        image->SetBitmap(strip);
        image->SetFrameCount(kFrames);
        image->SetBounds(0, 0, kFrameW, kFrameH);
        image->SetFrameIndex(i % kFrames);
        images.push_back(image);
    }
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (auto _ : state) host.PaintInto(painter, target.rect());
}
BENCHMARK(BM_SpritesControlTree)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same picture drawn with plain QPainter calls: the floor the tree is measured against.
void BM_SpritesPlainPainter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QImage strip = MakeStrip();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const QPointF at = SpritePlace(i);
            painter.setTransform(QTransform(kSpriteZoom, 0, 0, kSpriteZoom, at.x(), at.y()));
            painter.drawImage(QRectF(0, 0, kFrameW, kFrameH), strip,
                              QRectF((i % kFrames) * kFrameW, 0, kFrameW, kFrameH));
        }
    }
}
BENCHMARK(BM_SpritesPlainPainter)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same picture as a scene of pixmap items (the alternative primitive).
void BM_SpritesGraphicsScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QImage strip = MakeStrip();
    QGraphicsScene scene(0, 0, 1920, 1080);
    for (int i = 0; i < n; ++i) {
        auto* item = scene.addPixmap(
            QPixmap::fromImage(strip.copy((i % kFrames) * kFrameW, 0, kFrameW, kFrameH)));
        item->setPos(SpritePlace(i));
        item->setScale(kSpriteZoom);
        item->setTransformationMode(Qt::FastTransformation);
    }
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (auto _ : state) scene.render(&painter, QRectF(target.rect()), scene.sceneRect());
}
BENCHMARK(BM_SpritesGraphicsScene)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
