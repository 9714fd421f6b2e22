// Shared pieces of the dialog tests: a private data folder with fixture fish and themes, a
// record of what the dialogs asked the rest of the program to do, and screenshot helpers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/AppConfig.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/Dialogs.h"
#include "dialogs/FrmHudBase.h"
#include "dialogs/HudFades.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "themes/Catalogues.h"
#include "themes/Packages.h"
#include "themes/ThemeDocument.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace dialogs_test {

inline void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A picture of one colour with a darker band, so that scaled copies are easy to tell apart.
inline QImage Picture(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(0, h / 3, w, h / 3), color.darker(160));
    return image;
}

// A left double click as the window system delivers it: press, release, double click,
// release (QTest's own double click does not reach item views offscreen).
inline void DoubleClick(QWidget* widget, QPoint at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Frees every dialog still open and lets the deferred deletions run.
inline void CloseAllDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmHudBase*>(w)) delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every test starts from an empty data folder of its own, English texts, default settings
// and the program's real hooks; tests replace what they watch.
class TDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FTemp.isValid());
        // The colour fades run on a clock of the test's own, moved on by hand.
        FRealClock = THudFades::Clock;
        THudFades::Clock = [this] { return FadeClock; };
        DataRoot = FTemp.path() + QStringLiteral("/Data/");
        ThemesDir = DataRoot + QStringLiteral("Themes/");
        WidgetsDir = DataRoot + QStringLiteral("Widgets/");
        PackagedDir = DataRoot + QStringLiteral("Packaged/");
        DataDir = DataRoot + QStringLiteral("Data/");
        CacheDir = DataRoot + QStringLiteral("Cache/");
        QDir().mkpath(ThemesDir);
        QDir().mkpath(WidgetsDir);
        SettingsFile = DataRoot + QStringLiteral("settings.ini");
        CloseSettings();
        LangFile.clear();
        FreeLanguageTable();
        ThemeName = QStringLiteral("Default");
        CurThemeDir = ThemesDir + ThemeName + QLatin1Char('/');
        AutoRun = true;
        IsDblClickShowHide = true;
        IsHighPerformanceMode = false;
        IsDisplayDesktopIcons = true;
        IsSlowerOnBattery = true;
        ClearCatalogues();
        ResetDialogHooks();
        SetPackageRevealer([](const QString&) {});
        DialogHooks().OpenUrl = [this](const QString& url) { OpenedUrls << url; };
        DialogHooks().HomePageUrl = [] { return QStringLiteral("https://finnwick.test/"); };
        DialogHooks().UserGuideUrl = [] { return QStringLiteral("file:///finnwick/guide.html"); };
        DialogHooks().DownloadPageUrl = [] { return QStringLiteral("https://finnwick.test/more"); };
        DialogHooks().SetAutoRun = [this](bool on) { AutoRunCalls << on; };
        DialogHooks().Reload = [this] { ++ReloadCalls; };
        DialogHooks().Confirm = [this](QWidget*, const QString& question, bool yesIsDefault) {
            Questions << question;
            QuestionDefaults << yesIsDefault;
            return Answer;
        };
    }

    void TearDown() override {
        CloseAllDialogs();
        THudFades::Clock = FRealClock;
        ResetDialogHooks();
        SetPackageRevealer({});
        CloseSettings();
        SettingsFile.clear();
        ClearCatalogues();
        LangFile.clear();
        FreeLanguageTable();
    }

    // An installed fish: skin.ini (display name, two frames), the strip, and Default.png.
    void InstallFish(const QString& folder, const QString& name, bool withIcon = true,
                     QColor color = QColor(0xE0, 0x80, 0x30)) {
        const QString dir = WidgetsDir + folder + QLatin1Char('/');
        WriteText(dir + "skin.ini", "[skin]\nname=" + name.toUtf8() + "\nFrameCount=2\n");
        ASSERT_TRUE(Picture(80, 30, color).save(dir + "right.png"));
        if (withIcon) {
            ASSERT_TRUE(Picture(60, 40, color).save(dir + "Default.png"));
        }
    }

    // An installed theme: theme.fwkt naming `fish`, and optionally a wallpaper or preview.
    void InstallTheme(const QString& folder, const QString& name, const QStringList& fish = {},
                      const char* picture = "wall.jpg", QColor color = QColor(0x30, 0x70, 0xB0)) {
        const QString dir = ThemesDir + folder + QLatin1Char('/');
        TFWKThemeInfo info;
        info.name = name;
        info.folder = folder;
        std::vector<TWidgetInfo> wdgs;
        for (const QString& f : fish) {
            TWidgetInfo wi;
            wi.name = f;
            wi.folder = f;
            wi.x = 10 * int(wdgs.size());
            wi.y = 20;
            wdgs.push_back(wi);
        }
        QDir().mkpath(dir);
        ASSERT_TRUE(WriteFileAtomically(dir + "theme.fwkt", ThemeDocumentBytes(info, wdgs)));
        if (picture) {
            ASSERT_TRUE(Picture(320, 180, color).save(dir + picture));
        }
    }

    // A package of DataRoot-relative folders, written by the program's own packer.
    QString MakePackage(const QString& fileName, const QString& stagedFolder) {
        const QString stage = FTemp.path() + QStringLiteral("/stage/");
        const QString file = FTemp.path() + QLatin1Char('/') + fileName;
        ZipPaths(file, {stage + stagedFolder}, stage, TZipCompression::Deflate);
        return file;
    }
    QString StageDir() const { return FTemp.path() + QStringLiteral("/stage/"); }

    static void UseGerman() {
        LangDir = QStringLiteral(FINNWICK_SOURCE_DIR "/data/lang/");
        LangName = QStringLiteral("de_DE");
        LangFile = LangDir + LangName + QStringLiteral(".txt");
        LoadLangFile();
    }

    // A picture of `widget` once every colour fade started by its last state change is over.
    QImage Settled(QWidget* widget) {
        widget->grab();  // paints once: the fades see the new states
        FadeClock += 1000;
        return widget->grab().toImage();
    }

    QTemporaryDir FTemp;
    qint64 FadeClock = 0;
    std::function<qint64()> FRealClock;
    bool Answer = false;
    QStringList Questions;
    QList<bool> QuestionDefaults;
    QStringList OpenedUrls;
    QList<bool> AutoRunCalls;
    int ReloadCalls = 0;
};

// Where screenshots are kept as test artefacts.
inline QString ArtefactDir() {
    const QString dir = QStringLiteral(FINNWICK_BINARY_DIR "/test-artefacts/dialogs/");
    QDir().mkpath(dir);
    return dir;
}

// Share of pixels differing by more than `channelTolerance` in any channel.
inline double DifferentPixelShare(const QImage& a, const QImage& b, int channelTolerance) {
    if (a.size() != b.size()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])),
                                    std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col])),
                                    std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            if (d > channelTolerance) ++different;
        }
    }
    return double(different) / (double(x.width()) * x.height());
}

}  // namespace dialogs_test
