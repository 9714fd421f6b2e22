// Packing and installing a theme with 10 fish (about 20 MiB of pictures that do not
// compress, like PNG and JPEG data), against Info-ZIP's zip and unzip on the same files in
// the same run. Prints MiB/s per benchmark and, at the end, the time ratios.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "app/AppConfig.h"
#include "support/Paths.h"
#include "themes/Packages.h"

namespace {

// Four timed operations share one fixture, built on first use, that sets the global data folders,
// writes the theme and its fish and packs them once. The pack and zip runs read the source
// folders, while the install and unzip runs both read that one package, so each pair does the same
// job on the same data. Each run also sums its own clock time around the operation and leaves the
// mean in a shared map, which main reads once the benchmarks are done.
constexpr int kFishCount = 10;

// A xorshift generator: the same seed gives the same bytes in every run. A state of 0 would stay 0
// forever, so the + 1 keeps seed 0 from producing a block of zeros.
QByteArray NoiseBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Relative arguments resolve against `folder`. False covers a program that can't start, one still
// running after 120 s, a crash and a non-zero exit code.
bool Run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The installed theme and its fish, made once for the whole run.
struct TBenchData {
    QTemporaryDir tmp;
    QString source;  // DataRoot of the installed theme
    QString package;
    qint64 bytes = 0;
    QStringList zipArgs;  // the same folders, relative to the source data folder

    TBenchData() {
        // The folder strings end in a slash because names are appended to them directly.
        source = tmp.filePath("source") + "/";
        DataRoot = source;
        WidgetsDir = source + "Widgets/";
        ThemesDir = source + "Themes/";
        PackagedDir = tmp.filePath("packaged") + "/";
        TempDir = tmp.filePath("temp") + "/";
        QDir().mkpath(TempDir);
        QByteArray document = R"({"info": {"name": "Reef"}, "wdgs": [)";
        // Index 2 is a placeholder for the output archive, filled in by BM_ZipCommand; the folders
        // to pack start at index 3.
        zipArgs = QStringList{"-r", "-q", "", "Themes/Reef"};
        for (int i = 0; i < kFishCount; ++i) {
            const QString fish = QStringLiteral("Fish%1").arg(i);
            const QString dir = WidgetsDir + fish + "/";
            WriteBytes(dir + "skin.ini", "[skin]\nname=" + fish.toUtf8() + "\nframes=12\n");
            // Seeds differ for every file: 1, 3, ... 19 here, 2, 4, ... 20 for left.png and 100 to
            // 109 for Default.png, so no picture repeats another.
            WriteBytes(dir + "right.png", NoiseBytes(1400 * 1024, 2 * i + 1));
            WriteBytes(dir + "left.png", NoiseBytes(500 * 1024, 2 * i + 2));
            WriteBytes(dir + "Default.png", NoiseBytes(12 * 1024, 100 + i));
            document += (i ? ", " : "") + QByteArray(R"({"folder": ")") + fish.toUtf8() + "\"}";
            zipArgs << "Widgets/" + fish;
        }
        document += "]}";
        WriteBytes(ThemesDir + "Reef/theme.fwkt", document);
        WriteBytes(ThemesDir + "Reef/wall.jpg", NoiseBytes(1024 * 1024, 999));
        WriteBytes(ThemesDir + "Reef/preview.jpg", NoiseBytes(60 * 1024, 998));
        SetPackageRevealer([](const QString&) {});
        PackTheme("Reef", package);
        // Sums the unpacked sizes, skipping the three leading zip arguments. The pictures give 10
        // x 1912 KiB + 1084 KiB = 20204 KiB, about 19.7 MiB.
        for (const QString& arg : zipArgs.mid(3))
            for (QDirIterator it(source + arg, QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();)
                bytes += QFileInfo(it.next()).size();
    }
};

// main makes the first call while printing the theme's size, so the fixture is built before any
// benchmark runs and its cost enters no measurement.
TBenchData& Data() {
    static TBenchData data;
    return data;
}

// Mean seconds per iteration of each benchmark, for the ratios printed at the end.
std::map<std::string, double>& MeanSeconds() {
    static std::map<std::string, double> means;
    return means;
}

using Clock = std::chrono::steady_clock;

// Call it after the loop, when iterations() is final: 4 s over 8 iterations stores 0.5. A repeated
// run under the same name replaces the earlier mean.
void Record(benchmark::State& state, const char* name, double seconds) {
    MeanSeconds()[name] = seconds / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * Data().bytes);
}

void BM_PackTheme(benchmark::State& state) {
    TBenchData& data = Data();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        QString path;
        PackTheme("Reef", path);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        // The check and the removal stay outside both the library's timing and `seconds`, which
        // was already added up.
        state.PauseTiming();
        if (!QFileInfo::exists(path)) state.SkipWithError("no package written");
        QFile::remove(path);
        state.ResumeTiming();
    }
    (void)data;
    Record(state, "pack", seconds);
}

void BM_ZipCommand(benchmark::State& state) {
    TBenchData& data = Data();
    const QString out = data.tmp.filePath("zipcmd.zip");
    QStringList args = data.zipArgs;
    args[2] = out;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!Run("zip", args, data.source)) state.SkipWithError("zip failed");
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        // zip updates an archive that already exists, so the old one must go for the next
        // iteration to create it from nothing.
        QFile::remove(out);
        state.ResumeTiming();
    }
    Record(state, "zip", seconds);
}

void BM_InstallTheme(benchmark::State& state) {
    TBenchData& data = Data();
    const QString root = data.tmp.filePath("installed") + "/";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        QString result;
        ExtractPackage(root, data.package, TPackageKind::Theme, result, "Replace Theme?");
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        if (result != root + "Themes/Reef/theme.fwkt") state.SkipWithError("not installed");
        // Leaves no installed theme behind, so the next iteration doesn't meet an existing one.
        QDir(root).removeRecursively();
        state.ResumeTiming();
    }
    Record(state, "install", seconds);
}

void BM_UnzipCommand(benchmark::State& state) {
    TBenchData& data = Data();
    const QString root = data.tmp.filePath("unzipped");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // -o overwrites without asking; a prompt would hold up the run.
        if (!Run("unzip", {"-q", "-o", data.package, "-d", root}, data.tmp.path()))
            state.SkipWithError("unzip failed");
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        QDir(root).removeRecursively();
        state.ResumeTiming();
    }
    Record(state, "unzip", seconds);
}

// Real time is needed because zip and unzip work in child processes, whose CPU time isn't counted
// for this one.
BENCHMARK(BM_PackTheme)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_ZipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_InstallTheme)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("theme with %d fish: %.1f MiB in %s\n", kFishCount,
                double(Data().bytes) / (1024.0 * 1024.0), qPrintable(Data().package));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& m = MeanSeconds();
    // Tool time over our time, so above 1 means ours is faster: 0.5 s against 0.2 s prints 2.50x.
    // A pair with a benchmark filtered out prints nothing.
    const auto ratio = [&](const char* ours, const char* tool) {
        if (m.count(ours) && m.count(tool) && m.at(ours) > 0)
            std::printf("%s: %.2fx the speed of %s\n", ours, m.at(tool) / m.at(ours), tool);
    };
    ratio("pack", "zip");
    ratio("install", "unzip");
    return 0;
}
