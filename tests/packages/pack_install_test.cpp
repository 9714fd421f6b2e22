// Packing installed fish and themes, installing the packages into fresh data folders, the
// replace question and the command-line entry point.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "PackagesTestSupport.h"
#include "themes/PackageInstaller.h"

using namespace packages_test;

namespace {

// Files of a folder by relative path and content.
std::map<QString, QByteArray> FilesOf(const QString& folder) {
    std::map<QString, QByteArray> files;
    // TreeSnapshot marks a directory with the word "folder" and a file with the hex SHA-256 of its
    // content, so the values here are digests, not file bytes. A hex digest can't equal "folder",
    // so the test drops directories alone. Empty subfolders therefore don't count when two of
    // these maps are compared.
    for (const auto& [rel, hash] : TreeSnapshot(folder))
        if (hash != "folder") files[rel] = hash;
    return files;
}

// Both suites use the fixture unchanged; separate names let a test filter run packing or
// installing alone.
class PackTest : public PackagesFixture {};
class InstallTest : public PackagesFixture {};

// Six fish entries, of which a pack with Nemo and Dory installed takes two folders: Nemo once
// although it is listed twice, then Dory. Ghost is never installed by these tests, one entry has
// no folder, and "../Themes" would climb out of the fish folder. Tests that need a missing or
// linked fish rely on these names too.
const QByteArray kReefDocument = R"({
  "info": {"name": "Reef", "folder": "Reef"},
  "wdgs": [
    {"name": "Nemo", "folder": "Nemo", "x": 10, "y": 20, "zoom": 1},
    {"name": "Nemo again", "folder": "Nemo"},
    {"name": "Ghost", "folder": "Ghost"},
    {"name": "no folder at all"},
    {"name": "climber", "folder": "../Themes"},
    {"name": "Dory", "folder": "Dory"}
  ]
})";

}  // namespace

TEST_F(PackTest, FishPackageHoldsRelativeEntriesAndRoundTrips) {
    MakeFish("Nemo");
    // Guards the precondition: the output folder isn't there yet, so PackWidget has to create it
    // itself.
    ASSERT_FALSE(QFileInfo::exists(PackagedDir));
    QString path;
    PackWidget("Nemo", path);
    EXPECT_EQ(path, PackagedDir + "Nemo.fwwp");
    // Exactly one reveal, for the finished package.
    EXPECT_EQ(revealed, QStringList{path});
    // Entry names start at the data root, not at the fish folder, which is what lets an install
    // put them under any other root. The list is compared in order, so the order in which files
    // are packed matters here.
    EXPECT_EQ(ZipEntryNames(path),
              (QStringList{"Widgets/Nemo/extra/notes.txt", "Widgets/Nemo/right.png",
                           "Widgets/Nemo/skin.ini"}));
    // Has to be taken before UseDataRoot, because WidgetsDir points into the new root afterwards.
    // The package path is absolute and stays valid across the switch.
    const auto original = FilesOf(WidgetsDir + "Nemo");

    UseDataRoot(tmp.filePath("fresh") + "/");
    // No answers are queued: a fresh data folder has nothing to replace, so any box at all would
    // show up in `shown` and fail the check below.
    TMessageBoxAnswerer answerer;
    QString result;
    ImportWidgetPackage(path, result);
    EXPECT_EQ(result, WidgetsDir + "Nemo/skin.ini");
    EXPECT_EQ(FilesOf(WidgetsDir + "Nemo"), original);
    EXPECT_TRUE(answerer.shown.empty());
    // Nothing but the fish arrived: no staging folder is left behind.
    EXPECT_EQ(QDir(DataRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Themes", "Widgets"}));
}

TEST_F(PackTest, ThemePackageCarriesEachInstalledFishOnceAndRoundTrips) {
    MakeFish("Nemo", 1);
    MakeFish("Dory", 2);
    // Installed but not named in the document, so it must be missing both from the package and
    // from the fresh folder.
    MakeFish("Unused", 3);
    MakeTheme("Reef", kReefDocument);
    QString path;
    PackTheme("Reef", path);
    ASSERT_EQ(path, PackagedDir + "Reef.fwtp");
    // The theme's own files come first, then the fish in document order, which is why Nemo
    // precedes Dory here. Ghost, the entry without a folder and the climbing one add nothing, and
    // none of them stops the pack.
    EXPECT_EQ(ZipEntryNames(path),
              (QStringList{"Themes/Reef/theme.fwkt", "Themes/Reef/wall.jpg",
                           "Widgets/Nemo/extra/notes.txt", "Widgets/Nemo/right.png",
                           "Widgets/Nemo/skin.ini", "Widgets/Dory/extra/notes.txt",
                           "Widgets/Dory/right.png", "Widgets/Dory/skin.ini"}));
    const auto theme = FilesOf(ThemesDir + "Reef");
    const auto nemo = FilesOf(WidgetsDir + "Nemo");

    UseDataRoot(tmp.filePath("fresh") + "/");
    TMessageBoxAnswerer answerer;
    QString result;
    ImportThemePackage(path, result);
    // The marker matches "Theme.fwkt" in any letter case; the result is the file on disk.
    EXPECT_EQ(result, ThemesDir + "Reef/theme.fwkt");
    EXPECT_EQ(FilesOf(ThemesDir + "Reef"), theme);
    EXPECT_EQ(FilesOf(WidgetsDir + "Nemo"), nemo);
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "Dory/skin.ini"));
    EXPECT_FALSE(QFileInfo::exists(WidgetsDir + "Unused"));
    EXPECT_TRUE(answerer.shown.empty());
}

TEST_F(PackTest, NamesOutsideAsciiSurviveTheRoundTrip) {
    MakeFish("Fächerfisch 魚");
    QString path;
    PackWidget("Fächerfisch 魚", path);
    // Only the package's file name has its space turned into an underscore. The entries inside
    // keep the folder's real name, otherwise the fish would be installed under a different one.
    EXPECT_EQ(path, PackagedDir + "Fächerfisch_魚.fwwp");
    EXPECT_TRUE(ZipEntryNames(path).contains("Widgets/Fächerfisch 魚/skin.ini"));
    const auto fish = FilesOf(WidgetsDir + "Fächerfisch 魚");
    UseDataRoot(tmp.filePath("fresh") + "/");
    QString result;
    ImportWidgetPackage(path, result);
    EXPECT_EQ(result, WidgetsDir + "Fächerfisch 魚/skin.ini");
    EXPECT_EQ(FilesOf(WidgetsDir + "Fächerfisch 魚"), fish);
}

TEST_F(PackTest, NamesAreValidUniqueAndUnknownForBlank) {
    MakeFish("Clown Fish");
    QString first, second;
    PackWidget("Clown Fish", first);
    // Packing the same fish again must not overwrite the first package; the second gets "(1)"
    // before the extension.
    PackWidget("Clown Fish", second);
    EXPECT_EQ(first, PackagedDir + "Clown_Fish.fwwp");
    EXPECT_EQ(second, PackagedDir + "Clown_Fish(1).fwwp");
    EXPECT_EQ(ZipEntryNames(second).first(), "Widgets/Clown Fish/extra/notes.txt");

    // A blank name packs the folder "unknown"; without it the result stays the output folder.
    const QString out = tmp.filePath("out");
    QString result;
    BuildPackage(DataRoot, WidgetsDir, out, result, nullptr, ".fwwp", "  ");
    EXPECT_EQ(result, out);
    // The name is blank in both calls, so the newly made folder is the one thing that changes the
    // outcome from the bare output folder to a package path.
    MakeFish("unknown");
    BuildPackage(DataRoot, WidgetsDir, out, result, nullptr, ".fwwp", " ");
    EXPECT_EQ(result, out + "/unknown.fwwp");

    // Characters a file name cannot hold are dropped from the package name.
    MakeFish("Fish* Blue?");
    // "Fish* Blue?" loses the asterisk and the question mark and its space becomes an underscore,
    // giving "Fish_Blue".
    PackWidget("Fish* Blue?", result);
    EXPECT_EQ(result, PackagedDir + "Fish_Blue.fwwp");
}

TEST_F(PackTest, NothingIsPackedThroughALink) {
    // A fish and a theme folder that are links to private files, and a theme naming a
    // linked fish: the links' targets never get into a package.
    QTemporaryDir secrets;
    ASSERT_TRUE(WriteBytes(secrets.filePath("id_rsa"), "private key"));
    // With a valid document behind the link, "Linked" would pass for a complete theme; being a
    // link is the only reason left to refuse it.
    ASSERT_TRUE(WriteBytes(secrets.filePath("theme.fwkt"), kReefDocument));
    ASSERT_TRUE(QFile::link(secrets.path(), WidgetsDir + "Nemo"));
    ASSERT_TRUE(QFile::link(secrets.path(), ThemesDir + "Linked"));
    MakeFish("Dory");
    MakeTheme("Reef", kReefDocument);  // names Nemo and Dory

    TMessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    QString fish, theme, reef;
    PackWidget("Nemo", fish);
    PackTheme("Linked", theme);
    EXPECT_EQ(fish, "");
    EXPECT_EQ(theme, "");
    EXPECT_EQ(answerer.shown.size(), 2u);  // "Folder not Exists" for each
    // The linked Nemo is left out of the theme package like a fish that isn't installed, while the
    // theme itself still packs. That is why the path must not be empty here.
    PackTheme("Reef", reef);
    ASSERT_FALSE(reef.isEmpty());
    for (const QString& name : ZipEntryNames(reef))
        EXPECT_FALSE(name.contains("Nemo")) << name.toStdString();
    for (const QString& package : QDir(PackagedDir).entryList(QDir::Files))
        EXPECT_FALSE(ReadBytes(PackagedDir + package).contains("private key"))
            << package.toStdString();
}

TEST_F(PackTest, MissingSourcesAreReportedAndUnparsableDocumentsSilentlyIgnored) {
    MakeTheme("NoDoc", "{}");
    // The folder stays and only the document goes, so this case reaches the "Theme not Exists"
    // message instead of the "Folder not Exists" one.
    QFile::remove(ThemesDir + "NoDoc/theme.fwkt");
    MakeTheme("Broken", "{ this is not json");
    struct Case {
        bool theme;
        QString name;
        QString message;  // empty: no message
    };
    // Messages are compared to the letter: the fish one ends in a full stop, while the theme one
    // has a slash after the name and no full stop. "../Themes" does exist on disk, yet it is
    // reported as missing because the name leaves the fish folder.
    const std::vector<Case> cases = {
        {false, "Ghost", "Folder not Exists \"" + WidgetsDir + "Ghost\"."},
        {false, "../Themes", "Folder not Exists \"" + WidgetsDir + "../Themes\"."},
        {false, "   ", ""},
        {true, "Ghost", "Folder not Exists \"" + ThemesDir + "Ghost/\""},
        {true, "NoDoc", "Theme not Exists \"" + ThemesDir + "NoDoc/theme.fwkt\""},
        {true, "Broken", ""},
        {true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TMessageBoxAnswerer answerer;
        // A value left over from before shows whether the output is cleared on every one of these
        // paths, the silent ones included.
        QString path = "stale";
        if (c.theme)
            PackTheme(c.name, path);
        else
            PackWidget(c.name, path);
        EXPECT_TRUE(path.isEmpty());
        EXPECT_EQ(answerer.Texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (!answerer.shown.empty()) {
            EXPECT_EQ(answerer.shown[0].buttons, QMessageBox::Ok);
        }
    }
    EXPECT_TRUE(revealed.isEmpty());
    // Holds whether the output folder was never created or was created and left empty.
    EXPECT_TRUE(QDir(PackagedDir).isEmpty());
}

TEST_F(InstallTest, ReplacingAnInstalledFishAsksOnceAndCancelWritesNothing) {
    MakeFish("Nemo", 1);
    QString package;
    PackWidget("Nemo", package);
    const auto packed = FilesOf(WidgetsDir + "Nemo");
    // The installed copy now differs and has a file the package does not carry.
    ASSERT_TRUE(WriteBytes(WidgetsDir + "Nemo/right.png", "older picture"));
    ASSERT_TRUE(WriteBytes(WidgetsDir + "Nemo/mine.txt", "kept"));
    // Taken after both edits, so the comparison after Cancel covers the changed picture and the
    // extra file as well.
    const auto before = TreeSnapshot(DataRoot);
    const QString question = "Replace Widget?\r\n \"" + WidgetsDir + "Nemo/skin.ini\"";

    {
        TMessageBoxAnswerer answerer({QMessageBox::Cancel});
        QString result;
        ImportWidgetPackage(package, result);
        // Declining gives the text "false", while a refused or damaged package gives an empty
        // string; callers can tell the two apart only by this value.
        EXPECT_EQ(result, "false");
        EXPECT_EQ(answerer.Texts(), QStringList{question});
        EXPECT_EQ(answerer.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(TreeSnapshot(DataRoot), before);
    }
    {
        TMessageBoxAnswerer answerer({QMessageBox::Ok});
        QString result;
        ImportWidgetPackage(package, result);
        EXPECT_EQ(result, WidgetsDir + "Nemo/skin.ini");
        EXPECT_EQ(answerer.Texts(), QStringList{question});
        // Replacing merges instead of clearing the folder first: packed files win, so right.png
        // returns to its packed content, and files the package doesn't carry survive.
        auto expected = packed;
        // Built in the same form as the snapshot's values, a hex SHA-256 digest, so that the two
        // maps can be compared directly.
        expected["mine.txt"] = QCryptographicHash::hash("kept", QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(FilesOf(WidgetsDir + "Nemo"), expected);
    }
}

// While the question is open the user renames the fish's folder in another letter case: the
// package replaces that folder, it does not make a second copy of the fish beside it.
TEST_F(InstallTest, AFolderRenamedWhileAskingIsTheOneReplaced) {
    MakeFish("Nemo", 1);
    QString package;
    PackWidget("Nemo", package);
    const auto packed = FilesOf(WidgetsDir + "Nemo");
    ASSERT_TRUE(WriteBytes(WidgetsDir + "Nemo/right.png", "older picture"));
    TMessageBoxAnswerer answerer({QMessageBox::Ok});
    // Runs while the question is showing, after the text with the old spelling was made. The
    // target must therefore be looked up again once the answer is in. A failing ASSERT in here
    // leaves just the lambda; the test body carries on.
    answerer.whileOpen = [this] { ASSERT_TRUE(QDir(WidgetsDir).rename("Nemo", "nemo")); };
    QString result;
    ImportWidgetPackage(package, result);
    ASSERT_EQ(answerer.shown.size(), 1u);
    // On a case-sensitive file system a stale target would create "Nemo" next to "nemo", and this
    // listing would then hold two names.
    EXPECT_EQ(QDir(WidgetsDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"nemo"});
    EXPECT_EQ(result, WidgetsDir + "nemo/skin.ini");
    EXPECT_EQ(FilesOf(WidgetsDir + "nemo"), packed);
}

TEST_F(InstallTest, EveryInstalledFolderOfAThemePackageIsAskedAboutOnce) {
    MakeFish("Nemo", 1);
    MakeFish("Dory", 2);
    MakeTheme("Reef", kReefDocument);
    QString package;
    PackTheme("Reef", package);
    const auto nemo = FilesOf(WidgetsDir + "Nemo");
    // With Dory gone from disk there is nothing of it to replace, so it must not lead to a
    // question.
    ASSERT_TRUE(QDir(WidgetsDir + "Dory").removeRecursively());
    // The edit makes the final comparison meaningful: Nemo can match its packed state only if the
    // install really wrote it again.
    ASSERT_TRUE(WriteBytes(WidgetsDir + "Nemo/skin.ini", "edited"));
    const QString askTheme = "Replace Theme?\r\n \"" + ThemesDir + "Reef/theme.fwkt\"";
    const QString askNemo = "Replace Widget?\r\n \"" + WidgetsDir + "Nemo/skin.ini\"";

    // Declining the fish declines the whole package.
    {
        const auto before = TreeSnapshot(DataRoot);
        // The answers are used in the order of the questions, theme first and fish second. The
        // theme has already been agreed to when the fish is declined, so the unchanged snapshot
        // shows that nothing is written until every question is answered.
        TMessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Cancel});
        QString result;
        ImportThemePackage(package, result);
        EXPECT_EQ(result, "false");
        EXPECT_EQ(answerer.Texts(), (QStringList{askTheme, askNemo}));
        EXPECT_EQ(TreeSnapshot(DataRoot), before);
    }
    // The theme gone, only its installed fish is asked about; Dory comes back unasked.
    ASSERT_TRUE(QDir(ThemesDir + "Reef").removeRecursively());
    TMessageBoxAnswerer answerer({QMessageBox::Ok});
    QString result;
    ImportThemePackage(package, result);
    EXPECT_EQ(result, ThemesDir + "Reef/theme.fwkt");
    EXPECT_EQ(answerer.Texts(), QStringList{askNemo});
    EXPECT_EQ(FilesOf(WidgetsDir + "Nemo"), nemo);
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "Dory/skin.ini"));
}

// What a package may hold: one folder of its kind (a theme may bring fish), nothing beside.
// Refused packages change nothing; accepted ones install their markers under the spelling
// the program looks up.
TEST_F(InstallTest, PackagesHoldOnlyTheirOwnFolders) {
    MakeFish("Nemo", 1);
    MakeTheme("Reef", kReefDocument);
    const QByteArray skin = "[skin]\nname=x\n";
    const QByteArray doc = R"({"info":{"name":"x"},"wdgs":[]})";
    const QString refused = "This package holds files outside its fish or theme folders.";
    struct Case {
        const char* what;
        bool theme;
        std::vector<TZipSpec> entries;
        QString installedMarker;  // empty: refused
    };
    // The refused rows break the rule in one way each: a stray file, a folder of the wrong kind, a
    // second folder of the same kind, or no folder of the package's own kind. The last two rows
    // are accepted, and their oddly cased markers end up as "skin.ini" and "theme.fwkt".
    const std::vector<Case> cases = {
        {"settings", false, {{"Widgets/Fine/skin.ini", skin}, {"settings.ini", "[Root]\n"}}, ""},
        {"another theme's document",
         false,
         {{"Widgets/Fine/skin.ini", skin}, {"Themes/Reef/theme.fwkt", doc}},
         ""},
        {"two fish", false, {{"Widgets/Fine/skin.ini", skin}, {"Widgets/Nemo/right.png", "x"}}, ""},
        {"file beside the fish folders",
         false,
         {{"Widgets/Fine/skin.ini", skin}, {"Widgets/readme.txt", "x"}},
         ""},
        {"no fish folder", false, {{"Widgets/", ""}}, ""},
        {"other top folder", false, {{"Other/Fine/skin.ini", skin}}, ""},
        {"two themes",
         true,
         {{"Themes/New/theme.fwkt", doc}, {"Themes/Other/theme.fwkt", doc}},
         ""},
        {"theme package without a theme", true, {{"Widgets/Fine/skin.ini", skin}}, ""},
        {"marker spelt otherwise",
         false,
         {{"WIDGETS/Fine/", ""}, {"WIDGETS/Fine/SKIN.INI", skin}},
         WidgetsDir + "Fine/skin.ini"},
        {"theme with its fish",
         true,
         {{"themes/New/Theme.FWKT", doc}, {"Widgets/Fine/skin.ini", skin}},
         ThemesDir + "New/theme.fwkt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = tmp.filePath(c.theme ? "p.fwtp" : "p.fwwp");
        ASSERT_TRUE(WriteZip(package, c.entries));
        const auto before = TreeSnapshot(DataRoot);
        TMessageBoxAnswerer answerer({QMessageBox::Ok});
        QString result = "stale";
        // A refusal is reported twice, as the return value and in a message box, and both must
        // carry the same text. Success returns an empty string.
        const QString failure =
            c.theme ? ImportThemePackage(package, result) : ImportWidgetPackage(package, result);
        EXPECT_EQ(result, c.installedMarker);
        if (c.installedMarker.isEmpty()) {
            EXPECT_EQ(failure, refused);
            EXPECT_EQ(answerer.Texts(), QStringList{refused});
            EXPECT_EQ(TreeSnapshot(DataRoot), before);
        } else {
            EXPECT_EQ(failure, "");
            EXPECT_TRUE(answerer.shown.empty());
            EXPECT_TRUE(QFileInfo::exists(c.installedMarker));
            // Both accepted rows install Fine, so leaving it behind would make the later one ask a
            // replace question and fail the check for no messages. New exists only after the theme
            // row.
            ASSERT_TRUE(QDir(WidgetsDir + "Fine").removeRecursively());
            QDir(ThemesDir + "New").removeRecursively();
        }
    }
}

TEST_F(InstallTest, EntriesLandOnExistingFoldersWhateverTheirLetterCase) {
    MakeFish("Nemo");
    const QString package = tmp.filePath("nemo.fwwp");
    // Two spellings of one folder, the second with backslashes. Skin.INI must overwrite the
    // installed skin.ini and left.png must land beside it.
    ASSERT_TRUE(WriteZip(package, {{"widgets/NEMO/Skin.INI", "[skin]\nname=new\n"},
                                   {"Widgets\\nemo\\left.png", "left"}}));
    // A single answer is enough: both entries resolve to the installed Nemo, which is asked about
    // once.
    TMessageBoxAnswerer answerer({QMessageBox::Ok});
    QString result;
    ImportWidgetPackage(package, result);
    // Folders and files are the installed ones, as spelt on disk.
    EXPECT_EQ(result, WidgetsDir + "Nemo/skin.ini");
    EXPECT_EQ(answerer.Texts(),
              QStringList{"Replace Widget?\r\n \"" + WidgetsDir + "Nemo/skin.ini\""});
    EXPECT_EQ(ReadBytes(WidgetsDir + "Nemo/skin.ini"), "[skin]\nname=new\n");
    EXPECT_EQ(ReadBytes(WidgetsDir + "Nemo/left.png"), "left");
    // A folder created under the archive's spelling would appear here as an additional "widgets"
    // on a case-sensitive file system.
    EXPECT_EQ(QDir(DataRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Themes", "Widgets"}));
}

TEST_F(InstallTest, CommandLinePackageLeavesTheCommandForTheMainWindow) {
    MakeFish("Nemo");
    MakeFish("Dory");
    MakeTheme("Reef", kReefDocument);
    MakeFish("Wanda");
    QString fishPackage, themePackage, wandaPackage;
    PackWidget("Nemo", fishPackage);
    PackWidget("Wanda", wandaPackage);
    PackTheme("Reef", themePackage);
    // The extension must be recognised in capitals. The expected command still says "Reef", as
    // that comes from the folder in the package and not from the file's name.
    const QString upperCase = tmp.filePath("REEF.FWTP");
    ASSERT_TRUE(QFile::copy(themePackage, upperCase));
    const QString noMarker = tmp.filePath("nomarker.fwwp");
    const QString otherFiles = tmp.filePath("other.fwwp");
    ASSERT_TRUE(WriteZip(otherFiles, {{"settings.ini", "[Root]\n"}}));
    ASSERT_TRUE(WriteZip(noMarker, {{"Widgets/Loose/readme.txt", "no skin"}}));
    const QString notZip = tmp.filePath("broken.fwwp");
    ASSERT_TRUE(WriteBytes(notZip, "this is not a zip archive"));
    const QString other = tmp.filePath("photo.zip");
    // A perfectly good package under another extension: it must be ignored because of its name,
    // whatever it contains.
    ASSERT_TRUE(QFile::copy(fishPackage, other));

    UseDataRoot(tmp.filePath("fresh") + "/");
    struct Case {
        QString file;
        std::optional<int> end;  // nothing: start-up goes on
        TCmdData command;
        QStringList messages;
    };
    // The order of the rows matters, since they share one data folder. The first REEF.FWTP row
    // installs the theme with Nemo and Dory; only because of that does the Nemo package then ask
    // about replacing, and the repeated theme row too. An end value of 0 means unpacked but
    // nothing to open, 1 means refused.
    const std::vector<Case> cases = {
        {"", {}, {}, {}},
        {tmp.filePath("missing.fwwp"), {}, {}, {}},
        {other, {}, {}, {}},
        {upperCase, {}, {"openthemefolder", "Reef"}, {}},
        {wandaPackage, {}, {"openwidgetfolder", "Wanda"}, {}},
        // Installed already: the user declines, start-up goes on without a command; for
        // the theme the first of its questions is declined.
        {fishPackage, {}, {}, {"Replace Widget?\r\n \"" + WidgetsDir + "Nemo/skin.ini\""}},
        {upperCase, {}, {}, {"Replace Theme?\r\n \"" + ThemesDir + "Reef/theme.fwkt\""}},
        {noMarker, 0, {}, {}},
        {notZip, 1, {}, {"UnCompress package failed."}},
        {otherFiles, 1, {}, {"This package holds files outside its fish or theme folders."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The pending command outlives a call, so without this reset a row expecting none would
        // still see the one set by the row before.
        PendingCmd = {};
        // One Cancel per row suffices, as no row shows more than one box. It declines the replace
        // questions and merely closes the failure messages.
        TMessageBoxAnswerer answerer({QMessageBox::Cancel});
        EXPECT_EQ(OpenPackageFile(c.file), c.end);
        EXPECT_EQ(PendingCmd.cmd, c.command.cmd);
        EXPECT_EQ(PendingCmd.param, c.command.param);
        EXPECT_EQ(answerer.Texts(), c.messages);
    }
    // A package without its marker is still unpacked.
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "Loose/readme.txt"));
}

TEST_F(InstallTest, PackagesAreInterchangeableWithInfoZip) {
    // The test runs external programs, so a machine without them skips it instead of failing.
    if (QStandardPaths::findExecutable("zip").isEmpty() ||
        QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "zip and unzip are not installed";
    MakeFish("Nemo");
    QString ours;
    PackWidget("Nemo", ours);
    // The "t" option makes unzip check every entry's data against its CRC without extracting; exit
    // code 0 means no errors.
    EXPECT_EQ(QProcess::execute("unzip", {"-tqq", ours}), 0);

    const QString theirs = tmp.filePath("theirs.fwwp");
    QProcess zip;
    // zip stores names relative to its working directory, so starting in the data root yields
    // entries beginning with "Widgets/Nemo", as our own packages have.
    zip.setWorkingDirectory(DataRoot);
    // With -r, zip also records entries for the folders themselves, which our packages don't
    // contain, so the import has to cope with both layouts.
    zip.start("zip", {"-r", "-q", theirs, "Widgets/Nemo"});
    // Also false when the program can't be started; the limit is ten seconds.
    ASSERT_TRUE(zip.waitForFinished(10000));
    ASSERT_EQ(zip.exitCode(), 0);
    const auto nemo = FilesOf(WidgetsDir + "Nemo");
    UseDataRoot(tmp.filePath("fresh") + "/");
    QString result;
    ImportWidgetPackage(theirs, result);
    EXPECT_EQ(result, WidgetsDir + "Nemo/skin.ini");
    EXPECT_EQ(FilesOf(WidgetsDir + "Nemo"), nemo);
}

TEST(PackageEntryPath, OnlyNamesBelowTheRootPass) {
    // An empty second value stands for a refusal. Accepted names come back normalised: backslashes
    // become slashes, while doubled slashes, "." parts and a trailing slash disappear. A ".." part
    // is refused even where the path would stay below the root, as in "Widgets/Nemo/..", but
    // "..fish" and "a..b" merely contain dots and pass. Likewise lpt9 is a reserved device name
    // even with an extension, whereas com10 and console are not.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Widgets/Nemo/skin.ini", "Widgets/Nemo/skin.ini"},
        {"Widgets\\Nemo\\skin.ini", "Widgets/Nemo/skin.ini"},
        {"Widgets//Nemo/./skin.ini", "Widgets/Nemo/skin.ini"},
        {"Widgets/Nemo/", "Widgets/Nemo"},
        {"Widgets/..fish/a..b", "Widgets/..fish/a..b"},
        {"", ""},
        {"./", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x", ""},
        {"//server/share/x", ""},
        {"C:/Windows/x", ""},
        {"c:x", ""},
        {"../x", ""},
        {"Widgets/../../x", ""},
        {"..\\x", ""},
        {"Widgets\\..\\..\\x", ""},
        {"Widgets/Nemo/..", ""},
        // Names Windows cannot hold; their look-alikes pass.
        {"Widgets/Nemo/lpt9.ini", ""},
        {"Widgets/Nemo/a|b", ""},
        {"Widgets/Nemo/a\tb", ""},
        {"Widgets/Nemo./skin.ini", ""},
        {"Widgets/Nemo/console.png", "Widgets/Nemo/console.png"},
        {"Widgets/Nemo/com10.png", "Widgets/Nemo/com10.png"},
        {"Widgets/Nemo/.hidden", "Widgets/Nemo/.hidden"},
        {"Widgets/Nemo/a. b.png", "Widgets/Nemo/a. b.png"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        // A missing value is turned into an empty string, so one column can hold both outcomes.
        EXPECT_EQ(SafePackageEntryPath(name).value_or(QString()), expected);
    }
}
