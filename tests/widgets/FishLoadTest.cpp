// Making fish from their folders and taking them off the desktop again.
#include <QAction>
#include <QDataStream>
#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <vector>

#include "themes/ThemeDocument.h"
#include "widgets/FishFixture.h"
#include "widgets/FishFolder.h"

namespace {

// Turns fish folders and theme documents on disk into running fish and takes them off again,
// checking each step through the real aquarium. The tests write a folder, a skin or a theme into
// the temporary data folder, load it by loadWidget, AddWidget or loadTheme, and then look at
// RunningWidgets, the fish's picture and the theme file read back from disk. Setup loads the
// Default theme first, because saves go to CurThemeFile and the base fixture leaves that empty.
// The parameterized suites run one scenario over tables of positions, names, picture paths and
// sizes.
class FishLoadTest : public AquariumTest {
protected:
    void SetUp() override {
        AquariumTest::SetUp();
        // A failed ASSERT in the base setup only returns from that function, so control still
        // arrives here, possibly with no aquarium made.
        if (HasFailure()) return;
        aquarium->loadTheme(QStringLiteral("Default"), false);  // CurThemeFile for saves
    }
    // Counts what the last save put on disk rather than what runs in memory. -1 means no readable
    // document, which keeps that apart from a saved theme with 0 fish.
    int SavedFishCount() {
        const std::optional<TJsonDocument> doc = ReadJsonDocument(CurThemeFile);
        return doc ? static_cast<int>((*doc)["wdgs"].size()) : -1;
    }
};

TEST_F(FishLoadTest, LoadsAFishFromItsSkin) {
    Install(QStringLiteral("Clown"), 4, 40, 20,
            "[skin]\nFrameCount=4\nInterval=80\nsrc=fish.png\nname=Clown fish\n");
    // The null skin leaves the skin.ini from Install alone. The folder now holds both right.png
    // and fish.png, so the Src check below proves that the skin's src was followed.
    MakeFishFolder(WidgetsDir + QStringLiteral("Clown"), 4, 40, 20, nullptr,
                   QStringLiteral("fish.png"));
    // The draws are handed out in call order, so this also pins that the frame is drawn before the
    // heading. The other way round, the frame would get 51 clamped to its range instead of 2.
    random.script = {2, 51};  // start frame 2, heading left
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown"), 300, 200, 1.5f));
    ASSERT_TRUE(fish);
    ASSERT_EQ(RunningWidgets.size(), 1);
    EXPECT_EQ(RunningWidgets[0], fish);

    TXMoveAnimateImage* picture = Picture(fish);
    EXPECT_EQ(picture->FrameCount(), 4);
    EXPECT_EQ(picture->Interval(), 80);
    EXPECT_TRUE(picture->Src().endsWith(QStringLiteral("Clown/fish.png")));
    EXPECT_EQ(picture->FrameIndex(), 2);
    EXPECT_TRUE(picture->Play());
    EXPECT_EQ(picture->Parent(), fish->Root());
    EXPECT_EQ(picture->Root(), fish->Root());
    EXPECT_EQ(picture->TagObject, fish);
    EXPECT_EQ(picture->IWdg(), fish);
    EXPECT_EQ(picture->Position(), QPointF(0, 0));
    // The size is that of one frame before zoom: the strip is 4 × 40 = 160 wide, and the zoom of
    // 1.5 does not turn 40 into 60.
    EXPECT_EQ(fish->Width(), 40);
    EXPECT_EQ(fish->Height(), 20);
    EXPECT_EQ(fish->Left(), 300);
    EXPECT_EQ(fish->Top(), 200);
    EXPECT_FLOAT_EQ(fish->Zoom(), 1.5f);
    EXPECT_FLOAT_EQ(fish->wi.zoom, 1.5f);
    EXPECT_EQ(Swim(fish)->swim.DirectionText(), QStringLiteral("left"));
    EXPECT_TRUE(Swim(fish)->tmSwim.Enabled());
    EXPECT_EQ(host->Controls().back(), fish->Root());
    EXPECT_FALSE(fish->IsWindow);
}

TEST_F(FishLoadTest, WithoutSkinDefaultsGiveTwentyFramesAtFiftyMilliseconds) {
    // The strip is 20 × 30 = 600 pixels wide, so the width of 30 expected below only comes out if
    // the default count of 20 cuts it.
    MakeFishFolder(WidgetsDir + QStringLiteral("Plain"), 20, 30, 15, nullptr);
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Plain")));
    ASSERT_TRUE(fish);
    EXPECT_EQ(Picture(fish)->FrameCount(), 20);
    EXPECT_EQ(Picture(fish)->Interval(), 50);
    EXPECT_EQ(fish->Width(), 30);
    EXPECT_EQ(ReadFishSkin(WidgetsDir + QStringLiteral("Plain/"), QStringLiteral("Plain")).name,
              QStringLiteral("Plain"));
}

// A picture that cannot be found costs the fish its size but not its place: it still joins the
// running list and its swim timer runs.
TEST_F(FishLoadTest, AMissingPictureStillGivesASwimmingFish) {
    QDir().mkpath(WidgetsDir + QStringLiteral("Ghost"));
    WriteText(WidgetsDir + QStringLiteral("Ghost/skin.ini"), "[skin]\nFrameCount=4\n");
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Ghost")));
    ASSERT_TRUE(fish);
    EXPECT_EQ(RunningWidgets.size(), 1);
    EXPECT_TRUE(Swim(fish)->tmSwim.Enabled());
    EXPECT_EQ(fish->Width(), 0);
}

TEST_F(FishLoadTest, TheThemesOwnCopyComesBeforeTheInstalledOne) {
    Install(QStringLiteral("Clown"), 4, 40, 20);
    // The two copies differ in frame size, 40 × 20 installed and 60 × 30 in the theme, so the
    // width tells which one was loaded.
    MakeFishFolder(CurThemeDir + QStringLiteral("Widgets/Clown"), 4, 60, 30,
                   "[skin]\nFrameCount=4\n");
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown")));
    ASSERT_TRUE(fish);
    EXPECT_EQ(fish->Width(), 60);
    EXPECT_TRUE(Picture(fish)->Src().startsWith(CurThemeDir));
}

TEST_F(FishLoadTest, AFolderFoundNowhereMakesNoFish) {
    EXPECT_EQ(aquarium->loadWidget(Info(QStringLiteral("Nobody"))), nullptr);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    // The host must stay empty as well as the list, or a failed load would leave a half-made
    // fish's control behind.
    EXPECT_TRUE(host->Controls().empty());
}

// A position and zoom as requested, and what the fish must end up with.
struct PlaceCase {
    int x, y;
    float zoom;
    int expectX, expectY;
    float expectZoom;
};

// GoogleTest finds this by the argument's type when it describes a case; it has to stay in the
// same namespace as the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ") zoom " << c.zoom;
}

class FishPlacement : public FishLoadTest, public ::testing::WithParamInterface<PlaceCase> {};

// The position counts as missing only when both values are -1, and then becomes 100, 100. With
// (-1, 5) the -1 is an ordinary coordinate and is kept.
TEST_P(FishPlacement, OnlyMinusOneMinusOneIsUnplacedAndSmallZoomsAreOne) {
    const PlaceCase& c = GetParam();
    Install(QStringLiteral("Clown"));
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown"), c.x, c.y, c.zoom));
    ASSERT_TRUE(fish);
    EXPECT_EQ(fish->Left(), c.expectX);
    EXPECT_EQ(fish->Top(), c.expectY);
    EXPECT_FLOAT_EQ(fish->Zoom(), c.expectZoom);
    EXPECT_FLOAT_EQ(fish->wi.zoom, c.expectZoom);
}

// The zoom boundary is strict: 0.1 becomes 1 while 0.11 is kept. NaN compares false with
// everything, so a plain "zoom <= 0.1" test would let it through; its case demands 1 too.
INSTANTIATE_TEST_SUITE_P(
    Cases, FishPlacement,
    ::testing::Values(PlaceCase{-1, -1, 1.0f, 100, 100, 1.0f}, PlaceCase{-1, 5, 1.0f, -1, 5, 1.0f},
                      PlaceCase{7, -1, 1.0f, 7, -1, 1.0f}, PlaceCase{10, 20, 0.1f, 10, 20, 1.0f},
                      PlaceCase{10, 20, 0.11f, 10, 20, 0.11f},
                      PlaceCase{10, 20, 0.0f, 10, 20, 1.0f}, PlaceCase{10, 20, -3.0f, 10, 20, 1.0f},
                      PlaceCase{10, 20, NAN, 10, 20, 1.0f}, PlaceCase{10, 20, 2.0f, 10, 20, 2.0f}));

// Folder names come from documents and packages: none may reach outside the two places.
class UnsafeFolderNames : public FishLoadTest, public ::testing::WithParamInterface<const char*> {};

// Outside/Evil is a complete fish folder and Clown is installed, so names leading to either are
// refused for their form and not because nothing is there.
TEST_P(UnsafeFolderNames, AreNotLoaded) {
    Install(QStringLiteral("Clown"));
    MakeFishFolder(DataRoot + QStringLiteral("Outside/Evil"), 4, 40, 20);  // reachable by ".."
    EXPECT_FALSE(IsSafeFolderName(QString::fromUtf8(GetParam())));
    EXPECT_EQ(aquarium->loadWidget(Info(QString::fromUtf8(GetParam()))), nullptr);
    EXPECT_TRUE(RunningWidgets.isEmpty());
}

// Staying inside is not enough: "Clown/../Clown" and "../Widgets/Clown" end at an installed fish
// and are still refused. A backslash counts as a separator on every platform, and blanks around
// ".." do not hide it.
INSTANTIATE_TEST_SUITE_P(Cases, UnsafeFolderNames,
                         ::testing::Values("", " ", ".", "..", " .. ", "../Outside/Evil",
                                           "..\\Outside\\Evil", "../Widgets/Clown",
                                           "Clown/../Clown", "Clown/", "/tmp", "C:Clown",
                                           "Clo\nwn"));

// Dots are refused only when they make up the whole name; as part of a longer one they are
// ordinary characters, as are spaces and non-ASCII letters.
TEST_F(FishLoadTest, OrdinaryFolderNamesAreSafe) {
    for (const char* name : {"Clown", "Clown fish", "..Clown", "Clown..", "Fisch-\xC3\xA4"})
        EXPECT_TRUE(IsSafeFolderName(QString::fromUtf8(name))) << name;
}

// A src line for the skin, and whether loadWidget gives a fish at all.
struct SrcCase {
    const char* src;
    bool loads;
};

void PrintTo(const SrcCase& c, std::ostream* os) {
    *os << "src=" << c.src;
}

class SkinSources : public FishLoadTest, public ::testing::WithParamInterface<SrcCase> {};

// A src that leaves the folder refuses the whole fish, unlike a src that merely names a missing
// file, which still loads without a picture.
TEST_P(SkinSources, MustStayInsideTheFishFolder) {
    Install(QStringLiteral("Other"), 4, 40, 20);
    MakeFishFolder(WidgetsDir + QStringLiteral("Clown"), 4, 40, 20, nullptr,
                   QStringLiteral("sub/right.png"));
    // The link's own name lies inside the fish folder but its target belongs to another fish, so
    // checking the text of the path cannot catch it; the link has to be resolved.
    QFile::link(WidgetsDir + QStringLiteral("Other/right.png"),
                WidgetsDir + QStringLiteral("Clown/link.png"));
    QString src = QString::fromUtf8(GetParam().src);
    // The temporary folder's path is not known when the case table is built, so "$W" stands for it
    // until here.
    src.replace(QStringLiteral("$W"), WidgetsDir);
    WriteText(WidgetsDir + QStringLiteral("Clown/skin.ini"),
              "[skin]\nFrameCount=4\nsrc=" + src.toUtf8() + "\n");
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown")));
    EXPECT_EQ(fish != nullptr, GetParam().loads);
    EXPECT_EQ(RunningWidgets.size(), GetParam().loads ? 1 : 0);
}

// ".." is allowed as long as the path ends inside: "sub/../sub/right.png" loads,
// "sub/../../Other/right.png" does not. The upper-case link names matter because the lookup
// ignores case: if LINK.PNG were taken for a missing file, it would load like missing.png.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinSources,
    ::testing::Values(SrcCase{"sub/right.png", true}, SrcCase{"sub\\right.png", true},
                      SrcCase{"missing.png", true}, SrcCase{"sub/../sub/right.png", true},
                      SrcCase{"$WOther/right.png", false}, SrcCase{"../Other/right.png", false},
                      SrcCase{"..\\Other\\right.png", false},
                      SrcCase{"sub/../../Other/right.png", false},
                      SrcCase{"C:\\Other\\right.png", false}, SrcCase{"link.png", false},
                      SrcCase{"LINK.PNG", false}, SrcCase{"SUB/../Link.png", false}));

// ---- letter case ----------------------------------------------------------------------

TEST_F(FishLoadTest, FishFoldersAreFoundWhateverTheirLetterCase) {
    Install(QStringLiteral("Clown"));
    // These two folders differ only in case, so the test needs a file system that tells them
    // apart.
    Install(QStringLiteral("Tang"));
    Install(QStringLiteral("TANG"));
    EXPECT_EQ(FindFishFolder(QStringLiteral("clown")), WidgetsDir + QStringLiteral("Clown/"));
    EXPECT_EQ(FindFishFolder(QStringLiteral("TANG")), WidgetsDir + QStringLiteral("TANG/"));
    EXPECT_EQ(FindFishFolder(QStringLiteral("Tang")), WidgetsDir + QStringLiteral("Tang/"));
    // "TANG" sorts before "Tang" because 'A' is 65 and 'a' is 97. A fixed order keeps the choice
    // independent of how the directory happens to be listed.
    EXPECT_EQ(FindFishFolder(QStringLiteral("tang")), WidgetsDir + QStringLiteral("TANG/"))
        << "of two that differ, the first in code-point order";
    EXPECT_EQ(FindFishFolder(QStringLiteral("clowns")), QString());
    // The theme's own copy still comes first, as on a file system that ignores case.
    MakeFishFolder(CurThemeDir + QStringLiteral("Widgets/clown"), 4, 40, 20);
    // The place outranks the spelling: the theme's "clown" wins although the installed "Clown"
    // matches exactly.
    EXPECT_EQ(FindFishFolder(QStringLiteral("Clown")),
              CurThemeDir + QStringLiteral("Widgets/clown/"));
}

// A document written where names ignore case keeps its fish through the next save.
TEST_F(FishLoadTest, AThemeNamingAFolderInAnotherCaseKeepsThatFish) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    WriteText(ThemesDir + QStringLiteral("Reef/theme.fwkt"),
              R"({"info":{},"wdgs":[{"name":"a","folder":"clown","x":1,"y":2,"zoom":1}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    // 160 is the full strip, 4 frames of 40, so the picture was really found through the
    // differently spelled folder.
    EXPECT_EQ(Picture(RunningWidgets[0])->Bitmap().Width(), 160);
    // Adding a second fish makes the aquarium write the document again, which is where an
    // unmatched first fish would be lost.
    aquarium->AddWidget(QStringLiteral("Tang"));
    const std::optional<TJsonDocument> doc = ReadJsonDocument(CurThemeFile);
    ASSERT_TRUE(doc);
    ASSERT_EQ((*doc)["wdgs"].size(), 2u);
    // The save keeps the document's own spelling and does not replace it with the name on disk.
    EXPECT_EQ((*doc)["wdgs"][0]["folder"], "clown");
}

struct SpellingCase {
    const char* src;
    int stripWidth;  // 1: no picture found
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << "src=" << c.src;
}

class PictureSpellings : public FishLoadTest, public ::testing::WithParamInterface<SpellingCase> {};

// Each picture has its own frame width, so the strip width names the file that was loaded: 4 × 10
// = 40 for img/right.png, 80 for Fish.png and 120 for fish.png.
TEST_P(PictureSpellings, FindThePictureIgnoringCaseExactFirst) {
    const QString dir = WidgetsDir + QStringLiteral("Clown");
    MakeFishFolder(dir, 4, 10, 20, nullptr, QStringLiteral("img/right.png"));
    MakeFishFolder(dir, 4, 20, 20, nullptr, QStringLiteral("Fish.png"));
    MakeFishFolder(dir, 4, 30, 20, nullptr, QStringLiteral("fish.png"));
    WriteText(dir + QStringLiteral("/skin.ini"),
              "[skin]\nFrameCount=4\nsrc=" + QByteArray(GetParam().src) + "\n");
    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Clown")));
    ASSERT_TRUE(fish);
    EXPECT_EQ(Picture(fish)->Bitmap().Width(), GetParam().stripWidth);
}

// "FISH.PNG" matches neither file exactly, so the first in code-point order wins: 'F' is 70 and
// 'f' is 102, which gives Fish.png and 80. "IMG/fish.png" finds the folder but no such file in it,
// and the search does not fall back to the one above.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSpellings,
    ::testing::Values(SpellingCase{"IMG/Right.PNG", 40}, SpellingCase{"Img\\RIGHT.png", 40},
                      SpellingCase{"img/../IMG/right.png", 40}, SpellingCase{"Fish.png", 80},
                      SpellingCase{"fish.png", 120}, SpellingCase{"FISH.PNG", 80},
                      SpellingCase{"IMG/fish.png", 1}));

// ---- hostile sizes ----------------------------------------------------------------------

struct PictureLimitCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    int stripWidth, stripHeight;
    int frameCount;  // as skin.ini says
    int screenWidth, screenHeight;
    int shownFrames;       // 0: refused as if the picture were missing
    bool topDown = false;  // a bitmap stored top down, whose header gives a height below zero
};

// A 24-bit bitmap file whose rows are stored top down: its header's height is negative.
QByteArray TopDownBitmap(int width, int height) {
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixels = rowBytes * height;
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while bitmap headers are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // The pixels start at 54: 14 bytes of file header and 40 of info header.
    out << quint32(54 + pixels) << quint32(0) << quint32(54);
    // The negative height marks the top-down order. A check that only asks whether the height
    // exceeds the screen's would pass -301 on a screen of 300.
    out << quint32(40) << qint32(width) << qint32(-height) << quint16(1) << quint16(24)
        << quint32(0) << quint32(pixels) << qint32(2835) << qint32(2835) << quint32(0)
        << quint32(0);
    file.append(QByteArray(pixels, char(0x7f)));
    return file;
}

void PrintTo(const PictureLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureLimits : public FishLoadTest,
                      public ::testing::WithParamInterface<PictureLimitCase> {};

// A strip beyond the limits counts as a missing picture, while the fish itself still swims and is
// still saved.
TEST_P(PictureLimits, FramesFitTheScreenAndStripsTheBudget) {
    const PictureLimitCase& c = GetParam();
    // The metrics source returns this member at each call, so the new screen holds for the load
    // below.
    screen.metrics = TScreenMetrics{c.screenWidth, c.screenHeight - 40, c.screenHeight};
    const QString dir = WidgetsDir + QStringLiteral("Big");
    QDir().mkpath(dir);
    if (c.topDown) {
        WriteText(dir + QStringLiteral("/right.png"), TopDownBitmap(c.stripWidth, c.stripHeight));
    } else {
        // One bit per pixel keeps even the largest case small in memory: 8000 × 4000 takes 4 MB
        // here against 128 MB at four bytes a pixel.
        QImage strip(c.stripWidth, c.stripHeight, QImage::Format_Mono);  // small files
        strip.fill(1);
        ASSERT_TRUE(strip.save(dir + QStringLiteral("/right.png"), "PNG"));
    }
    WriteText(dir + QStringLiteral("/skin.ini"),
              "[skin]\nFrameCount=" + QByteArray::number(c.frameCount) + "\n");

    TZubitBase* fish = aquarium->loadWidget(Info(QStringLiteral("Big"), 10, 20));
    ASSERT_TRUE(fish);
    const QSize shown = Picture(fish)->Bitmap().Image().size();
    if (c.shownFrames) {
        EXPECT_EQ(shown, QSize(c.stripWidth, c.stripHeight));
        EXPECT_EQ(Picture(fish)->FrameCount(), c.shownFrames);
    } else {
        EXPECT_EQ(shown, QSize(1, 1));
    }
    EXPECT_TRUE(Swim(fish)->tmSwim.Enabled());
    // A fish whose picture was refused must stay in the document, or one save would drop it from
    // the user's theme.
    aquarium->SaveTheme();
    EXPECT_EQ(SavedFishCount(), 1);
}

// The limits are inclusive and apply to one frame: 4000 columns in 20 frames make 200 each, which
// fits 400. A count of 1000000 is cut to 4000, one column per frame. The 8000 × 4000 strip has
// frames of 400 × 4000 that fit its huge screen, so only the decoding budget can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureLimits,
    ::testing::Values(
        PictureLimitCase{"AsLargeAsTheScreen", 400, 300, 1, 400, 300, 1},
        PictureLimitCase{"WiderThanTheScreen", 401, 300, 1, 400, 300, 0},
        PictureLimitCase{"TallerThanTheScreen", 40, 301, 1, 400, 300, 0},
        PictureLimitCase{"ManyFramesFitTheScreen", 4000, 100, 20, 400, 300, 20},
        PictureLimitCase{"FrameCountBeyondTheColumns", 4000, 100, 1000000, 400, 300, 4000},
        PictureLimitCase{"BeyondTheDecodingBudget", 8000, 4000, 20, 100000, 100000, 0},
        PictureLimitCase{"StoredTopDownAsLargeAsTheScreen", 400, 300, 1, 400, 300, 1, true},
        PictureLimitCase{"StoredTopDownTallerThanTheScreen", 40, 301, 1, 400, 300, 0, true}),
    [](const ::testing::TestParamInfo<PictureLimitCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(FishLoadTest, ZoomsFromAThemeStayWithinTheZoomMenu) {
    Install(QStringLiteral("Clown"));
    WriteText(ThemesDir + QStringLiteral("Zooms/theme.fwkt"), R"({"wdgs":[
        {"folder":"Clown","zoom":1e6}, {"folder":"Clown","zoom":99999},
        {"folder":"Clown","zoom":"2.5"}, {"folder":"Clown","zoom":2},
        {"folder":"Clown","zoom":0.15}, {"folder":"Clown","zoom":0.5},
        {"folder":"Clown","zoom":0.1}]})");
    aquarium->loadTheme(QStringLiteral("Zooms"), false);
    // Anything above 2 is capped, including the 2.5 given as text, and 0.15 is raised to 0.2. The
    // last, 0.1, becomes 1 and not 0.2: the rule that very small zooms mean 1 comes before the
    // lower limit.
    const std::vector<float> expected = {2.0f, 2.0f, 2.0f, 2.0f, 0.2f, 0.5f, 1.0f};
    ASSERT_EQ(RunningWidgets.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(RunningWidgets[qsizetype(i)]->Zoom(), expected[i]) << i;
        EXPECT_FLOAT_EQ(RunningWidgets[qsizetype(i)]->wi.zoom, expected[i]) << i;
    }
}

// The save and the OnWidgetAdded call do not depend on success: after the unknown folder the
// document exists with 0 fish and the callback has run once.
TEST_F(FishLoadTest, AddWidgetSavesTheThemeAlsoWhenNothingLoaded) {
    Install(QStringLiteral("Clown"));
    int added = 0;
    aquarium->OnWidgetAdded = [&] { ++added; };
    EXPECT_EQ(aquarium->AddWidget(QStringLiteral("Nobody")), nullptr);
    EXPECT_EQ(SavedFishCount(), 0);
    EXPECT_EQ(added, 1);

    TZubitBase* fish = aquarium->AddWidget(QStringLiteral("Clown"));
    ASSERT_TRUE(fish);
    EXPECT_EQ(fish->wi.name, QStringLiteral("Clown"));
    EXPECT_EQ(fish->Left(), 100);
    EXPECT_EQ(fish->Top(), 100);
    EXPECT_FLOAT_EQ(fish->Zoom(), 1.0f);
    EXPECT_GT(fish->wi.dt, 40000.0);  // today, as days since 1899
    EXPECT_EQ(SavedFishCount(), 1);
    EXPECT_EQ(added, 2);
}

TEST_F(FishLoadTest, CloseWidgetFreesTheFishAndSaves) {
    Install(QStringLiteral("Clown"));
    TZubitBase* first = aquarium->AddWidget(QStringLiteral("Clown"));
    // A QPointer turns null when its object is deleted, which shows that the fish was freed and
    // not just taken off the list.
    QPointer<TZubitBase> second = aquarium->AddWidget(QStringLiteral("Clown"));
    ASSERT_EQ(SavedFishCount(), 2);

    aquarium->CloseWidget(second.data());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(RunningWidgets, QList<TZubitBase*>{first});
    EXPECT_EQ(SavedFishCount(), 1);

    QObject notAFish;
    aquarium->CloseWidget(&notAFish);
    // The cast picks the QObject overload, which must recognise a fish behind the base pointer
    // while ignoring the plain object above.
    aquarium->CloseWidget(static_cast<QObject*>(first));
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_EQ(SavedFishCount(), 0);

    // A fish not in the list is not ours to free: it stays, and the list and document too.
    TZubitBase* kept = aquarium->AddWidget(QStringLiteral("Clown"));
    const QByteArray saved = ReadBytes(CurThemeFile);
    auto* stranger = new TZubitSwim(host.get(), false);
    QPointer<TZubitBase> strangerAlive = stranger;
    aquarium->CloseWidget(stranger);
    // Without the cast a bare nullptr would not say which of the pointer overloads is meant.
    aquarium->CloseWidget(static_cast<TZubitBase*>(nullptr));
    EXPECT_FALSE(strangerAlive.isNull());
    EXPECT_EQ(RunningWidgets, QList<TZubitBase*>{kept});
    EXPECT_EQ(ReadBytes(CurThemeFile), saved);
    // The test owns the stranger. Deleting through the QPointer is harmless even if CloseWidget
    // had freed it, since the pointer would then be null.
    delete strangerAlive.data();
}

TEST_F(FishLoadTest, CloseByFolderClosesEveryFishOfAnInstalledFolder) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    aquarium->AddWidget(QStringLiteral("Clown"));
    TZubitBase* tang = aquarium->AddWidget(QStringLiteral("Tang"));
    TZubitBase* lower = aquarium->AddWidget(QStringLiteral("Clown"));
    ASSERT_TRUE(lower);
    lower->wi.folder = QStringLiteral("clown");  // as a document written on Windows may say
    // Folders are compared without regard to case, so both the "Clown" and the "clown" fish go and
    // only the Tang stays.
    aquarium->CloseWidget(QStringLiteral("Clown"));
    EXPECT_EQ(RunningWidgets, QList<TZubitBase*>{tang});
    EXPECT_EQ(SavedFishCount(), 1);
}

TEST_F(FishLoadTest, CloseByFolderIgnoresFishNotInstalled) {
    // This fish exists only in the theme's own folder, and closing by folder applies to installed
    // ones, so it keeps running.
    MakeFishFolder(CurThemeDir + QStringLiteral("Widgets/Nemo"), 4, 40, 20);
    ASSERT_TRUE(aquarium->loadWidget(Info(QStringLiteral("Nemo"))));
    aquarium->CloseWidget(QStringLiteral("Nemo"));
    EXPECT_EQ(RunningWidgets.size(), 1);
    // From the Widgets folder this path does lead to the fish's existing folder, so finding a
    // directory there is not enough to close anything.
    aquarium->CloseWidget(QStringLiteral("../Themes/Default/Widgets/Nemo"));
    EXPECT_EQ(RunningWidgets.size(), 1);
}

TEST_F(FishLoadTest, DeferredCloseHidesAtOnceAndFreesAfterTheClickHandling) {
    Install(QStringLiteral("Clown"));
    QPointer<TZubitBase> fish = aquarium->AddWidget(QStringLiteral("Clown"));
    ASSERT_TRUE(fish);
    QElapsedTimer elapsed;
    elapsed.start();
    // The menu action belongs to the fish, so freeing it within this call would destroy the action
    // while its signal is still being handled.
    fish->miClose->trigger();  // as the menu does
    EXPECT_FALSE(fish->Root()->Visible());
    EXPECT_EQ(RunningWidgets.size(), 1) << "not freed inside the click handling";
    // The deferred close needs a running event loop, which qWaitFor provides. The clock was
    // started before the click, so the elapsed time cannot come out below the delay by mistake.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fish.isNull(); }, 5000));
    EXPECT_GE(elapsed.elapsed(), TAquarium::CloseDelayMs);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_EQ(SavedFishCount(), 0);
}

TEST_F(FishLoadTest, DeferredCloseIsSkippedWhenTheFishIsGoneMeanwhile) {
    Install(QStringLiteral("Clown"));
    TZubitBase* fish = aquarium->AddWidget(QStringLiteral("Clown"));
    // Leaves a close pending for a fish that the theme switch below destroys before the delay is
    // over.
    aquarium->CloseWidgetThread(fish);
    // A theme switch frees every fish; the next theme's fish may even take its address.
    QDir().mkpath(ThemesDir + QStringLiteral("Reef"));
    WriteText(ThemesDir + QStringLiteral("Reef/theme.fwkt"),
              R"({"info":{},"wdgs":[{"name":"a","folder":"Clown","x":1,"y":2,"zoom":1}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    QPointer<TZubitBase> survivor = RunningWidgets[0];
    // Three times the delay lets the pending close come due. Were it to go by the bare address, it
    // could free the new theme's fish.
    QTest::qWait(TAquarium::CloseDelayMs * 3);
    EXPECT_FALSE(survivor.isNull());
    EXPECT_EQ(RunningWidgets.size(), 1);
    aquarium->CloseWidgetThread(nullptr);
}

}  // namespace
