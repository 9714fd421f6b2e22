// The frame-animated image: frame sequences, strips from files, turning.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ControlsTestSupport.h"
#include "controls/ControlHost.h"
#include "controls/StripCache.h"
#include "controls/XAnimateImage.h"

namespace {

// Base of the tests below: it gives each test a temporary folder for its pictures, an empty strip
// cache and a clock that moves only when the test steps it. Tests either call UpdateFrames
// themselves, which needs no time at all, or step the clock and let the image's timer do it.
class AnimateImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The cache belongs to the process, not to a test, so strips loaded by an earlier test
        // would otherwise still be there when this one starts.
        StripCache::Clear();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Returns the full path so the result can go straight into SetSrc. Saving under a name already
    // used replaces the file, which the test of a changed file relies on. The check is an EXPECT
    // because ASSERT macros cannot be used in a function that returns a value.
    QString Save(const QString& name, const QImage& image) const {
        EXPECT_TRUE(image.save(Path(name), "PNG"));
        return Path(name);
    }
    // Frame indexes seen after each of `ticks` frame steps.
    std::vector<int> Ticks(TXAnimateImage& image, int ticks) {
        std::vector<int> seen;
        for (int i = 0; i < ticks; ++i) {
            // Steps the frame directly, so one call is one frame step whatever the interval is.
            image.UpdateFrames();
            seen.push_back(image.FrameIndex());
        }
        return seen;
    }

    ManualClock clock;
    QTemporaryDir dir;
};

// The whole window as the host paints it, on transparent pixels.
QImage PaintedWindow(TControlHost& host) {
    // Pixels that no control paints keep alpha 0, which is how tests tell "nothing drawn here"
    // from a drawn colour.
    QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    host.PaintInto(painter, out.rect());
    // Ended before the return so that the image is not handed out while a painter is still active
    // on it.
    painter.end();
    return out;
}

TEST_F(AnimateImageTest, NewImageHasDocumentedDefaults) {
    TXMoveAnimateImage image;
    EXPECT_EQ(image.Interval(), 50);
    // The timer holds its own interval, so it is checked apart from the property: the two must
    // agree from the start.
    EXPECT_EQ(image.FrameTimer().Interval(), 50);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.Direction(), xdHorz);
    EXPECT_EQ(image.Style(), xpsSerial);
    EXPECT_FALSE(image.Play());
    EXPECT_TRUE(image.IsFlipRightToLeft());
    EXPECT_TRUE(image.IsAllowDrag());
    EXPECT_EQ(image.WrapMode(), TImageWrapMode::FitMax);
    EXPECT_EQ(image.MarginWrapMode(), TImageWrapMode::Stretch);
    EXPECT_FALSE(image.CanAnimate());
}

TEST_F(AnimateImageTest, SettersClampTheirValues) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    // With four frames the valid indexes are 0 to 3, so 9 becomes 3 and, below, -2 becomes 0.
    image.SetFrameIndex(9);
    EXPECT_EQ(image.FrameIndex(), 3);
    image.SetFrameIndex(-2);
    EXPECT_EQ(image.FrameIndex(), 0);
    // The index stands on the last frame when the count falls to 1, so lowering the count must
    // pull the index back to 0 as well.
    image.SetFrameIndex(3);
    image.SetFrameCount(0);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FrameIndex(), 0);
    image.SetFrameCount(-3);
    EXPECT_EQ(image.FrameCount(), 1);
    // The lower limit is 10, and the timer must receive the limited value, not the 5 that was
    // asked for.
    image.SetInterval(5);
    EXPECT_EQ(image.Interval(), 10);
    EXPECT_EQ(image.FrameTimer().Interval(), 10);
    image.SetLoopCount(-1);
    EXPECT_EQ(image.LoopCount(), 0);
}

// One request for a number of frames and the number that a strip of 40 x 5 pixels allows in the
// given direction.
struct FrameFitCase {
    const char* name;
    TvxDirection direction;
    int requested;
    int expected;  // for a strip of 40 x 5
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FrameFitCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameCountFit : public AnimateImageTest,
                      public ::testing::WithParamInterface<FrameFitCase> {};

TEST_P(FrameCountFit, AtMostOneFramePerPixelOfTheStrip) {
    const FrameFitCase& c = GetParam();
    TXAnimateImage image;
    image.SetDirection(c.direction);
    // The count is set while there is no strip yet, so the limit has to be applied when the
    // picture is loaded, not only in this setter.
    image.SetFrameCount(c.requested);
    image.SetSrc(Save("fish.png", MakeStrip(4, 10, 5)));
    EXPECT_EQ(image.FrameCount(), c.expected);
    // Asks for an index one or more beyond the end. For the case of 41 requested frames the count
    // is 40, so index 41 ends at 39.
    image.SetFrameIndex(c.requested);
    EXPECT_EQ(image.FrameIndex(), c.expected - 1);
    // A larger strip gives back what was asked for, up to its own size.
    image.SetBitmap(MakeStrip(4, 100, 50));
    // The strip is now 400 x 50, so the count asked for must have been remembered next to the
    // limited one: 41 comes back as 41, the largest int becomes 400, and the vertical request for
    // 6 is met in full.
    EXPECT_EQ(image.FrameCount(), std::min(c.requested, c.direction == xdHorz ? 400 : 50));
}

// A horizontal strip is limited by its 40 columns and a vertical one by its 5 rows. The cases
// stand on both sides of the limit: 40 fits and 41 does not, and 6 rows are cut to 5.
INSTANTIATE_TEST_SUITE_P(Cases, FrameCountFit,
                         ::testing::Values(FrameFitCase{"WithinTheStrip", xdHorz, 4, 4},
                                           FrameFitCase{"OneFramePerColumn", xdHorz, 40, 40},
                                           FrameFitCase{"BeyondTheColumns", xdHorz, 41, 40},
                                           FrameFitCase{"Largest", xdHorz,
                                                        std::numeric_limits<int>::max(), 40},
                                           FrameFitCase{"BeyondTheRows", xdVert, 6, 5}),
                         [](const ::testing::TestParamInfo<FrameFitCase>& info) {
                             // GoogleTest makes this a part of the test's name, so each case needs
                             // its own name made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(AnimateImageTest, IntervalChangeKeepsPlaying) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetPlay(true);
    image.SetInterval(120);
    EXPECT_TRUE(image.Play());
    // Play() alone could be true with a timer that no longer runs, so the timer's place in the
    // shared clock is checked too.
    EXPECT_TRUE(AniThread->Contains(&image.FrameTimer()));
}

TEST_F(AnimateImageTest, AutosizeShowsOneFrameWithWholePixelWidths) {
    TXAnimateImage image;
    image.SetAutosize(true);
    image.SetBitmap(MakeStrip(4, 100, 50));
    image.SetFrameCount(4);
    // The strip is 400 x 50, so four frames side by side are 100 wide each. Three frames give 133,
    // the third of a pixel dropped. Turned vertical with five frames, the width is the whole 400
    // and the height 50 / 5 = 10.
    EXPECT_EQ(image.Width(), 100);
    EXPECT_EQ(image.Height(), 50);
    image.SetFrameCount(3);
    EXPECT_EQ(image.Width(), 133);
    image.SetDirection(xdVert);
    image.SetFrameCount(5);
    EXPECT_EQ(image.Width(), 400);
    EXPECT_EQ(image.Height(), 10);
}

// One way of playing four frames, with the index expected after each step. A loop count of 0 plays
// without end.
struct SequenceCase {
    const char* name;
    bool inverseOnFinish;
    int loopCount;
    std::vector<int> expected;  // frame after each tick, starting from frame 0
    bool finishes;
};

class FrameSequenceTest : public AnimateImageTest,
                          public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(FrameSequenceTest, FramesFollowTheRules) {
    const SequenceCase& c = GetParam();
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetInverseOnFinish(c.inverseOnFinish);
    image.SetLoopCount(c.loopCount);
    int finished = 0, frameChanges = 0;
    image.OnFinish = [&](TVisualControl*) { ++finished; };
    image.OnFrameChanged = [&](TVisualControl*) { ++frameChanges; };
    image.SetPlay(true);
    // The first tick already leaves frame 0. When the direction reverses at an end, that frame
    // lasts two ticks (3, 3 and later 0, 0). With two loops, the fourth tick wraps to 0, and the
    // eighth ends the play and stays on 3 instead of wrapping again.
    EXPECT_EQ(Ticks(image, static_cast<int>(c.expected.size())), c.expected);
    // OnFinish belongs to the end of the play, not to each pass: the endless forward case wraps
    // twice and must not raise it.
    EXPECT_EQ(finished, c.finishes ? 1 : 0);
    EXPECT_EQ(image.Play(), !c.finishes);
    // OnFrameChanged comes once per tick, also for a tick that leaves the index where it was, such
    // as the second 3 of a reversal.
    EXPECT_EQ(frameChanges, static_cast<int>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSequenceTest,
    ::testing::Values(SequenceCase{"Forwards", false, 0, {1, 2, 3, 0, 1, 2, 3, 0, 1}, false},
                      SequenceCase{
                          "InverseOnFinish", true, 0, {1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}, false},
                      SequenceCase{"LoopCountTwo", false, 2, {1, 2, 3, 0, 1, 2, 3, 3}, true}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(AnimateImageTest, FinishedPlayStaysOnItsLastFrameAndStopsTheTimer) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetLoopCount(1);
    image.SetInverseOnFinish(true);
    image.SetPlay(true);
    // Three ticks reach frame 3, and the fourth ends the only loop.
    Ticks(image, 4);
    EXPECT_FALSE(image.Play());
    EXPECT_EQ(image.FrameIndex(), 3);
    EXPECT_FALSE(AniThread->Contains(&image.FrameTimer()));
    EXPECT_TRUE(image.Inverse());  // the next play runs the other way
}

TEST_F(AnimateImageTest, FramesAdvanceOnTheClock) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetInterval(50);
    image.SetPlay(true);
    std::vector<int> frames;
    for (int k = 1; k <= 12; ++k) {
        // The clock is given seconds, so one step is 12 ms. After the image's first frame step,
        // four more clock steps are 48 ms, still short of the 50 ms interval, and the fifth makes
        // 60 ms. Frame 2 therefore appears at the sixth step and frame 3 at the eleventh.
        clock.StepAt(1000.0 + k * 0.012);
        frames.push_back(image.FrameIndex());
    }
    // first step fires at once, then every five 12 ms steps
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3}));
    AniThread->SetIsPause(true);
    EXPECT_TRUE(image.Play());  // a paused clock keeps the state
}

TEST_F(AnimateImageTest, PlayRestartsFromTheFarEnd) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetFrameIndex(3);
    image.SetPlay(true);
    // A play that starts on the last frame of its direction jumps to the first one: forwards from
    // 3 to 0 and, below, inverse from 0 to 3.
    EXPECT_EQ(image.FrameIndex(), 0);
    image.SetPlay(false);
    image.SetInverse(true);
    image.SetFrameIndex(0);
    image.SetPlay(true);
    EXPECT_EQ(image.FrameIndex(), 3);
}

TEST_F(AnimateImageTest, HideOnFinishHidesOnStopAndShowsOnStart) {
    TXAnimateImage image;
    image.SetHideOnFinish(true);
    image.SetPlay(true);
    // Stopping by hand hides the image just as a play that ran out would; no strip or frame step
    // is needed for it.
    image.SetPlay(false);
    EXPECT_FALSE(image.Visible());
    image.SetPlay(true);
    EXPECT_TRUE(image.Visible());
}

// ---- paths and strips from files ----------------------------------------------------------

TEST_F(AnimateImageTest, FullPathJoinsRootAndName) {
    TXAnimateImage image;
    // Without a root the name is returned as it is. With a root, an empty name gives the root
    // itself, an absolute path ignores the root, and a separator is put in only where the root
    // does not end in one.
    EXPECT_EQ(image.FullPath("a.png"), "a.png");
    image.RootPath = "/fish";
    EXPECT_EQ(image.FullPath(""), "/fish");
    EXPECT_EQ(image.FullPath("/abs/a.png"), "/abs/a.png");
    EXPECT_EQ(image.FullPath("a.png"), QString("/fish") + QDir::separator() + "a.png");
    image.RootPath = "/fish/";
    EXPECT_EQ(image.FullPath("a.png"), "/fish/a.png");
    // A control character in the name is refused with an exception rather than made part of a
    // path.
    EXPECT_THROW(image.FullPath(QString("a") + QChar(1) + "b"), std::invalid_argument);
}

TEST_F(AnimateImageTest, SerialSrcLoadsOnlyTheFirstFileAndKeepsFrameSettings) {
    const QString a = Save("a.png", MakeStrip(4, 10, 5));
    const QString b = Save("b.png", MakeStrip(2, 7, 7));
    TXAnimateImage image;
    image.SetFrameCount(4);
    // In the serial style the list is kept as text, with the spaces around it removed, but only
    // its first file is loaded. The strip is therefore 40 x 5, not the second file's 14 x 7, and
    // the frame count set before stays as it was.
    image.SetSrc("  " + a + "|" + b + " ");
    EXPECT_EQ(image.Src(), a + "|" + b);
    EXPECT_EQ(image.Bitmap().Width(), 40);
    EXPECT_EQ(image.Bitmap().Height(), 5);
    EXPECT_EQ(image.FrameCount(), 4);
    EXPECT_TRUE(image.CanAnimate());
}

TEST_F(AnimateImageTest, SrcIsResolvedAgainstRootPathAndTheSameTextDoesNotReload) {
    Save("fish.png", MakeStrip(4, 10, 5));
    TXAnimateImage image;
    image.RootPath = dir.path();
    int changes = 0;
    image.OnBitmapChanged = [&](TVisualControl*) { ++changes; };
    image.SetSrc("fish.png");
    EXPECT_EQ(image.Src(), Path("fish.png"));
    EXPECT_EQ(image.Bitmap().Width(), 40);
    // The first load has raised the event; from here on only the second SetSrc is counted.
    changes = 0;
    // Src now holds the resolved path. This text equals it once the spaces are trimmed, so it
    // counts as no change and nothing is loaded or announced.
    image.SetSrc(" " + Path("fish.png") + " ");
    EXPECT_EQ(changes, 0);
}

TEST_F(AnimateImageTest, MissingFileLeavesATinyStripAndKeepsPlaying) {
    TXAnimateImage image;
    image.SetBitmap(MakeStrip(4, 10, 5));
    image.SetFrameCount(4);
    image.SetPlay(true);
    image.SetSrc(Path("missing.png"));
    EXPECT_EQ(image.Bitmap().Width(), 1);
    EXPECT_EQ(image.Bitmap().Height(), 1);
    // A file that does not exist leaves the play on, unlike an unreadable picture or an empty
    // source, which the next two tests show to stop it.
    EXPECT_TRUE(image.Play());
}

TEST_F(AnimateImageTest, FileThatIsNotAPictureLeavesPlayStopped) {
    QFile file(Path("fake.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    TXAnimateImage image;
    image.SetFrameCount(4);
    image.SetPlay(true);
    image.SetSrc(Path("fake.png"));
    EXPECT_EQ(image.Bitmap().Width(), 1);
    EXPECT_FALSE(image.Play());
}

TEST_F(AnimateImageTest, EmptySrcLeavesATinyStripAndStopsPlay) {
    TXAnimateImage image;
    image.SetSrc(Save("a.png", MakeStrip(2, 10, 5)));
    image.SetFrameCount(2);
    image.SetPlay(true);
    image.SetSrc("");
    EXPECT_EQ(image.Bitmap().Width(), 1);
    EXPECT_FALSE(image.Play());
}

TEST_F(AnimateImageTest, FilesListBuildsAStripWithAnEmptyCellForAMissingFile) {
    Save("f0.png", MakeStrip(1, 10, 8));
    Save("f2.png", MakeStrip(1, 20, 16));  // drawn scaled into a 10 x 8 cell
    TXAnimateImage image;
    image.RootPath = dir.path();
    image.SetStyle(xpsFilesList);
    // The empty entry after the last bar adds no frame: three names make three frames.
    image.SetSrc("f0.png|missing.png|f2.png|");
    EXPECT_EQ(image.FrameCount(), 3);
    EXPECT_EQ(image.Direction(), xdHorz);
    const QImage& strip = image.Bitmap().Image();
    // The first file sets the cell size of 10 x 8, so three cells make 30 x 8. The missing file
    // keeps its cell, transparent, so that the files after it stay at their own frame index.
    ASSERT_EQ(strip.size(), QSize(30, 8));
    // The probes at x = 5, 15 and 25 lie in the middle of the three cells. The first and the last
    // have the same colour because each file was saved as a strip of one frame, frame 0.
    EXPECT_EQ(strip.pixelColor(5, 4), FrameColor(0));
    EXPECT_EQ(strip.pixelColor(15, 4).alpha(), 0);
    EXPECT_EQ(strip.pixelColor(25, 4), FrameColor(0));
    image.SetFrameCount(7);  // the list decides
    EXPECT_EQ(image.FrameCount(), 3);
}

TEST_F(AnimateImageTest, FilesListBeyondTheDecodingBudgetBuildsNothing) {
    // Each picture is 12 MiB decoded, within the budget; three of them side by side are not.
    QImage frame(2048, 1536, QImage::Format_Mono);
    // One bit per pixel keeps the file small, while the decoded size counts four bytes per pixel:
    // 2048 x 1536 x 4 = 12 MiB.
    frame.fill(0);
    Save("big.png", frame);
    TXAnimateImage image;
    image.RootPath = dir.path();
    image.SetStyle(xpsFilesList);
    // Three cells would need 36 MiB and are refused as a whole, leaving the single pixel. Two need
    // 24 MiB and are built, so it is the joined strip that is measured and not just each file.
    image.SetSrc("big.png|big.png|big.png");
    EXPECT_EQ(image.Bitmap().Image().size(), QSize(1, 1));
    image.SetSrc("big.png|big.png");
    EXPECT_EQ(image.Bitmap().Image().size(), QSize(4096, 1536));
}

TEST_F(AnimateImageTest, FilesListWithAMissingFirstFileBuildsNothing) {
    Save("f1.png", MakeStrip(1, 10, 8));
    TXAnimateImage image;
    image.RootPath = dir.path();
    image.SetStyle(xpsFilesList);
    image.SetSrc("missing.png|f1.png");
    EXPECT_EQ(image.Bitmap().Width(), 1);
    // The first file would have given the cell size, so no strip can be laid out, but the frame
    // count still follows the number of names.
    EXPECT_EQ(image.FrameCount(), 2);
}

TEST_F(AnimateImageTest, PaintCutsTheCurrentFrameOutOfTheStrip) {
    TControlHost host;
    host.resize(50, 50);
    auto* image = new TXAnimateImage;
    host.AddControl(image);
    image->SetBitmap(MakeStrip(4, 10, 5));
    image->SetFrameCount(4);
    image->SetBounds(0, 0, 20, 10);  // drawn at twice the frame size, without smoothing
    image->SetFrameIndex(2);
    const QImage out = PaintedWindow(host);
    // The frame's black column, one pixel wide, covers x = 0 and 1 at twice the size, so colour
    // starts sharply at x = 2. The frame ends at x = 19, and beyond it nothing of frame 3 may
    // show.
    EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(2, 1), FrameColor(2));
    EXPECT_EQ(out.pixelColor(19, 9), FrameColor(2));
    EXPECT_EQ(out.pixelColor(20, 5).alpha(), 0);
}

// ---- what a frame repaints ---------------------------------------------------------------

// A strip whose frames draw a small block at a different place each (the rest transparent), as
// fish pictures leave room around the fish for its tail and fins.
QImage StripOfBlocks(int frames, int w, int h) {
    // Each block lies 3 pixels further right and 1 lower in its own frame than the one before.
    // With frames of 20 x 12, the fourth covers x 11 to 14 and y 4 to 6, so no block touches its
    // frame's edge or reaches into the next frame.
    QImage strip(frames * w, h, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i) {
        painter.fillRect(i * w + 2 + 3 * i, 1 + i, 4, 3, FrameColor(i));
        painter.fillRect(i * w + 2 + 3 * i, 1 + i, 1, 3, Qt::black);  // shows mirroring
    }
    return strip;
}

// Keeps a picture of the window the way the window is kept: only the rectangles asked for are
// painted again.
class RepaintedPicture : public TControlHost {
public:
    explicit RepaintedPicture(QSize area = QSize(120, 80)) {
        resize(area);
        show();
        picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    // Paints at once, and only inside the rectangle asked for. If a control asks for too little,
    // the old pixels outside it stay in the picture and the comparison with Fresh() fails.
    void InvalidateRect(const QRectF& rect) override {
        if (rect.isEmpty()) return;
        // Grown outwards to whole pixels, so a rectangle at a half position covers every pixel it
        // touches.
        asked.push_back(rect.toAlignedRect());
        QPainter painter(&picture);
        // Source mode writes the transparent pixels over the old ones. In the usual mode, filling
        // with a transparent colour would change nothing and the old drawing would remain.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect.toAlignedRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        PaintInto(painter, rect.toAlignedRect());
    }
    // The same controls painted in full on an empty picture: what the piecewise repainted one has
    // to equal.
    QImage Fresh() {
        QImage fresh(size(), QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        QPainter painter(&fresh);
        PaintInto(painter, fresh.rect());
        return fresh;
    }
    QImage picture;
    // The rectangles asked for since the test last emptied this list.
    std::vector<QRect> asked;
};

// What carries a fish's pictures: it paints nothing of its own.
class Carrier : public TXControl {
public:
    // An empty rectangle keeps the carrier's own box out of the repaints, so that what is asked
    // for comes from the picture it carries.
    QRectF PaintedRect() const override { return QRectF(); }
};

TEST_F(AnimateImageTest, FrameStepsTurnsMovesAndZoomRepaintWhatChangedAndLeaveNoTrail) {
    RepaintedPicture host;
    auto* root = new Carrier;
    root->SetBounds(10, 10, 20, 12);
    host.AddControl(root);
    auto* image = new TXMoveAnimateImage;
    image->SetParent(root);
    image->SetFrameCount(4);
    image->SetSrc(Save("blocks.png", StripOfBlocks(4, 20, 12)));
    image->SetBounds(0, 0, 20, 12);
    // Each change works on the state the earlier ones left, so their order is part of the test.
    // For example, the frame index changes while the image is hidden, and showing it again must
    // bring up the new frame.
    const std::vector<std::function<void()>> changes = {
        [&] { image->UpdateFrames(); },      [&] { image->BeginMoveToLeft(); },
        [&] { image->UpdateFrames(); },      [&] { root->SetPosition(13.5f, 11); },
        [&] { image->SetFrameIndex(0); },    [&] { root->SetScale(1.5f, 1.5f); },
        [&] { image->UpdateFrames(); },      [&] { image->BeginMoveToRight(); },
        [&] { root->SetScale(0.5f, 0.5f); }, [&] { image->SetFrameIndex(3); },
        [&] { image->SetVisible(false); },   [&] { image->SetFrameIndex(1); },
        [&] { image->SetVisible(true); },    [&] { image->SetBitmap(QImage()); },
    };
    QCoreApplication::processEvents();  // shown
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Emptied for each change so that the size limit below applies to this change alone. At
        // scale 1 the whole frame is 20 x 12 = 240 pixels, over the limit of 160, so repainting
        // the frame's full box would fail there.
        host.asked.clear();
        changes[i]();
        QCoreApplication::processEvents();  // the frame's end: its changes repainted
        ASSERT_EQ(host.picture, host.Fresh()) << "change " << i;
        // nothing beyond the frame's drawn pixels (and a pixel around them) is asked for
        for (const QRect& r : host.asked) EXPECT_LE(r.width() * r.height(), 160) << "change " << i;
    }
}

// Fish the size of the bundled ones are repainted in bands of rows: here a thin fin over a
// wide body, in a different place in each frame. Every change leaves the picture as a fresh
// paint, and a step sideways repaints far less than the frame's box.
TEST_F(AnimateImageTest, LargeFishRepaintInBandsAndLeaveNoTrail) {
    QImage strip(4 * 60, 50, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        // The inner block ends this painter before the strip is saved to its file.
        QPainter painter(&strip);
        for (int i = 0; i < 4; ++i) {
            painter.fillRect(i * 60 + 20 + 3 * i, 1, 4, 28, FrameColor(i));  // the fin
            painter.fillRect(i * 60 + i, 29, 56, 16 + i, FrameColor(i));     // the body
            painter.fillRect(i * 60 + i, 29, 2, 16, Qt::black);              // shows mirroring
        }
    }
    RepaintedPicture host(QSize(240, 160));
    auto* root = new Carrier;
    root->SetBounds(20, 20, 60, 50);
    host.AddControl(root);
    auto* image = new TXMoveAnimateImage;
    image->SetParent(root);
    image->SetFrameCount(4);
    image->SetSrc(Save("finned.png", strip));
    image->SetBounds(0, 0, 60, 50);
    const std::vector<std::function<void()>> changes = {
        [&] { root->SetPosition(23, 20); },    [&] { image->UpdateFrames(); },
        [&] { root->SetPosition(25.5f, 21); }, [&] { image->BeginMoveToLeft(); },
        [&] { root->SetPosition(22, 19.5f); }, [&] { image->UpdateFrames(); },
        [&] { root->SetScale(1.5f, 1.5f); },   [&] { root->SetPosition(30, 40); },
        [&] { image->BeginMoveToRight(); },    [&] { root->SetScale(0.7f, 0.7f); },
        [&] { root->SetPosition(150, 90); },   [&] { image->SetFrameIndex(0); },
    };
    QCoreApplication::processEvents();  // shown
    for (std::size_t i = 0; i < changes.size(); ++i) {
        host.asked.clear();
        changes[i]();
        QCoreApplication::processEvents();  // the frame's end: its changes repainted
        ASSERT_EQ(host.picture, host.Fresh()) << "change " << i;
        if (i == 0) {  // three pixels sideways: the box would be 63 x 46 (2898 pixels)
            // Summed over all rectangles. With a pixel around them, the fin's rows need about 9 x
            // 29 pixels and the body's about 61 x 17, some 1300 together, so the limit leaves room
            // for rounding but not for one box around both.
            qint64 area = 0;
            for (const QRect& r : host.asked) area += qint64(r.width()) * r.height();
            EXPECT_LT(area, 2000);
        }
    }
}

// The host's clickable area is the frame's drawn pixels, not its whole rectangle.
// ---- drawn straight into the output ------------------------------------------------------

// Frames of a fish with soft, translucent edges (an anti-aliased body and fin, each frame
// another shape), so that every kind of pixel is blended.
QImage SoftFishStrip(int frames, int w, int h) {
    QImage strip(frames * w, h, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Smoothing gives the outlines partly covered pixels, so blending is tested with many
    // different alpha values and not only with full or empty pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < frames; ++i) {
        painter.setBrush(FrameColor(i));
        painter.drawEllipse(QRectF(i * w + 3 + i, 4, w - 9, h - 9 - i));
        // Half see-through all over and partly on top of the body, so inner pixels are blended as
        // well and not just the edges.
        painter.setBrush(QColor(20, 60, 200, 120));
        painter.drawEllipse(QRectF(i * w + 1, 1 + i, 7, h / 2));
        painter.fillRect(i * w + 5 + i, h / 2, 2, 3, Qt::black);  // shows mirroring
    }
    return strip;
}

// PaintPixels writes to memory itself and must give exactly the pixels that Paint gives through
// QPainter, for both facings, every frame and positions between pixels. It returns false for what
// it leaves to the painter.
TEST_F(AnimateImageTest, UnscaledFishDrawTheirPixelsAsThePainterWould) {
    // (0.5 is where the painter rounds up; the last places are off the picture's edges)
    const std::vector<QPointF> places = {{4, 3},      {4.25, 3.5},  {4.5, 2.75},
                                         {3.75, 4.5}, {-6.5, -3.5}, {25.5, 12.25}};
    auto* image = new TXMoveAnimateImage;
    TControlHost host;
    host.resize(40, 30);
    host.AddControl(image);
    image->SetBitmap(SoftFishStrip(3, 24, 20));
    image->SetFrameCount(3);
    image->SetBounds(0, 0, 24, 20);
    QImage under(40, 30, QImage::Format_ARGB32_Premultiplied);
    // A see-through background, so the resulting alpha is compared too and not only the colour.
    under.fill(QColor(200, 30, 30, 100));
    for (bool left : {false, true}) {
        if (left) image->BeginMoveToLeft();
        // The frame advances in the loop's own step. After the third step the index is 0 again, so
        // the pass facing left starts on the same frame as the one facing right.
        for (int frame = 0; frame < 3; ++frame, image->UpdateFrames()) {
            for (const QPointF& at : places) {
                // copy() makes separate pixels, so both ways of drawing start from the same
                // untouched background.
                QImage expected = under.copy();
                {
                    QPainter painter(&expected);
                    // The same clip as in the target below, so cutting at its edges is compared as
                    // well.
                    painter.setClipRect(2, 1, 35, 27);
                    painter.translate(at);
                    image->Paint(painter);
                }
                QImage drawn = under.copy();
                // The target counts its row length in pixels, not bytes: four bytes make one
                // pixel, so the 160 bytes of a row become 40.
                TVisualControl::TPixelTarget target{reinterpret_cast<quint32*>(drawn.bits()),
                                                    drawn.bytesPerLine() / 4, QRect(2, 1, 35, 27),
                                                    at};
                ASSERT_TRUE(image->PaintPixels(target));
                ASSERT_EQ(drawn, expected)
                    << "left " << left << " frame " << frame << " at " << at.x() << "," << at.y();
            }
        }
    }
    // What the painter must draw: a fish at another size, or see-through.
    TVisualControl::TPixelTarget target{reinterpret_cast<quint32*>(under.bits()),
                                        under.bytesPerLine() / 4, under.rect(), QPointF()};
    // The frame is 24 x 20, so this size means a scale of 1.5.
    image->SetBounds(0, 0, 36, 30);
    EXPECT_FALSE(image->PaintPixels(target));
    // Back to the frame's own size, so that the opacity is the only reason left for the refusal
    // that follows.
    image->SetBounds(0, 0, 24, 20);
    image->SetOpacity(0.5f);
    EXPECT_FALSE(image->PaintPixels(target));
}

// A host painting into memory that an output reads, as on the desktop: `screen` is what its
// puts made of the window.
class DirectOutputHost : public TControlHost {
public:
    explicit DirectOutputHost(QSize area) : FMemory(256 * 256) {
        // (two pictures over the memory, the host's and the reader's, as over shared memory)
        const auto memory = [this] {
            // These pictures only wrap the memory and do not own it. Each call makes a separate
            // one on purpose: a mere copy of a QImage shares its data, and painting into it would
            // then move it to a buffer of its own, away from what the reader sees.
            return QImage(reinterpret_cast<uchar*>(FMemory.data()), 256, 256, 256 * 4,
                          QImage::Format_ARGB32_Premultiplied);
        };
        SetDirectOutput({memory(), [](int) {},
                         [this, read = memory()](const QRect& source, const QPoint& target) {
                             QPainter painter(&screen);
                             // The block replaces what was on the screen, transparent pixels
                             // included, so anything the host has cleared disappears here as well.
                             painter.setCompositionMode(QPainter::CompositionMode_Source);
                             painter.drawImage(target, read.copy(source));
                         },
                         [](int) {}});
        // The screen has its size and is cleared before the window is sized and shown and its
        // events run, since puts draw into it.
        screen = QImage(area, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::transparent);
        resize(area);
        show();
        QCoreApplication::processEvents();
    }
    QImage screen;

private:
    // Must keep its size once constructed: the pictures hold its address, and a reallocation would
    // leave them pointing at freed memory.
    std::vector<quint32> FMemory;
};

TEST_F(AnimateImageTest, FishDrawnStraightIntoTheOutputShowAsPaintedOnes) {
    DirectOutputHost host(QSize(120, 80));
    // under them a wallpaper laid out once to the window, as with the icons covered
    auto* wall = new TXSimpleImage;
    QImage picture(30, 20, QImage::Format_RGB32);
    // Every pixel of the small picture has its own colour (the largest values are 8 x 29 = 232 and
    // 12 x 19 = 228), so a wallpaper repainted at a wrong offset shows up in the comparison.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) picture.setPixel(x, y, qRgb(8 * x, 12 * y, 90));
    wall->Bitmap().Assign(picture);
    wall->SetWrapMode(TImageWrapMode::Stretch);
    wall->SetPrescaled(true);
    wall->SetBounds(0, 0, 120, 80);
    host.AddControl(wall);
    const QString path = Save("soft.png", SoftFishStrip(3, 24, 20));
    std::vector<TXMoveAnimateImage*> fish;
    std::vector<Carrier*> roots;
    for (int i = 0; i < 3; ++i) {  // overlapping, the middle one facing left
        roots.push_back(new Carrier);
        // The fish stand at (10, 10), (19, 15) and (28, 20) and are 24 x 20 each, so neighbours
        // overlap and a wrong drawing order would be visible.
        roots[i]->SetBounds(10.0f + 9 * i, 10.0f + 5 * i, 24, 20);
        host.AddControl(roots[i]);
        fish.push_back(new TXMoveAnimateImage);
        fish[i]->SetParent(roots[i]);
        fish[i]->SetFrameCount(3);
        fish[i]->SetSrc(path);
        fish[i]->SetBounds(0, 0, 24, 20);
    }
    fish[1]->BeginMoveToLeft();
    // Scaling and opacity are what PaintPixels refuses, so from those changes on, fish drawn by
    // the painter and fish drawn directly lie over each other and must keep their order. The later
    // moves push fish over the window's corners: at (104.5, 66.75) and scale 1.5, the third
    // reaches to 140.5 in a window 120 wide.
    const std::vector<std::function<void()>> changes = {
        [&] { roots[0]->SetPosition(12.5f, 10.25f); },
        [&] { fish[1]->UpdateFrames(); },
        [&] { roots[1]->SetPosition(20.75f, 16.5f); },
        [&] { roots[2]->SetScale(1.5f, 1.5f); },  // the painter's, among the others
        [&] { fish[0]->BeginMoveToLeft(); },
        [&] { roots[1]->SetOpacity(0.5f); },
        [&] { roots[0]->SetPosition(-7.5f, -4.5f); },  // off the window's corner
        [&] { roots[2]->SetPosition(104.5f, 66.75f); },
        [&] { fish[2]->UpdateFrames(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        QCoreApplication::processEvents();
        // Compares what the puts built up over all changes so far with the whole window painted
        // afresh, so a fault left by an earlier change would show here too.
        ASSERT_EQ(host.screen, PaintedWindow(host)) << "change " << i;
    }
}

TEST_F(AnimateImageTest, ClickableAreaIsTheShownFramesDrawnPixels) {
    TControlHost host;
    host.resize(120, 80);
    std::vector<QRect> rects;
    host.OnInputRectsChanged = [&](const std::vector<QRect>& r) { rects = r; };
    auto* image = new TXMoveAnimateImage;
    host.AddControl(image);
    image->SetBitmap(StripOfBlocks(4, 20, 12));
    image->SetFrameCount(4);
    image->SetBounds(10, 10, 40, 24);  // twice the frame's size
    image->SetFrameIndex(1);
    // In frame 1 the block covers x 5 to 8 and y 2 to 4. With a pixel around it, it starts at (4,
    // 1) and is 6 x 5. Doubled and moved by the image's position, this gives the rectangle at (18,
    // 12) of 12 x 10.
    EXPECT_EQ(host.InputRects(), (std::vector<QRect>{QRect(10 + 2 * 4, 10 + 2 * 1, 2 * 6, 2 * 5)}));
    image->BeginMoveToLeft();  // mirrored: from x = 20 - 9 - 1 = 10 in the frame
    EXPECT_EQ(host.InputRects(),
              (std::vector<QRect>{QRect(10 + 2 * 10, 10 + 2 * 1, 2 * 6, 2 * 5)}));
}

// ---- turning ------------------------------------------------------------------------------

class FlipTest : public AnimateImageTest, public ::testing::WithParamInterface<bool> {
protected:
    // The cache is emptied by the base first and then switched on or off by the parameter, so both
    // runs start without stored strips.
    void SetUp() override {
        AnimateImageTest::SetUp();
        StripCache::SetEnabled(GetParam());
    }
    // The switch outlives the test, so it is set back for the tests that expect the cache to be
    // on.
    void TearDown() override { StripCache::SetEnabled(true); }
};

TEST_P(FlipTest, FlipBitmapMirrorsEachFrameInPlace) {
    TXMoveAnimateImage image;
    image.SetBitmap(MakeStrip(4, 5, 3));
    image.SetFrameCount(4);
    // Mirrors within each frame: the black column moves from the first to the last column of every
    // frame of five, while the frames keep their order. Mirroring the strip as a whole would
    // reverse the order too and put the wrong colours in the cells.
    image.FlipBitmap(image.Bitmap());
    const QImage& strip = image.Bitmap().Image();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strip.pixelColor(i * 5 + 4, 1), QColor(Qt::black)) << "frame " << i;
        EXPECT_EQ(strip.pixelColor(i * 5, 1), FrameColor(i)) << "frame " << i;
    }
    image.FlipBitmap(image.Bitmap());
    EXPECT_EQ(image.Bitmap().Image(), MakeStrip(4, 5, 3));
}

// A turn draws the frames mirrored; the strip, shared with the fish of the same kind that
// still face right, stays as the file holds it.
TEST_P(FlipTest, TurningLeftDrawsEachFrameMirroredAndRightDrawsTheFile) {
    const QImage original = MakeStrip(4, 5, 3);
    TControlHost host;
    host.resize(20, 20);
    auto* image = new TXMoveAnimateImage;
    host.AddControl(image);
    image->SetSrc(Save("fish.png", original));
    image->SetFrameCount(4);
    // The frame covers x 2 to 6 on screen at its own size, so its black column can only be at 2
    // (as stored) or at 6 (mirrored).
    image->SetBounds(2, 1, 5, 3);
    image->SetFrameIndex(2);
    // x of the black column on screen, -1 when it is not where a frame's edge should be
    const auto blackColumn = [&] {
        const QImage out = PaintedWindow(host);
        // A place counts only if the opposite edge shows the frame's colour and the pixels just
        // outside, at 1 and 7, are empty. This rules out a frame that is mirrored but shifted, or
        // that shows a neighbour's pixels.
        for (int x : {2, 6})
            if (out.pixelColor(x, 2) == QColor(Qt::black) &&
                out.pixelColor(x == 2 ? 6 : 2, 2) == FrameColor(2) &&
                out.pixelColor(1, 2).alpha() == 0 && out.pixelColor(7, 2).alpha() == 0)
                return x;
        return -1;
    };
    EXPECT_EQ(blackColumn(), 2);
    image->BeginMoveToLeft();
    EXPECT_TRUE(image->Mirrored());
    EXPECT_EQ(blackColumn(), 6);
    EXPECT_EQ(image->Bitmap().Image(), original);
    image->BeginMoveToRight();
    EXPECT_EQ(blackColumn(), 2);
    image->BeginMoveToLeft();
    image->BeginMoveToLeft();  // twice: facing right again
    EXPECT_EQ(blackColumn(), 2);
    image->BeginMoveToLeft();
    image->SetSrc(Save("other.png", original));  // a new picture is drawn as stored
    EXPECT_FALSE(image->Mirrored());
}

// A frame count from a description file may be anything; a turn mirrors frame by frame.
TEST_P(FlipTest, TurningWithTheLargestFrameCountMirrorsOnePixelFrames) {
    const QImage original = MakeStrip(4, 10, 5);
    TXMoveAnimateImage image;
    image.SetFrameCount(std::numeric_limits<int>::max());
    image.SetSrc(Save("fish.png", original));
    // The strip is 40 pixels wide, so the huge request is limited to 40 frames of a single column
    // each.
    ASSERT_EQ(image.FrameCount(), 40);
    image.BeginMoveToLeft();
    EXPECT_EQ(image.Bitmap().Image(), original);  // a column mirrored is itself

    TXMoveAnimateImage ghost;  // no picture: the stand-in pixel limits nothing
    ghost.SetFrameCount(std::numeric_limits<int>::max());
    ghost.SetSrc(Path("missing.png"));
    // The count is still the largest int while the picture is one pixel wide, so the turn must
    // cope with far more frames than pixels.
    ghost.BeginMoveToLeft();
    EXPECT_EQ(ghost.Bitmap().Image().size(), QSize(1, 1));
    EXPECT_EQ(ghost.FrameCount(), std::numeric_limits<int>::max());
}

// Records the transform of every picture drawn through it.
class DrawnImagesDevice : public QPaintDevice {
public:
    struct Drawn {
        QTransform transform;
        QRectF target;
    };
    std::vector<Drawn> drawn;

    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    // The painter asks for these before it draws. The size and resolution are plain fixed values,
    // since only the recorded transforms matter.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmHeight:
                return 100;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatioScaled:
                // This metric is expected as the ratio times Qt's fixed scale factor. Returning
                // the factor itself means a ratio of 1, while a bare 1 would mean almost 0.
                return static_cast<int>(devicePixelRatioFScale());
            case PdmDepth:
                return 32;
            default:
                return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features makes QPainter hand over the transform as state instead of
        // applying it to the pictures itself, so it can be recorded.
        explicit Engine(DrawnImagesDevice* device) : QPaintEngine(AllFeatures), FDevice(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            // The state tells which parts changed. The transform is read only when it is among
            // them, and the last one stays valid for the drawings that follow.
            if (state.state() & DirtyTransform) FTransform = state.transform();
        }
        // The base class leaves this without a body, so it has to be defined; pixmaps are not
        // recorded.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF& r, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {
            FDevice->drawn.push_back({FTransform, r});
        }
        Type type() const override { return User; }

    private:
        DrawnImagesDevice* FDevice;
        QTransform FTransform;
    };
    // Mutable because paintEngine() is const but has to return a pointer through which the engine
    // can be changed.
    mutable Engine FEngine{this};
};

// A fish facing left shows each frame mirrored, follows its frame steps and a strip changed in
// place, and its pictures reach the painter unmirrored (a mirroring transform would take the
// toolkit's slow scaling path for every pixel of every repaint).
TEST_F(AnimateImageTest, TurnedFishDrawsEachFrameMirroredWithoutAMirroringTransform) {
    TControlHost host;
    host.resize(40, 20);
    auto* image = new TXMoveAnimateImage;
    host.AddControl(image);
    image->SetBitmap(StripOfBlocks(4, 20, 12));
    image->SetFrameCount(4);
    image->SetBounds(3, 2, 20, 12);
    image->BeginMoveToLeft();
    const auto shown = [&] { return PaintedWindow(host).copy(3, 2, 20, 12); };
    const auto frame = [&](int i) {
        // The expected picture is made independently: the frame is cut out of the unmirrored strip
        // and mirrored by QImage.
        return image->Bitmap().Image().copy(i * 20, 0, 20, 12).mirrored(true, false);
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(shown(), frame(i)) << "frame " << i;
        // The fourth step brings the image back to frame 0, which is the one edited next.
        image->UpdateFrames();
    }
    // The temporary painter ends with this statement, so the edit is complete before Changed()
    // announces it. A mirrored frame kept from the loop above would now be out of date and must
    // not be shown.
    QPainter(&image->Bitmap().EditImage()).fillRect(0, 5, 6, 2, Qt::red);  // frame 0 edited
    image->Bitmap().Changed();
    ASSERT_EQ(image->FrameIndex(), 0);
    EXPECT_EQ(shown(), frame(0));

    DrawnImagesDevice device;
    QPainter painter(&device);
    host.PaintInto(painter, QRect(0, 0, 40, 20));
    painter.end();
    ASSERT_EQ(device.drawn.size(), 1u);
    // Only the image's position (3, 2) is left in the transform; a mirroring one would have a
    // negative horizontal scale.
    EXPECT_EQ(device.drawn[0].transform, QTransform::fromTranslate(3, 2));
    image->BeginMoveToRight();
    EXPECT_EQ(shown(), image->Bitmap().Image().copy(0, 0, 20, 12));
}

// Runs each of the turning tests twice, with the strip cache on and off, since the results must be
// the same.
INSTANTIATE_TEST_SUITE_P(Cache, FlipTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Cached" : "Uncached");
                         });

TEST_F(AnimateImageTest, BeginMoveToRightRereadsAChangedFile) {
    TXMoveAnimateImage image;
    image.SetSrc(Save("fish.png", MakeStrip(4, 5, 3)));
    int changes = 0;
    image.OnBitmapChanged = [&](TVisualControl*) { ++changes; };
    Save("fish.png", MakeStrip(2, 5, 3));
    // The image already faces right, yet the call reads the file again: the width goes from 20 to
    // 10, so neither the loaded strip nor a cached one may be used for the changed file.
    image.BeginMoveToRight();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(image.Bitmap().Width(), 10);
}

TEST_F(AnimateImageTest, WithoutMirroringTheFishSwitchesBetweenLeftAndRightFiles) {
    const QString right = Save("right.png", MakeStrip(2, 5, 3));
    const QString left = Save("left.png", MakeStrip(3, 5, 3));
    TXMoveAnimateImage image;
    // With mirroring off, a turn changes Src to the file of that side. The widths tell them apart:
    // the left file has three frames of 5 pixels (15) and the right one two (10).
    image.SetIsFlipRightToLeft(false);
    image.SetSrcRight(right);
    image.SetSrcLeft(left);
    image.SetSrc(right);
    image.BeginMoveToLeft();
    EXPECT_EQ(image.Src(), left);
    EXPECT_EQ(image.Bitmap().Width(), 15);
    image.BeginMoveToRight();
    EXPECT_EQ(image.Src(), right);
    EXPECT_EQ(image.Bitmap().Width(), 10);
}

TEST_F(AnimateImageTest, FishOfOneKindShareTheirPixels) {
    const QString path = Save("fish.png", MakeStrip(4, 5, 3));
    TXMoveAnimateImage a, b;
    for (TXMoveAnimateImage* fish : {&a, &b}) {
        fish->SetSrc(path);
        fish->SetFrameCount(4);
        fish->BeginMoveToLeft();
    }
    // Compares addresses, not contents: both fish must use the same buffer even after setting
    // their frame count and turning. constBits() is needed because bits() would give the image a
    // copy of its own.
    EXPECT_EQ(a.Bitmap().Image().constBits(), b.Bitmap().Image().constBits());
}

}  // namespace
