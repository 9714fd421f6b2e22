// Costs of swimming fish: one swim step and one frame step for 100 fish, the whole clock
// step that runs both, and making 50 fish of one kind.
//   fish_bench [--benchmark_filter=...]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. Allocations are
// counted at operator new and at malloc (Qt's containers and strings allocate through
// malloc), so "allocs" covers both.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XAnimateImage.h"
#include "controls/XTimer.h"
#include "support/Paths.h"
#include "widgets/ScreenMetrics.h"
#include "widgets/ZubitSwim.h"

// ---- allocation counting ------------------------------------------------------------------

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
inline void Count() {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
}

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;  // counted there
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Counts allocations for the lifetime of a scope.
class Counting {
public:
    Counting() { gCounting = true; }
    ~Counting() { gCounting = false; }
};

constexpr int kFrames = 20;
constexpr int kFrameW = 120;
constexpr int kFrameH = 80;

QTemporaryDir* gData = nullptr;

QImage MakeStrip(int kind) {
    QImage strip(kFrames * kFrameW, kFrameH, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kFrames; ++i)
        p.fillRect(i * kFrameW + 10, 10 + i, kFrameW - 30, kFrameH - 30,
                   QColor(40 * kind, 120 + 5 * i, 200));
    return strip;
}

void PrepareData() {
    gData = new QTemporaryDir();
    DataRoot = gData->path() + u'/';
    WidgetsDir = DataRoot + QStringLiteral("Widgets/");
    ThemesDir = DataRoot + QStringLiteral("Themes/");
    CurThemeDir = ThemesDir + QStringLiteral("Bench/");
    QDir().mkpath(CurThemeDir);
    for (int kind = 0; kind < 5; ++kind) {
        const QString dir = WidgetsDir + QStringLiteral("Kind%1/").arg(kind);
        QDir().mkpath(dir);
        MakeStrip(kind).save(dir + QStringLiteral("right.png"), "PNG");
        QFile skin(dir + QStringLiteral("skin.ini"));
        skin.open(QIODevice::WriteOnly);
        skin.write("[skin]\nFrameCount=20\nInterval=50\n");
    }
    SetScreenMetricsSource([] { return TScreenMetrics{1920, 1040}; });
}

TWidgetInfo FishInfo(int i, int kinds) {
    TWidgetInfo wi;
    wi.folder = QStringLiteral("Kind%1").arg(i % kinds);
    wi.name = wi.folder;
    wi.x = 100 + (i * 37) % 1600;
    wi.y = 40 + (i * 53) % 900;
    return wi;
}

// The aquarium with 100 swimming fish on a host window (shown when `visible`).
struct School {
    explicit School(bool visible, int count = 100) {
        host.resize(1920, 1080);
        if (visible) host.show();
        aquarium = std::make_unique<TAquarium>(&host);
        for (int i = 0; i < count; ++i) aquarium->loadWidget(FishInfo(i, 5));
        QCoreApplication::processEvents();
    }
    ~School() { aquarium.reset(); }
    // Puts fish about to leave the screen back into the middle, so that the measured
    // steps are ordinary ones (a turn mirrors or reloads the strip).
    bool KeepAwayFromEdges() {
        bool moved = false;
        for (TZubitBase* fish : RunningWidgets) {
            if (fish->Left() > 200 && fish->Left() < 1700) continue;
            fish->SetLeft(900);
            moved = true;
        }
        return moved;
    }
    TControlHost host;
    std::unique_ptr<TAquarium> aquarium;
};

// One swim step of 100 fish; range(0): 0 host hidden, 1 host shown (the events the steps
// post are handled outside the count, as the event loop would between clock steps).
void BM_SwimStep100Fish(benchmark::State& state) {
    TAniThreadScope clock;
    School school(state.range(0) != 0);
    std::vector<TZubitSwim*> swimmers;
    for (TZubitBase* fish : RunningWidgets) swimmers.push_back(static_cast<TZubitSwim*>(fish));
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        if (steps % 20 == 0) {  // at most 100 pixels in 20 steps: no fish reaches an edge
            state.PauseTiming();
            school.KeepAwayFromEdges();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        const long before = gAllocations;
        {
            Counting counting;
            for (TZubitSwim* fish : swimmers) fish->tmSwimTimer(&fish->tmSwim);
        }
        allocations += gAllocations - before;
        ++steps;
    }
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(steps) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / std::max(1L, steps);
}
BENCHMARK(BM_SwimStep100Fish)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Turning steps only: every fish turns in each measured step (mirror or reload).
void BM_SwimTurn100Fish(benchmark::State& state) {
    TAniThreadScope clock;
    School school(false);
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (TZubitBase* fish : RunningWidgets) {
            auto* swimmer = static_cast<TZubitSwim*>(fish);
            swimmer->SetLeft(swimmer->swim.Direction == TSwimHeading::Right ? 1922 : -200);
        }
        state.ResumeTiming();
        const long before = gAllocations;
        {
            Counting counting;
            for (TZubitBase* fish : RunningWidgets) {
                auto* swimmer = static_cast<TZubitSwim*>(fish);
                swimmer->tmSwimTimer(&swimmer->tmSwim);
            }
        }
        allocations += gAllocations - before;
        ++steps;
    }
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(steps) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_turn"] =
        static_cast<double>(allocations) / std::max(1L, steps) / 100;
}
BENCHMARK(BM_SwimTurn100Fish)->Unit(benchmark::kMicrosecond);

// One frame step of 100 fish pictures; range(0) as above.
void BM_FrameStep100Fish(benchmark::State& state) {
    TAniThreadScope clock;
    School school(state.range(0) != 0);
    std::vector<TXMoveAnimateImage*> pictures;
    for (TZubitBase* fish : RunningWidgets)
        pictures.push_back(static_cast<TZubitSwim*>(fish)->MoveAnimateImageList[0].data());
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        if (steps % 200 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        const long before = gAllocations;
        {
            Counting counting;
            for (TXMoveAnimateImage* picture : pictures) picture->UpdateFrames();
        }
        allocations += gAllocations - before;
        ++steps;
    }
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(steps) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / std::max(1L, steps);
}
BENCHMARK(BM_FrameStep100Fish)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One clock step that fires all 200 timers of 100 fish (swim and frame), host hidden.
void BM_ClockStep100Fish(benchmark::State& state) {
    double now = 1000.0;
    TAniThreadScope clock([&] { return now; });
    School school(false);
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        if (steps % 20 == 0) {  // at most 100 pixels in 20 steps: no fish reaches an edge
            state.PauseTiming();
            school.KeepAwayFromEdges();
            state.ResumeTiming();
        }
        now += 0.0625;  // past every timer's interval
        const long before = gAllocations;
        {
            Counting counting;
            AniThread->Step();
        }
        allocations += gAllocations - before;
        ++steps;
    }
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(steps) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / std::max(1L, steps);
}
BENCHMARK(BM_ClockStep100Fish)->Unit(benchmark::kMicrosecond);

// Making 50 fish of one kind from the same folder; range(0): 1 strip cache on, 0 off.
// "strips" counts the distinct pixel buffers the 50 pictures show.
void BM_Create50FishOfOneKind(benchmark::State& state) {
    TAniThreadScope clock;
    StripCache::Clear();
    StripCache::SetEnabled(state.range(0) != 0);
    TControlHost host;
    host.resize(1920, 1080);
    TAquarium aquarium(&host);
    std::set<const uchar*> strips;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) aquarium.loadWidget(FishInfo(i * 5, 5));
        state.PauseTiming();
        strips.clear();
        for (TZubitBase* fish : RunningWidgets)
            strips.insert(static_cast<TZubitSwim*>(fish)
                              ->MoveAnimateImageList[0]
                              ->Bitmap()
                              .Image()
                              .constBits());
        aquarium.closeTheme();
        state.ResumeTiming();
    }
    StripCache::SetEnabled(true);
    StripCache::Clear();
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["strips"] = static_cast<double>(strips.size());
}
BENCHMARK(BM_Create50FishOfOneKind)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetScreenMetricsSource({});
    delete gData;
    return 0;
}
