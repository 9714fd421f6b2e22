// The strip cache: pictures that would decode beyond the budget are refused from their
// header.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <limits>

#include "ControlsTestSupport.h"
#include "controls/StripCache.h"

namespace {

class StripCacheTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StripCache::SetEnabled(GetParam());
        StripCache::Clear();
    }
    void TearDown() override {
        StripCache::SetEnabled(true);
        StripCache::Clear();
    }
    // A one-bit picture: a small file however large the picture.
    QString SaveBlank(const QString& name, int w, int h) const {
        QImage image(w, h, QImage::Format_Mono);
        image.fill(0);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QTemporaryDir dir;
};

TEST_P(StripCacheTest, APictureLargerThanTheBudgetIsRefusedFromItsHeader) {
    // 8000 x 4000 decodes to 122 MiB from a file of a few kilobytes.
    const QString huge = SaveBlank("huge.png", 8000, 4000);
    EXPECT_LT(QFileInfo(huge).size(), 100 * 1024);
    EXPECT_EQ(StripCache::PictureSize(huge), QSize(8000, 4000));
    EXPECT_TRUE(StripCache::Load(huge).isNull());

    EXPECT_TRUE(StripCache::Load(SaveBlank("over.png", 4096, 2049)).isNull());
    EXPECT_EQ(StripCache::Load(SaveBlank("fish.png", 400, 50)).size(), QSize(400, 50));
}

// Pictures decoded ahead on worker threads are the ones Load hands out afterwards; what is not
// a usable picture is left for Load to refuse as before.
TEST_P(StripCacheTest, PreloadedPicturesAreTheOnesLoadGives) {
    QStringList paths;
    for (int i = 0; i < 6; ++i) paths << SaveBlank(QStringLiteral("fish%1.png").arg(i), 40 + i, 8);
    const QString huge = SaveBlank("huge.png", 8000, 4000);
    const QString text = dir.filePath("text.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    StripCache::Preload(paths + QStringList{huge, text, dir.filePath("missing.png"), paths[0]});

    for (int i = 0; i < 6; ++i) {
        const QImage a = StripCache::Load(paths[i]);
        EXPECT_EQ(a.size(), QSize(40 + i, 8));
        // the same pixels again: decoded once, ahead, when the cache is on
        EXPECT_EQ(StripCache::Load(paths[i]).constBits() == a.constBits(), GetParam()) << i;
    }
    EXPECT_TRUE(StripCache::Load(huge).isNull());
    EXPECT_TRUE(StripCache::Load(text).isNull());

    // Started and left: the next call waits for it; the end of the program too.
    StripCache::StartPreload({SaveBlank("late.png", 30, 30)});
    StripCache::Clear();
    StripCache::StartPreload({dir.filePath("late.png")});
}

INSTANTIATE_TEST_SUITE_P(Cache, StripCacheTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Cached" : "Uncached");
                         });

TEST(StripBudget, IsThirtyTwoMebibytesOfPixels) {
    EXPECT_TRUE(StripCache::FitsBudget(QSize(4096, 2048)));
    EXPECT_FALSE(StripCache::FitsBudget(QSize(4096, 2049)));
    // Far beyond, also where width x height overflows an int
    EXPECT_FALSE(StripCache::FitsBudget(QSize(65536, 65536)));
    EXPECT_FALSE(StripCache::FitsBudget(QSize(1, std::numeric_limits<int>::max())));
    EXPECT_TRUE(StripCache::FitsBudget(QSize(0, 0)));
}

// Each frame's box of drawn pixels, for strips lying either way, with an empty frame and a
// partly transparent pixel; a count beyond the strip's pixels measures nothing.
TEST(StripFrameShapes, BoxesBoundTheDrawnPixelsOfEachFrame) {
    const auto strip = [](bool vertical) {
        QImage image(vertical ? 10 : 30, vertical ? 30 : 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const auto put = [&](int frame, int x, int y, QColor c) {
            image.setPixelColor(vertical ? x : frame * 10 + x, vertical ? frame * 10 + y : y, c);
        };
        put(0, 2, 3, Qt::red);
        put(0, 7, 5, QColor(0, 0, 0, 1));  // barely drawn still counts
        put(2, 9, 9, Qt::blue);            // frame 1 stays empty
        return image;
    };
    for (const bool vertical : {false, true}) {
        const auto shapes = StripCache::FrameShapes(strip(vertical), 3, vertical);
        ASSERT_EQ(shapes->size(), 3u) << vertical;
        EXPECT_EQ((*shapes)[0].box, QRect(2, 3, 6, 3)) << vertical;
        EXPECT_TRUE((*shapes)[1].box.isEmpty()) << vertical;
        EXPECT_EQ((*shapes)[1].bandCount, 0) << vertical;
        EXPECT_EQ((*shapes)[2].box, QRect(9, 9, 1, 1)) << vertical;
        EXPECT_TRUE(StripCache::FrameShapes(strip(vertical), 31, vertical)->empty()) << vertical;
    }
}

// A frame's bands hold every drawn pixel, do not overlap, and leave out the empty corners of
// its box: here a fin 4 pixels wide over a body 60 wide (a fish like the angelfish), and a
// frame drawn all over, which needs one band.
TEST(StripFrameShapes, BandsCoverTheDrawnPixelsAndLeaveOutTheEmptyCorners) {
    QImage strip(120, 60, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.fillRect(28, 2, 4, 30, Qt::red);    // frame 0: the fin
    painter.fillRect(0, 32, 60, 16, Qt::red);   // and the body
    painter.fillRect(60, 0, 60, 60, Qt::blue);  // frame 1: everything
    painter.end();
    const auto shapes = StripCache::FrameShapes(strip, 2, false);
    ASSERT_EQ(shapes->size(), 2u);
    for (int f = 0; f < 2; ++f) {
        const StripCache::FrameShape& shape = (*shapes)[std::size_t(f)];
        ASSERT_GE(shape.bandCount, 1);
        ASSERT_LE(shape.bandCount, StripCache::kMaxBands);
        QRegion bands;
        qint64 area = 0;
        for (int i = 0; i < shape.bandCount; ++i) {
            const QRect& band = shape.bands[std::size_t(i)];
            EXPECT_FALSE(bands.intersects(band)) << "frame " << f << " band " << i;
            bands += band;
            area += qint64(band.width()) * band.height();
            EXPECT_TRUE(shape.box.contains(band)) << "frame " << f << " band " << i;
        }
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (qAlpha(strip.pixel(f * 60 + x, y)) != 0) {
                    ASSERT_TRUE(bands.contains(QPoint(x, y))) << f << ": " << x << "," << y;
                }
        if (f == 0) {
            EXPECT_EQ(shape.box, QRect(0, 2, 60, 46));
            EXPECT_LE(area, 4 * 30 + 60 * 16 + 4 * 60);  // the fin, the body, a few rows more
        } else {
            EXPECT_EQ(shape.bandCount, 1);
        }
    }
}

// A frame count from a description file may be anything up to the strip's width: beyond a
// fish's frames, one shape stands for all of them, covering every frame.
TEST(StripFrameShapes, ManyFramesShareOneShapeCoveringThemAll) {
    QImage strip(StripCache::kMaxShapedFrames + 1, 5, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    strip.setPixelColor(0, 1, Qt::red);
    strip.setPixelColor(StripCache::kMaxShapedFrames, 3, Qt::red);
    const auto shapes = StripCache::FrameShapes(strip, StripCache::kMaxShapedFrames + 1, false);
    ASSERT_EQ(shapes->size(), 1u);
    EXPECT_EQ((*shapes)[0].box, QRect(0, 1, 1, 3));
    ASSERT_EQ((*shapes)[0].bandCount, 1);
    EXPECT_EQ((*shapes)[0].bands[0], QRect(0, 1, 1, 3));
}

}  // namespace
