// The theme document read into fish and the desktop written back into it.
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

#include "themes/ThemeDocument.h"
#include "widgets/FishFixture.h"

namespace {

// Loads theme documents from a temporary data folder into running fish and checks what a later
// save writes back. Most tests write a document, call loadTheme, look at RunningWidgets and the
// globals for the current theme, change something, then read the file again as bytes or as parsed
// JSON. Those globals are reset before each test, so no document is current until a load sets
// CurThemeFile, and a save before that reaches no file. AddWidget saves by itself, which is why
// several tests never call SaveTheme. The size and depth limits at the end bypass the aquarium and
// call ReadJsonDocument directly.
class ThemeTest : public AquariumTest {
protected:
    // ThemesDir already ends in a slash, so the theme name follows it directly. The result is
    // compared with CurThemeFile as text, so its spelling must match the path loadTheme builds.
    QString DocPath(const QString& theme) {
        return ThemesDir + theme + QStringLiteral("/theme.fwkt");
    }
    // Touches the disk alone: the missing theme folder is created and an existing document
    // replaced, but the running fish stay as they are until the next loadTheme.
    void WriteTheme(const QString& theme, const QByteArray& bytes) {
        WriteText(DocPath(theme), bytes);
    }
    // As written, members in the written order.
    TJson SavedDoc(const QString& theme) {
        // The last two arguments mean no parser callback and no exceptions, so malformed text
        // gives a discarded value instead of a throw that would end the test.
        return TJson::parse(DecodeDocumentText(ReadBytes(DocPath(theme))).toStdString(), nullptr,
                            false);
    }
    // Empty when no settings file exists, so a check that some text is absent also passes if
    // nothing was ever written.
    QByteArray Settings() { return ReadBytes(SettingsFile); }
};

// This is the exact layout a save must produce: UTF-8 mark, two-space indent, "info" before
// "wdgs", and a final newline. The zoom of 0.9 is the delicate part, because a float 0.9 widened
// to double prints as 0.8999999761581421 unless the writer rounds it.
const char kReefDocument[] =
    "\xEF\xBB\xBF{\n"
    "  \"info\": {\n"
    "    \"name\": \"Reef\",\n"
    "    \"folder\": \"Reef\",\n"
    "    \"author\": \"Ann\",\n"
    "    \"email\": \"ann@example.org\",\n"
    "    \"url\": \"https://example.org\",\n"
    "    \"ver\": \"1.0\",\n"
    "    \"description\": \"Two fish, one zoomed\"\n"
    "  },\n"
    "  \"wdgs\": [\n"
    "    {\n"
    "      \"name\": \"Clown fish\",\n"
    "      \"folder\": \"Clown\",\n"
    "      \"x\": 120,\n"
    "      \"y\": 340,\n"
    "      \"zoom\": 0.9\n"
    "    },\n"
    "    {\n"
    "      \"name\": \"Tang\",\n"
    "      \"folder\": \"Tang\",\n"
    "      \"x\": -30,\n"
    "      \"y\": 5,\n"
    "      \"zoom\": 1.0\n"
    "    }\n"
    "  ]\n"
    "}\n";

TEST_F(ThemeTest, RoundTripIsByteExact) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    WriteTheme(QStringLiteral("Reef"), kReefDocument);
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 2);
    EXPECT_EQ(CurThemeInfo.author, QStringLiteral("Ann"));
    EXPECT_EQ(CurThemeFile, DocPath(QStringLiteral("Reef")));
    EXPECT_EQ(CurThemeDir, ThemesDir + QStringLiteral("Reef/"));
    EXPECT_EQ(RunningWidgets[0]->wi.name, QStringLiteral("Clown fish"));
    EXPECT_FLOAT_EQ(RunningWidgets[0]->Zoom(), 0.9f);
    // A place left of the screen is kept as written and not moved into view.
    EXPECT_EQ(RunningWidgets[1]->Left(), -30);

    // Replacing the file first makes the comparison meaningful: an untouched document would equal
    // itself even if SaveTheme did nothing. It also shows that the save works from memory and
    // needs nothing from the old text.
    WriteTheme(QStringLiteral("Reef"), "changed");
    aquarium->SaveTheme();
    EXPECT_EQ(ReadBytes(DocPath(QStringLiteral("Reef"))), QByteArray(kReefDocument));
}

// The input has its members in another order, "dt" in two places and two keys the format does not
// know, so the checks on order and absence cannot pass by copying the input through.
TEST_F(ThemeTest, SavingRecordsPlacesAndZoomAndDropsDatesAndUnknownKeys) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Reef"),
               R"({"extra":1,"wdgs":[{"dt":45000.5,"folder":"Clown","colour":"red","x":1,"y":2}],
                   "info":{"dt":45000,"name":"Reef"}})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    // Moves the control alone and keeps its size. The saved 640 and 480 must therefore come from
    // the fish's present bounds, not from the 1 and 2 it was loaded with.
    RunningWidgets[0]->setBounds(640, 480, RunningWidgets[0]->Width(), RunningWidgets[0]->Height());
    // The index depends on the order of the zoom menu; adding an entry before the 70% one makes
    // this click choose another zoom.
    RunningWidgets[0]->ZoomMenuClick(RunningWidgets[0]->ZoomItems()[13]);  // 70%
    aquarium->SaveTheme();

    const QByteArray bytes = ReadBytes(DocPath(QStringLiteral("Reef")));
    // Searches the raw bytes, not the keys, so even a key such as "width" would trip it, since
    // those letters contain "dt".
    EXPECT_FALSE(bytes.contains("dt"));
    EXPECT_FALSE(bytes.contains("extra"));
    const TJson doc = SavedDoc(QStringLiteral("Reef"));
    // Works as an order check because TJson keeps members as written; a sorting JSON type would
    // put "info" first regardless.
    EXPECT_EQ(doc.begin().key(), "info");
    const TJson& fish = doc["wdgs"][0];
    std::vector<std::string> keys;
    for (auto it = fish.begin(); it != fish.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "folder", "x", "y", "zoom"}));
    EXPECT_EQ(fish["x"], 640);
    EXPECT_EQ(fish["y"], 480);
    // Compared exactly, as double. The fish holds a float, and 0.7f widened is about 0.69999999,
    // so this fails if the writer stores the float without rounding.
    EXPECT_EQ(fish["zoom"].get<double>(), 0.7);
    // The document gave no name, and the save writes an empty one instead of falling back to the
    // folder.
    EXPECT_EQ(fish["name"], "");
    // Saving also copies the present place into the fish's own record, which still held 1 after
    // the load.
    EXPECT_EQ(RunningWidgets[0]->wi.x, 640);
}

// An empty list is a valid theme, unlike a missing document: the name is taken over and must
// already be in the settings file when loadTheme returns.
TEST_F(ThemeTest, EmptyFishListLoadsNoFishAndRecordsTheName) {
    WriteTheme(QStringLiteral("Empty"), R"({"info":{"name":"E"},"wdgs":[]})");
    aquarium->loadTheme(QStringLiteral("Empty"), false);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_EQ(ThemeName, QStringLiteral("Empty"));
    EXPECT_TRUE(Settings().contains("ThemeName=Empty"));
}

TEST_F(ThemeTest, WithoutInfoTheNextSaveWritesSevenEmptyStrings) {
    // Left-over text from an earlier theme; without a reset during the load it would end up in the
    // document of "Bare".
    CurThemeInfo.name = QStringLiteral("previous theme");
    WriteTheme(QStringLiteral("Bare"), R"({"wdgs":[]})");
    aquarium->loadTheme(QStringLiteral("Bare"), false);
    EXPECT_EQ(CurThemeInfo.name, QString());
    aquarium->SaveTheme();
    const TJson doc = SavedDoc(QStringLiteral("Bare"));
    const TJson& info = doc["info"];
    std::vector<std::string> keys;
    for (auto it = info.begin(); it != info.end(); ++it) {
        keys.push_back(it.key());
        EXPECT_EQ(it.value(), "");
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "folder", "author", "email", "url", "ver",
                                              "description"}));
    // The type is checked as well because empty() is also true for a JSON null, so a null list
    // would otherwise pass.
    EXPECT_TRUE(doc["wdgs"].is_array() && doc["wdgs"].empty());
}

// A zoom may be a number or text, and text is trimmed: " 0.5 " gives 0.5. The rest fall back to 1:
// "0.05" is too small, "abc" is no number, the third has no zoom and the last is null. The x
// values 1 to 6 follow the order of the expected array.
TEST_F(ThemeTest, ZoomTextsAndMissingZoomsLoadAsOne) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Z"), R"({"wdgs":[
        {"folder":"Clown","x":1,"y":1,"zoom":"0.05"},
        {"folder":"Clown","x":2,"y":2,"zoom":"abc"},
        {"folder":"Clown","x":3,"y":3},
        {"folder":"Clown","x":4,"y":4,"zoom":" 0.5 "},
        {"folder":"Clown","x":5,"y":5,"zoom":0.5},
        {"folder":"Clown","x":6,"y":6,"zoom":null}]})");
    aquarium->loadTheme(QStringLiteral("Z"), false);
    ASSERT_EQ(RunningWidgets.size(), 6);
    const float expected[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(RunningWidgets[i]->Zoom(), expected[i]) << i;
}

// Nine elements give four fish: the first, seventh, eighth and ninth. "../Widgets/Tang" would lead
// to the installed Tang if it were joined to the Widgets path, so it is skipped for its form and
// not because nothing is there. The bare 5 shows that an element of the wrong type does not stop
// those after it.
TEST_F(ThemeTest, ElementsWithoutAFolderAreSkippedAndTheirNeighboursLoad) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    WriteTheme(QStringLiteral("Gaps"), R"({"wdgs":[
        {"folder":"Clown","x":10,"y":10},
        {"name":"no folder","x":20,"y":20},
        {"folder":"   ","x":25,"y":25},
        5,
        {"folder":"Nobody","x":27,"y":27},
        {"folder":"../Widgets/Tang","x":28,"y":28},
        {"folder":"Tang","x":30,"y":30},
        {"folder":"Clown","y":40},
        {"folder":"Clown"}]})");
    aquarium->loadTheme(QStringLiteral("Gaps"), false);
    ASSERT_EQ(RunningWidgets.size(), 4);
    EXPECT_EQ(RunningWidgets[0]->wi.folder, QStringLiteral("Clown"));
    EXPECT_EQ(RunningWidgets[1]->wi.folder, QStringLiteral("Tang"));
    // Tells the two Tang elements apart: 30 is the plain one, 28 would be the one with the path.
    EXPECT_EQ(RunningWidgets[1]->Left(), 30);
    // A missing "x" reads as -1; only a place missing altogether is settled at (100, 100).
    EXPECT_EQ(RunningWidgets[2]->Left(), -1);
    EXPECT_EQ(RunningWidgets[2]->Top(), 40);
    EXPECT_EQ(RunningWidgets[3]->Left(), 100);
    EXPECT_EQ(RunningWidgets[3]->Top(), 100);
}

TEST_F(ThemeTest, TwoFishOfOneFolderAreWrittenAsTwoElementsInListOrder) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Pair"), R"({"wdgs":[{"folder":"Clown","x":1,"y":1}]})");
    aquarium->loadTheme(QStringLiteral("Pair"), false);
    // The new fish has no place and so lands at (100, 100), while the first keeps x = 1; the two x
    // values below thus prove the order. This call also writes the document.
    TZubitBase* second = aquarium->AddWidget(QStringLiteral("Clown"));
    ASSERT_TRUE(second);
    const TJson doc = SavedDoc(QStringLiteral("Pair"));
    ASSERT_EQ(doc["wdgs"].size(), 2u);
    EXPECT_EQ(doc["wdgs"][0]["x"], 1);
    EXPECT_EQ(doc["wdgs"][1]["x"], 100);
}

TEST_F(ThemeTest, AFolderWithOnlyAWallpaperClearsTheFishAndKeepsTheName) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Default"), R"({"info":{"name":"Old"},"wdgs":[{"folder":"Clown"}]})");
    aquarium->loadTheme(QStringLiteral("Default"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    // Creates the folder "Bare" as a side effect, with a picture but no theme.fwkt in it.
    WriteText(ThemesDir + QStringLiteral("Bare/wall.jpg"), "jpeg");
    QStringList walls;
    aquarium->OnLoadWallpaper = [&](const QString& path) { walls << path; };

    aquarium->loadTheme(QStringLiteral("Bare"), true);
    EXPECT_EQ(walls, QStringList{ThemesDir + QStringLiteral("Bare/wall.jpg")});
    EXPECT_TRUE(RunningWidgets.isEmpty());
    // The name and the current file part ways here: ThemeName stays with the last theme that had a
    // document, while CurThemeFile already points into "Bare".
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    EXPECT_EQ(CurThemeFile, DocPath(QStringLiteral("Bare")));
    EXPECT_FALSE(Settings().contains("ThemeName=Bare"));

    // The save inside this call creates the document, which works because the folder exists.
    ASSERT_TRUE(aquarium->AddWidget(QStringLiteral("Clown")));
    const TJson doc = SavedDoc(QStringLiteral("Bare"));
    EXPECT_EQ(doc["wdgs"].size(), 1u);
    EXPECT_EQ(doc["info"]["name"], "") << "the previous theme's description is not carried over";
}

// The folder holds no picture, yet the callback must run once when asked for, so this counts calls
// and ignores the path.
TEST_F(ThemeTest, WallpaperOnlyWhenAsked) {
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[]})");
    int walls = 0;
    aquarium->OnLoadWallpaper = [&](const QString&) { ++walls; };
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    EXPECT_EQ(walls, 0);
    aquarium->loadTheme(QStringLiteral("Reef"), true);
    EXPECT_EQ(walls, 1);
}

TEST_F(ThemeTest, ClockIsPausedWhileLoadingAndPutBackAfterwards) {
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[]})");
    bool pausedDuringLoad = false;
    // The callback runs in the middle of loadTheme, which makes it a probe for the state of the
    // clock at that moment.
    aquarium->OnLoadWallpaper = [&](const QString&) { pausedDuringLoad = AniThread->IsPause(); };
    aquarium->loadTheme(QStringLiteral("Reef"), true);
    EXPECT_TRUE(pausedDuringLoad);
    EXPECT_FALSE(AniThread->IsPause());

    // A clock paused because the aquarium is hidden stays paused.
    AniThread->SetIsPause(true);
    aquarium->loadTheme(QStringLiteral("Reef"), true);
    EXPECT_TRUE(AniThread->IsPause());
    // Puts the clock back in motion, otherwise the last check could not tell a restored clock from
    // one left paused.
    AniThread->SetIsPause(false);

    // Also when the load ends early for a missing document.
    pausedDuringLoad = false;
    // There is no such folder, but the callback is still expected, so the wallpaper step has to
    // come before the load gives up on the document.
    aquarium->loadTheme(QStringLiteral("Missing"), true);
    EXPECT_TRUE(pausedDuringLoad);
    EXPECT_FALSE(AniThread->IsPause());
}

// The current folder and file move to the missing theme although the name does not. Later saves
// then aim at a folder that does not exist instead of at the previous theme.
TEST_F(ThemeTest, MissingDocumentKeepsTheNameAndWritesNoSettings) {
    aquarium->loadTheme(QStringLiteral("Nowhere"), false);
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    EXPECT_FALSE(QFileInfo::exists(SettingsFile));
    EXPECT_EQ(CurThemeDir, ThemesDir + QStringLiteral("Nowhere/"));
    EXPECT_EQ(CurThemeFile, DocPath(QStringLiteral("Nowhere")));
}

// The saves after a switch to a theme without a folder go nowhere: not into the document of
// the theme shown before, whose fish would be lost.
TEST_F(ThemeTest, SavesAfterASwitchToAMissingThemeLeaveThePreviousDocument) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[{"folder":"Clown","x":3,"y":4}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    // Both snapshots are taken after the load, when the settings already name "Reef", so any later
    // write shows as a difference.
    const QByteArray reef = ReadBytes(DocPath(QStringLiteral("Reef")));
    const QByteArray settings = Settings();
    aquarium->loadTheme(QStringLiteral("Nowhere"), false);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    aquarium->AddWidget(QStringLiteral("Clown"));  // saves
    // With the list now empty, a save that still reached "Reef" would wipe its one fish.
    aquarium->closeTheme();
    aquarium->SaveTheme();
    EXPECT_EQ(ReadBytes(DocPath(QStringLiteral("Reef"))), reef);
    EXPECT_EQ(Settings(), settings);
    EXPECT_EQ(ThemeName, QStringLiteral("Reef"));
    // A save must not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + QStringLiteral("Nowhere")));
}

// Loading is all or nothing: the first element is complete and its folder installed, yet no Clown
// appears. The name is still recorded, because the document exists, and the old description is
// cleared.
TEST_F(ThemeTest, TruncatedDocumentLoadsNoFishButRecordsTheName) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    QByteArray doc(kReefDocument);
    // The first match is the name in the second element, so the text stops in the middle of that
    // object.
    doc.truncate(doc.indexOf("\"Tang\""));
    WriteTheme(QStringLiteral("Cut"), doc);
    CurThemeInfo.name = QStringLiteral("previous");
    aquarium->loadTheme(QStringLiteral("Cut"), false);
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_EQ(ThemeName, QStringLiteral("Cut"));
    EXPECT_EQ(CurThemeInfo.name, QString());
}

class UnsafeThemeNames : public ThemeTest, public ::testing::WithParamInterface<const char*> {};

// A refused name must leave everything alone, unlike a missing theme, which clears the fish and
// moves the current folder.
TEST_P(UnsafeThemeNames, AreRefusedBeforeAnythingChanges) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Default"), R"({"wdgs":[{"folder":"Clown"}]})");
    aquarium->loadTheme(QStringLiteral("Default"), false);
    // Joined to the Themes path, ".." leads here. The list is empty, so accepting that name would
    // take the one fish away and the size check would notice.
    WriteText(DataRoot + QStringLiteral("theme.fwkt"), R"({"wdgs":[]})");  // bait for ".."
    const QString dirBefore = CurThemeDir;
    aquarium->loadTheme(QString::fromUtf8(GetParam()), true);
    EXPECT_EQ(RunningWidgets.size(), 1);
    // Needed for "../Themes/Default", which leads to the very theme being shown: its fish count
    // and name would match, but the folder text would not.
    EXPECT_EQ(CurThemeDir, dirBefore);
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeThemeNames,
                         ::testing::Values("", ".", "..", "../Themes/Default", "a/b", "a\\b",
                                           "/tmp"));

// Documents come from Windows machines in whatever encoding their editor chose.
struct EncodingCase {
    // Serves as the test's name suffix too, so it must be unique and hold only letters, digits or
    // underscores. "Windows1252" is also compared as text to choose the expected name.
    const char* name;
    QByteArray bytes;
};

// Without the mark, nothing but the pattern of zero bytes tells the two byte orders apart.
QByteArray Utf16(const QString& text, QStringConverter::Encoding e, bool bom) {
    QStringEncoder enc(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // The encoder returns a lazy object that refers to enc. The QByteArray return type forces the
    // conversion while enc still exists; returning auto would not.
    return enc(text);
}

const QString kAccentedDoc =
    QString::fromUtf8(R"({"info":{"name":"R\u00e9cif"},"wdgs":[{"name":"Poisson-cl)"
                      "\xC3\xA9"
                      R"(","folder":"Clown","x":5,"y":6,"zoom":1}]})");

std::vector<EncodingCase> EncodingCases() {
    // Every character here is below U+0100, so the accent becomes the single byte E9. Followed by
    // an ASCII character that is not valid UTF-8.
    QByteArray cp1252 = kAccentedDoc.toLatin1();
    // In Latin-1 the byte 80 is a control character, so the euro sign separates a true
    // Windows-1252 decoder from a Latin-1 one.
    cp1252.replace("cl\xE9", "cl\xE9 \x80");  // the euro sign sits at 0x80 in Windows-1252
    return {
        {"Utf8Bom", "\xEF\xBB\xBF" + kAccentedDoc.toUtf8()},
        {"Utf8", kAccentedDoc.toUtf8()},
        {"Utf16LeBom", Utf16(kAccentedDoc, QStringConverter::Utf16LE, true)},
        {"Utf16Le", Utf16(kAccentedDoc, QStringConverter::Utf16LE, false)},
        {"Utf16BeBom", Utf16(kAccentedDoc, QStringConverter::Utf16BE, true)},
        {"Utf16Be", Utf16(kAccentedDoc, QStringConverter::Utf16BE, false)},
        {"Windows1252", cp1252},
    };
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of EncodingCase.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class DocumentEncodings : public ThemeTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(DocumentEncodings, AreRecognised) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Enc"), GetParam().bytes);
    aquarium->loadTheme(QStringLiteral("Enc"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    // The string_view makes this compare text; two char pointers would be compared by address.
    const QString expected = QString::fromUtf8(std::string_view(GetParam().name) == "Windows1252"
                                                   ? "Poisson-cl\xC3\xA9 \xE2\x82\xAC"
                                                   : "Poisson-cl\xC3\xA9");
    EXPECT_EQ(RunningWidgets[0]->wi.name, expected);
    // The literal is split because a hex escape takes as many hex digits as follow, and the "c" of
    // "cif" is one.
    EXPECT_EQ(CurThemeInfo.name, QString::fromUtf8("R\xC3\xA9"
                                                   "cif"));
    // Written back as UTF-8 with its mark.
    aquarium->SaveTheme();
    const QByteArray saved = ReadBytes(DocPath(QStringLiteral("Enc")));
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF{\n  \"info\""));
    EXPECT_TRUE(saved.contains(expected.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentEncodings, ::testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeTest, ThemeCarryingItsOwnFishIsSavedAfterAnAddition) {
    Install(QStringLiteral("Clown"));
    // Nemo exists only inside the theme, so the save must look for fish folders there as well as
    // among the installed ones; otherwise it would be abandoned.
    MakeFishFolder(ThemesDir + QStringLiteral("Reef/Widgets/Nemo"), 4, 40, 20);
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[{"name":"Nemo","folder":"Nemo","x":3,"y":4}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 1);
    ASSERT_TRUE(aquarium->AddWidget(QStringLiteral("Clown")));
    const TJson doc = SavedDoc(QStringLiteral("Reef"));
    ASSERT_EQ(doc["wdgs"].size(), 2u);
    EXPECT_EQ(doc["wdgs"][0]["folder"], "Nemo");
    EXPECT_EQ(doc["wdgs"][1]["folder"], "Clown");
}

// Leaving out the lost fish would delete it from the document for good, so the whole save is
// dropped: neither is Clown removed nor Tang added.
TEST_F(ThemeTest, AFishWhoseFolderVanishedEverywhereAbandonsTheSave) {
    Install(QStringLiteral("Clown"));
    Install(QStringLiteral("Tang"));
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[{"folder":"Clown","x":3,"y":4}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    const QByteArray before = ReadBytes(DocPath(QStringLiteral("Reef")));
    // Taken away after the load, so the fish is still in the list when AddWidget saves.
    QDir(WidgetsDir + QStringLiteral("Clown")).removeRecursively();
    aquarium->AddWidget(QStringLiteral("Tang"));
    EXPECT_EQ(ReadBytes(DocPath(QStringLiteral("Reef"))), before);
}

TEST_F(ThemeTest, SavingAfterCloseAllWritesAnEmptyList) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[{"folder":"Clown"},{"folder":"Clown"}]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    ASSERT_EQ(RunningWidgets.size(), 2);
    aquarium->closeTheme();
    EXPECT_TRUE(RunningWidgets.isEmpty());
    EXPECT_TRUE(host->Controls().empty());
    // Closing the fish leaves the current document in force, so this save replaces the two
    // elements with an empty list.
    aquarium->SaveTheme();
    EXPECT_TRUE(ReadBytes(DocPath(QStringLiteral("Reef"))).contains("\"wdgs\": []"));
}

// Before the first theme is loaded (the program ending during its start) no document is the
// current one: the remembered theme's document keeps its fish, whatever is open.
TEST_F(ThemeTest, SaveWithoutACurrentThemeWritesNothing) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Default"), R"({"wdgs":[{"folder":"Clown","x":3,"y":4}]})");
    const QByteArray before = ReadBytes(DocPath(QStringLiteral("Default")));
    // Both conditions matter: the folder of "Default" is already set, and only the empty file path
    // marks that no document has been loaded.
    ASSERT_TRUE(CurThemeFile.isEmpty());
    ASSERT_EQ(CurThemeDir, ThemesDir + QStringLiteral("Default/"));
    // Placed at (50, 60) so that a save into "Default" would show up as a change from (3, 4).
    ASSERT_TRUE(aquarium->loadWidget(Info(QStringLiteral("Clown"), 50, 60)));
    aquarium->SaveTheme();
    EXPECT_EQ(ReadBytes(DocPath(QStringLiteral("Default"))), before);
    // A bare file name would land in the working directory, which is where a save with an empty
    // folder path would go.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("theme.fwkt")));
}

// A write that fails half-way (here: the file-size limit, as a full disk would) leaves the
// previous document whole. Tests run as root, where a read-only folder stops nothing.
TEST_F(ThemeTest, AFailedWriteLeavesThePreviousDocument) {
    Install(QStringLiteral("Clown"));
    WriteTheme(QStringLiteral("Reef"), R"({"wdgs":[]})");
    aquarium->loadTheme(QStringLiteral("Reef"), false);
    const QByteArray before = ReadBytes(DocPath(QStringLiteral("Reef")));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process; ignored, it lets the write return an error that the
    // save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // One fish and seven description members need far more than 64 bytes, so the write must stop
    // part-way. Only the soft limit is lowered, which allows raising it again.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TZubitBase* fish = aquarium->AddWidget(QStringLiteral("Clown"));
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // may go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The failed save does not undo the addition.
    EXPECT_TRUE(fish);
    EXPECT_EQ(ReadBytes(DocPath(QStringLiteral("Reef"))), before);
    EXPECT_EQ(QDir(ThemesDir + QStringLiteral("Reef")).entryList(QDir::Files),
              QStringList{QStringLiteral("theme.fwkt")})
        << "no temporary file is left behind";
}

TEST_F(ThemeTest, WritingOntoAFolderFailsAndLeavesIt) {
    const QString target = ThemesDir + QStringLiteral("Reef/theme.fwkt");
    // Makes a directory with the document's name, which a file cannot replace.
    QDir().mkpath(target);
    EXPECT_FALSE(WriteFileAtomically(target, "{}"));
    EXPECT_TRUE(QFileInfo(target).isDir());
    // The missing parent folder is not created; the write just reports failure.
    EXPECT_FALSE(WriteFileAtomically(ThemesDir + QStringLiteral("Missing/theme.fwkt"), "{}"));
}

}  // namespace

// Documents from anyone: what is read in linear time, and what is too big or too deep to be
// read at all (treated like a malformed document).
TEST(ThemeDocumentLimits, LargeDocumentsLoadOrAreRefusedAsMalformed) {
    QTemporaryDir tmp;
    // 10 001 elements of about 15 bytes come to some 150 kB, well under 1 MiB, so the count alone
    // decides that case.
    const auto fishList = [](int count) {
        std::string text = R"({"info":{"name":"Big"},"wdgs":[)";
        for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + R"({"folder":"a"})";
        return text + "]}";
    };
    // An entry takes six characters plus its digits. 70 000 keys make about 759 000 bytes, under
    // the 1 048 576 of 1 MiB; 100 000 make about 1 089 000, just over it.
    const auto manyKeys = [](int count) {
        std::string text = R"({"info":{)";
        for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        return text + R"(},"wdgs":[]})";
    };
    // The outer object and the "wdgs" array are the first two levels, so 64 levels need 62 more
    // brackets; depth must be at least 2. Half a million levels stay near 1 000 000 bytes, so
    // depth and not size refuses them.
    const auto nested = [](int depth) {
        return R"({"info":{},"wdgs":[)" + std::string(depth - 2, '[') +
               std::string(depth - 2, ']') + "]}";
    };
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    const std::vector<Case> cases = {
        // an ordered object searched every member for each new key: hours for such documents
        {"70 000 keys in one object", manyKeys(70000), true},
        {"over 1 MiB", manyKeys(100000), false},
        {"10 000 fish", fishList(10000), true},
        {"10 001 fish", fishList(10001), false},
        {"64 levels", nested(64), true},
        {"65 levels", nested(65), false},
        {"half a million levels", nested(500000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.filePath("theme.fwkt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.data(), qint64(c.text.size()));
        // Flushes the buffer before ReadJsonDocument opens the same path; the next case truncates
        // and reuses it.
        file.close();
        EXPECT_EQ(ReadJsonDocument(path).has_value(), c.loads);
    }
}
