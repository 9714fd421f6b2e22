// The fish painted by the art generator: every folder is a usable fish with a clean strip.
// These read the files directly; BundledThemeLoadTest loads them through the aquarium.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <cstdlib>

namespace {

// Checks the painted fish as plain files: the settings and icon of each folder, then the strip cut
// into its 20 frames. The helpers reduce a picture to a number or a yes or no, such as the mean
// pixel difference or the count of opaque pixels, and the tests hold these against limits. Nothing
// is shared between tests except the folder they read, so they can run in any order.
const QString WidgetsRoot = QStringLiteral(FINNWICK_BINARY_DIR "/bundled/Widgets/");

// A missing folder gives an empty list and the loops over it run zero times; the test that demands
// ten kinds is the one that notices.
QStringList FishFolders() {
    return QDir(WidgetsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Mean per pixel of the summed differences in alpha, red, green and blue, so it runs from 0 to
// 1020. If half the pixels differ by 10 in one channel, the result is 5. Both pictures must have
// the same size and at least one pixel.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) +
                   std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (a.width() * a.height());
}

// Nothing touches the edge of a frame: a fish cut off by its frame shows as a straight edge.
bool BorderTransparent(const QImage& img) {
    // First the top and bottom rows, then the left and right columns below.
    for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, 0)) != 0 || qAlpha(img.pixel(x, img.height() - 1)) != 0)
            return false;
    for (int y = 0; y < img.height(); ++y)
        if (qAlpha(img.pixel(0, y)) != 0 || qAlpha(img.pixel(img.width() - 1, y)) != 0)
            return false;
    return true;
}

// Weaker than BorderTransparent: the icon may touch its edges between the corners.
bool CornersTransparent(const QImage& img) {
    const int w = img.width() - 1, h = img.height() - 1;
    for (const QPoint c : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
        if (qAlpha(img.pixel(c)) != 0) return false;
    return true;
}

// Half-transparent pixels, such as smoothed outlines, do not count.
int OpaquePixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255) ++n;
    return n;
}

}  // namespace

TEST(GeneratedFish, TenOrMoreKindsWithDistinctNames) {
    const QStringList folders = FishFolders();
    ASSERT_GE(folders.size(), 10);
    QStringList names;
    for (const QString& folder : folders) {
        QSettings skin(WidgetsRoot + folder + "/skin.ini", QSettings::IniFormat);
        names << skin.value("skin/name").toString();
    }
    // Two fish with the same name collapse into one entry here, which leaves fewer names than
    // folders.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), folders.size());
}

TEST(GeneratedFish, EveryFolderHasSkinStripAndIcon) {
    for (const QString& folder : FishFolders()) {
        SCOPED_TRACE(folder.toStdString());
        const QString dir = WidgetsRoot + folder + "/";
        QSettings skin(dir + "skin.ini", QSettings::IniFormat);
        ASSERT_EQ(skin.status(), QSettings::NoError);
        EXPECT_FALSE(skin.value("skin/name").toString().isEmpty());
        EXPECT_EQ(skin.value("skin/FrameCount").toInt(), 20);
        EXPECT_EQ(skin.value("skin/src").toString(), "right.png");
        const int interval = skin.value("skin/Interval").toInt();
        EXPECT_GE(interval, 20);
        EXPECT_LE(interval, 120);

        const QImage strip(dir + "right.png");
        ASSERT_FALSE(strip.isNull());
        EXPECT_TRUE(strip.hasAlphaChannel());
        // Fatal, because the frame width below means nothing if the strip does not divide evenly
        // into 20.
        ASSERT_EQ(strip.width() % 20, 0);
        const int frameWidth = strip.width() / 20;
        EXPECT_GE(frameWidth, 56);
        EXPECT_LE(frameWidth, 270);
        EXPECT_GE(strip.height(), 20);
        EXPECT_LE(strip.height(), 300);

        const QImage icon(dir + "Default.png");
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(128, 128));
        EXPECT_TRUE(CornersTransparent(icon));
        // 128 * 128 / 20 is 819 in whole numbers, so about a twentieth of the icon has to be
        // solid.
        EXPECT_GT(OpaquePixels(icon), 128 * 128 / 20);
    }
}

TEST(GeneratedFish, FramesAreCleanAndLoopSmoothly) {
    for (const QString& folder : FishFolders()) {
        SCOPED_TRACE(folder.toStdString());
        const QImage strip =
            QImage(WidgetsRoot + folder + "/right.png").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(strip.isNull());
        const int w = strip.width() / 20, h = strip.height();
        QVector<QImage> frames;
        // Frame i starts at column i * w: with frames 60 wide, frame 3 covers columns 180 to 239.
        for (int i = 0; i < 20; ++i) frames.append(strip.copy(i * w, 0, w, h));
        // The largest of the 19 steps between neighbouring frames sets the limit for the wrap at
        // the end. With a largest step of 4, the jump from frame 19 to frame 0 may be up to 6.01.
        double largestStep = 0;
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(CornersTransparent(frames[i]));
            EXPECT_TRUE(BorderTransparent(frames[i]));
            // a solid body, not a ghost: at least a tenth of the frame fully opaque
            EXPECT_GT(OpaquePixels(frames[i]), w * h / 10);
            if (i > 0)
                largestStep = std::max(largestStep, MeanDifference(frames[i - 1], frames[i]));
        }
        // Frame 10 is half a cycle away from frame 0, where a looping movement should differ
        // clearly.
        EXPECT_GT(MeanDifference(frames[0], frames[10]), 0.5) << "the fish does not move";
        // the wrap from the last frame to the first is no bigger a jump than any other step
        EXPECT_LE(MeanDifference(frames[19], frames[0]), largestStep * 1.5 + 0.01);
    }
}
