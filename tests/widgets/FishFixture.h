// Shared pieces of the fish and theme tests: a data folder in a temporary directory, fish
// folders with generated picture strips, a clock driven by hand, a scripted random source
// and fixed screen metrics, and the aquarium on a host window.
#pragma once

#include <gtest/gtest.h>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <memory>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XTimer.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "widgets/ScreenMetrics.h"
#include "widgets/ZubitSwim.h"

// Draws from a script in call order; once the script is used up every draw gives n - 1,
// which changes nothing in a swim step and makes RandomBool true (heading left).
class ScriptedRandom {
public:
    ScriptedRandom() {
        SetRandomSource([this](int n) {
            ++draws;
            if (script.empty()) return n - 1;
            const int v = script.front();
            script.pop_front();
            return std::clamp(v, 0, n - 1);
        });
    }
    ~ScriptedRandom() { SetRandomSource({}); }
    std::deque<int> script;
    int draws = 0;
};

// Screen metrics the swim step reads, fixed for a test.
class FixedScreen {
public:
    explicit FixedScreen(int width = 1920, int workAreaHeight = 1040)
        : metrics{width, workAreaHeight, workAreaHeight + 40} {
        SetScreenMetricsSource([this] { return metrics; });
    }
    ~FixedScreen() { SetScreenMetricsSource({}); }
    TScreenMetrics metrics;
};

// The global clock for one test, stepping only when the test says so.
class HandClock {
public:
    HandClock() : FScope([this] { return now; }) {}
    void StepAt(double t) {
        now = t;
        AniThread->Step();
    }
    double now = 1000.0;

private:
    TAniThreadScope FScope;
};

// A strip of `frames` frames of w × h pixels; the left column of every frame is black so
// that mirroring shows.
inline QImage MakeFishStrip(int frames, int w, int h, QColor body = QColor(250, 140, 30)) {
    QImage strip(frames * w, h, QImage::Format_ARGB32);
    strip.fill(body);
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < h; ++y) strip.setPixelColor(i * w, y, Qt::black);
    return strip;
}

inline void WriteText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Makes a fish folder `dir` with a strip of frames × w × h written as `src` and, unless
// `skin` is null, a "skin.ini" with that text.
inline void MakeFishFolder(const QString& dir, int frames, int w, int h, const char* skin = "",
                           const QString& src = QStringLiteral("right.png")) {
    QDir().mkpath(dir);
    if (!src.isEmpty()) {
        QDir().mkpath(QFileInfo(dir + u'/' + src).absolutePath());
        ASSERT_TRUE(MakeFishStrip(frames, w, h).save(dir + u'/' + src, "PNG"));
    }
    if (skin) WriteText(dir + QStringLiteral("/skin.ini"), QByteArray(skin));
}

// A data folder of its own with the aquarium on a host window, exact random draws, screen
// metrics and clock.
class AquariumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        DataRoot = tmp.path() + u'/';
        WidgetsDir = DataRoot + QStringLiteral("Widgets/");
        ThemesDir = DataRoot + QStringLiteral("Themes/");
        ThemeName = QStringLiteral("Default");
        CurThemeDir = ThemesDir + ThemeName + u'/';
        CurThemeFile.clear();
        CurThemeInfo = TFWKThemeInfo();
        QDir().mkpath(WidgetsDir);
        QDir().mkpath(CurThemeDir);
        CloseSettings();
        SettingsFile = DataRoot + QStringLiteral("settings.ini");
        LangFile.clear();
        FreeLanguageTable();
        StripCache::Clear();
        host = std::make_unique<TControlHost>();
        host->resize(1920, 1080);
        aquarium = std::make_unique<TAquarium>(host.get());
    }

    void TearDown() override {
        aquarium.reset();
        host.reset();
        CloseSettings();
        SettingsFile.clear();
        CurThemeFile.clear();
        CurThemeDir.clear();
        WidgetsDir.clear();
        ThemesDir.clear();
        DataRoot.clear();
        StripCache::Clear();
    }

    // An installed fish folder; without a skin text, one that names the frame count.
    void Install(const QString& folder, int frames = 4, int w = 40, int h = 20,
                 const char* skin = nullptr) {
        const QByteArray counted = "[skin]\nFrameCount=" + QByteArray::number(frames) + "\n";
        MakeFishFolder(WidgetsDir + folder, frames, w, h, skin ? skin : counted.constData());
    }

    TWidgetInfo Info(const QString& folder, int x = -1, int y = -1, float zoom = 1.0f) {
        TWidgetInfo wi;
        wi.name = folder;
        wi.folder = folder;
        wi.x = x;
        wi.y = y;
        wi.zoom = zoom;
        return wi;
    }

    static TZubitSwim* Swim(TZubitBase* fish) { return static_cast<TZubitSwim*>(fish); }
    static TXMoveAnimateImage* Picture(TZubitBase* fish) {
        return Swim(fish)->MoveAnimateImageList.at(0).data();
    }

    QTemporaryDir tmp;
    HandClock clock;
    ScriptedRandom random;
    FixedScreen screen;
    std::unique_ptr<TControlHost> host;
    std::unique_ptr<TAquarium> aquarium;
};
