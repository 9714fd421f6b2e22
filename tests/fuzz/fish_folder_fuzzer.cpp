// Fuzz target of loading a fish from its folder: a "skin.ini" and a picture strip. The input is
// the skin's text, then a line "#picture", then the picture's bytes (written as "right.png",
// whatever format they are in). The fish is made as a theme makes it, plays its frames facing
// either way and is drawn; its frames must stay within its strip and its size within the
// screen, however the skin and the picture disagree, and a frame drawn straight into pixels must
// equal the painter's.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XAnimateImage.h"
#include "controls/XTimer.h"
#include "support/Paths.h"
#include "widgets/FishFolder.h"
#include "widgets/ScreenMetrics.h"
#include "widgets/ZubitSwim.h"

using namespace fuzz_support;

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

struct TFishWorld {
    QTemporaryDir dir;
    QString fishDir;
    std::unique_ptr<TControlHost> host;
    std::unique_ptr<TAquarium> aquarium;

    TFishWorld() {
        FUZZ_CHECK(dir.isValid());
        DataRoot = dir.path() + u'/';
        WidgetsDir = DataRoot + QStringLiteral("Widgets/");
        ThemesDir = DataRoot + QStringLiteral("Themes/");
        CurThemeDir = ThemesDir + QStringLiteral("Default/");
        fishDir = WidgetsDir + QStringLiteral("Fish/");
        // A file beside the fish folder that a skin may try to reach.
        FUZZ_CHECK(WriteBytes(WidgetsDir + QStringLiteral("secret.png"), "secret"));
        SetScreenMetricsSource([] {
            return TScreenMetrics{kScreenWidth, kScreenHeight - 40, kScreenHeight};
        });
        SetRandomSource([](int n) { return n / 2; });  // the same fish for the same input
        CreateAniThread([] { return 0.0; });
        host = std::make_unique<TControlHost>();
        host->resize(kScreenWidth, kScreenHeight);
        aquarium = std::make_unique<TAquarium>(host.get());
    }
};

TFishWorld& World() {
    static TFishWorld* world = [] {
        StartOffscreenApplication();
        return new TFishWorld;  // lives until the process ends
    }();
    return *world;
}

void CheckPicture(TXMoveAnimateImage* picture) {
    const QImage& strip = picture->Bitmap().Image();
    FUZZ_CHECK(picture->FrameCount() >= 1);
    FUZZ_CHECK(picture->FrameIndex() >= 0 && picture->FrameIndex() < picture->FrameCount());
    if (!strip.isNull()) {
        FUZZ_CHECK(qint64(strip.width()) * strip.height() * 4 <= StripCache::MaxStripBytes);
        // At most one frame per pixel column; a missing picture's one-pixel stand-in limits
        // nothing.
        if (strip.width() > 1) FUZZ_CHECK(picture->FrameCount() <= strip.width());
    }
}

// Drawn straight into pixels (as on the desktop), the frame must look as the painter draws it:
// its bands hold every pixel it paints, and nothing is read or written outside the strip or the
// target. The target is the frame's size, and the frame is placed to be cut at its left and its
// bottom edges.
void CheckDrawnPixels(TXMoveAnimateImage* picture) {
    const QPoint origin(-5, 3);
    QImage painted(std::clamp(int(picture->Width()), 1, 400),
                   std::clamp(int(picture->Height()), 1, 400), QImage::Format_ARGB32_Premultiplied);
    painted.fill(QColor(60, 90, 200, 128));
    QImage drawn = painted.copy();
    const TVisualControl::TPixelTarget target{reinterpret_cast<quint32*>(drawn.bits()),
                                              drawn.bytesPerLine() / 4, drawn.rect(),
                                              QPointF(origin)};
    if (!picture->PaintPixels(target)) return;  // this fish needs the painter
    QPainter painter(&painted);
    painter.translate(origin);
    picture->Paint(painter);
    painter.end();
    FUZZ_CHECK(drawn == painted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFishWorld& world = World();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray separator("\n#picture\n");
    const qsizetype cut = bytes.indexOf(separator);
    const QByteArray skin = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray pictureBytes = cut < 0 ? QByteArray() : bytes.mid(cut + separator.size());

    FUZZ_CHECK(WriteBytes(world.fishDir + QStringLiteral("skin.ini"), skin));
    const QString picturePath = world.fishDir + QStringLiteral("right.png");
    if (cut >= 0)
        FUZZ_CHECK(WriteBytes(picturePath, pictureBytes));
    else
        QFile::remove(picturePath);
    StripCache::Clear();

    TWidgetInfo wi;
    wi.name = wi.folder = QStringLiteral("Fish");
    wi.x = 100;
    wi.y = 200;
    TZubitBase* fish = world.aquarium->loadWidget(wi);
    if (fish) {
        auto* swim = static_cast<TZubitSwim*>(fish);
        FUZZ_CHECK(swim->MoveAnimateImageList.size() == 1);
        TXMoveAnimateImage* picture = swim->MoveAnimateImageList.at(0).data();
        FUZZ_CHECK(picture);
        // A picture from outside the fish folder is never shown.
        FUZZ_CHECK(picture->Src().isEmpty() || picture->Src().startsWith(world.fishDir));
        FUZZ_CHECK(fish->Width() >= 0 && fish->Width() <= kScreenWidth);
        FUZZ_CHECK(fish->Height() >= 0 && fish->Height() <= kScreenHeight);
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) picture->BeginMoveToLeft();
            for (int step = 0; step < 3; ++step) {
                picture->NextFrame();
                CheckPicture(picture);
                QPainter painter(&canvas);
                picture->Paint(painter);
                painter.end();
                CheckDrawnPixels(picture);
            }
        }
        picture->BeginMoveToRight();
        CheckPicture(picture);
    }
    world.aquarium->closeTheme();
    FUZZ_CHECK(RunningWidgets.isEmpty());
    return 0;
}
