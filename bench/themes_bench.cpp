// Costs of themes and catalogues: loading a theme of 50 fish of 5 kinds, saving 50 fish,
// and scanning 200 themes and 500 fish folders.
//   themes_bench [--benchmark_filter=...]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <set>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XTimer.h"
#include "support/IniDocument.h"
#include "support/Settings.h"
#include "themes/Catalogues.h"
#include "themes/ThemeDocument.h"
#include "widgets/ZubitSwim.h"

namespace {

// Must equal the FrameCount=20 that PrepareData writes to each skin.ini; the strip is then 20 *
// 120 = 2400 pixels wide.
constexpr int kFrames = 20;
constexpr int kFrameW = 120;
constexpr int kFrameH = 80;

QTemporaryDir* gData = nullptr;
QString gScanRoot;  // holds 500 fish folders and 200 themes for the catalogue scans

// Creates the parent folders first. The path must contain a '/', since the part before the last
// one is taken as the folder.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Draws the frames side by side, the rectangle one pixel lower in each: in frame 19 it spans rows
// 29 to 78, still inside the 80-pixel height.
QImage MakeStrip(int kind) {
    QImage strip(kFrames * kFrameW, kFrameH, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the gaps around the rectangles must be cleared.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kFrames; ++i)
        p.fillRect(i * kFrameW + 10, 10 + i, kFrameW - 30, kFrameH - 30,
                   QColor(40 * kind, 120 + 5 * i, 200));
    return strip;
}

// The same list on every call: ten fish of each kind, with zooms from 0.5 to 1.4, above the 0.1 at
// which loadWidget falls back to 1.0. Fish 49 is Kind4 at x = 1813 % 1600 = 213, y = 2597 % 900 =
// 797.
std::vector<TWidgetInfo> FiftyFish() {
    std::vector<TWidgetInfo> fish;
    for (int i = 0; i < 50; ++i) {
        TWidgetInfo wi;
        wi.folder = QStringLiteral("Kind%1").arg(i % 5);
        wi.name = QStringLiteral("Fish %1").arg(i);
        wi.x = (i * 37) % 1600;
        wi.y = (i * 53) % 900;
        wi.zoom = 0.5f + 0.1f * static_cast<float>(i % 10);
        fish.push_back(wi);
    }
    return fish;
}

void PrepareData() {
    gData = new QTemporaryDir();
    // The folder globals are joined to names by plain concatenation, so each must end with a
    // separator.
    DataRoot = gData->path() + u'/';
    WidgetsDir = DataRoot + QStringLiteral("Widgets/");
    ThemesDir = DataRoot + QStringLiteral("Themes/");
    // loadTheme stores the theme name and calls SaveSettings, so the settings path has to be in
    // the temporary folder too.
    SettingsFile = DataRoot + QStringLiteral("settings.ini");
    for (int kind = 0; kind < 5; ++kind) {
        const QString dir = WidgetsDir + QStringLiteral("Kind%1/").arg(kind);
        QDir().mkpath(dir);
        MakeStrip(kind).save(dir + QStringLiteral("right.png"), "PNG");
        WriteFile(dir + QStringLiteral("skin.ini"), "[skin]\nFrameCount=20\nInterval=50\n");
    }
    TFWKThemeInfo info;
    info.name = QStringLiteral("Fifty");
    WriteFile(ThemesDir + QStringLiteral("Fifty/theme.fwkt"),
              ThemeDocumentBytes(info, FiftyFish()));

    // A separate tree keeps the catalogue counts exact: the five Kind folders and the Fifty theme
    // would otherwise make 505 fish and 201 themes.
    gScanRoot = DataRoot + QStringLiteral("Scan/");
    for (int i = 0; i < 500; ++i)
        WriteFile(gScanRoot + QStringLiteral("Widgets/Fish%1/skin.ini").arg(i),
                  QStringLiteral("[skin]\nname=Fish number %1\nFrameCount=20\n").arg(i).toUtf8());
    for (int i = 0; i < 200; ++i) {
        TFWKThemeInfo theme;
        theme.name = QStringLiteral("Theme %1").arg(i);
        theme.author = QStringLiteral("Bench");
        std::vector<TWidgetInfo> fish = FiftyFish();
        // Sizes cycle through 0 to 19, ten themes of each, so the scan also meets themes without
        // fish.
        fish.resize(static_cast<std::size_t>(i % 20));
        WriteFile(gScanRoot + QStringLiteral("Themes/Theme%1/theme.fwkt").arg(i),
                  ThemeDocumentBytes(theme, fish));
    }
}

// QImage copies share pixels until one is modified and constBits() does not detach, so equal
// addresses mean a shared strip: 5 when each kind shares one, 50 when each fish has its own. The
// cast relies on loadWidget, which appends only TZubitSwim fish holding one picture.
std::size_t DistinctStrips() {
    std::set<const uchar*> strips;
    for (TZubitBase* fish : RunningWidgets)
        strips.insert(
            static_cast<TZubitSwim*>(fish)->MoveAnimateImageList[0]->Bitmap().Image().constBits());
    return strips.size();
}

// loadTheme of 50 fish of 5 kinds (the previous load's fish are closed by each load);
// range(0): 1 strip cache on, 0 off. "strips": distinct pixel buffers among the 50 fish.
void BM_LoadTheme50Fish(benchmark::State& state) {
    // Locals are destroyed in reverse order: the aquarium frees its fish first, then the host and
    // the clock go.
    TAniThreadScope clock;
    StripCache::Clear();
    StripCache::SetEnabled(state.range(0) != 0);
    TControlHost host;
    host.resize(1920, 1080);
    TAquarium aquarium(&host);
    for (auto _ : state) {
        aquarium.loadTheme(QStringLiteral("Fifty"), false);
        // loadWidget returns null for a fish it cannot find and loadTheme carries on, so only the
        // count reveals an incomplete load.
        if (RunningWidgets.size() != 50) state.SkipWithError("not all fish loaded");
    }
    // Reads the running fish, so it must come before closeTheme.
    state.counters["strips"] = static_cast<double>(DistinctStrips());
    // Rate plus invert gives seconds per fish: 10 loads in 2 s are 500 fish, 250 per second, shown
    // as 0.004 s.
    state.counters["time_per_fish"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    aquarium.closeTheme();
    // The switch is process-wide; the benchmarks that follow expect the cache on.
    StripCache::SetEnabled(true);
    StripCache::Clear();
}
BENCHMARK(BM_LoadTheme50Fish)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// SaveTheme with 50 fish: building the document and writing it atomically (fsync included).
void BM_SaveTheme50Fish(benchmark::State& state) {
    TAniThreadScope clock;
    TControlHost host;
    host.resize(1920, 1080);
    TAquarium aquarium(&host);
    // Sets CurThemeFile, without which SaveTheme returns at once.
    aquarium.loadTheme(QStringLiteral("Fifty"), false);
    if (RunningWidgets.size() != 50) state.SkipWithError("not all fish loaded");
    // Each save also looks up the folder of all 50 fish before writing, and that is part of the
    // time.
    for (auto _ : state) aquarium.SaveTheme();
    aquarium.closeTheme();
}
BENCHMARK(BM_SaveTheme50Fish)->Unit(benchmark::kMicrosecond);

// The document alone, without the disk.
void BM_ThemeDocumentBytes50Fish(benchmark::State& state) {
    const std::vector<TWidgetInfo> fish = FiftyFish();
    TFWKThemeInfo info;
    for (auto _ : state) benchmark::DoNotOptimize(ThemeDocumentBytes(info, fish));
}
BENCHMARK(BM_ThemeDocumentBytes50Fish)->Unit(benchmark::kMicrosecond);

void BM_LoadThemeList200Themes(benchmark::State& state) {
    const QString saved = ThemesDir;
    ThemesDir = gScanRoot + QStringLiteral("Themes/");
    for (auto _ : state) LoadThemeList();
    if (ThemeCatalogueSnapshot().size() != 200) state.SkipWithError("not all themes listed");
    // Later theme loads build their paths from this global, so it must be put back.
    ThemesDir = saved;
}
BENCHMARK(BM_LoadThemeList200Themes)->Unit(benchmark::kMillisecond);

void BM_LoadWidgetList500Fish(benchmark::State& state) {
    const QString saved = WidgetsDir;
    WidgetsDir = gScanRoot + QStringLiteral("Widgets/");
    for (auto _ : state) LoadWidgetList();
    if (WidgetCatalogueSnapshot().size() != 500) state.SkipWithError("not all fish listed");
    WidgetsDir = saved;
}
BENCHMARK(BM_LoadWidgetList500Fish)->Unit(benchmark::kMillisecond);

// Documents from anyone at the size limit: a theme document of 1 MiB that is one object of
// many keys, and a settings file of 1 MiB in 40 000 sections; both are read at every start.
void BM_ReadThemeDocumentOf1MiBKeys(benchmark::State& state) {
    QTemporaryDir tmp;
    std::string text = "{\"info\":{";
    // Stops just past 1,000,000 bytes, which leaves the whole text below 1 MiB (1,048,576); that
    // takes about 92,000 keys.
    for (int i = 0; text.size() < 1000 * 1000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    text += "},\"wdgs\":[]}";
    QFile file(tmp.filePath("theme.fwkt"));
    if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write");
    file.write(text.data(), qint64(text.size()));
    // Flushes the buffered bytes before the file is read back by name.
    file.close();
    for (auto _ : state)
        if (!ReadJsonDocument(file.fileName())) state.SkipWithError("not read");
}
BENCHMARK(BM_ReadThemeDocumentOf1MiBKeys)->Unit(benchmark::kMillisecond);

void BM_ReadIniOf40000Sections(benchmark::State& state) {
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    for (auto _ : state) {
        // A fresh document for each pass, so that no parse meets sections from the one before.
        TIniDocument ini;
        ini.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(ini.SectionExists(QStringLiteral("s39999")));
    }
}
BENCHMARK(BM_ReadIniOf40000Sections)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The settings file lies in the temporary folder, so the settings are closed before deleting
    // gData removes that folder.
    CloseSettings();
    delete gData;
    return 0;
}
