// First run: the shipped themes and fish are copied into the data folders without touching
// anything the user already has.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppConfig.h"
#include "app/BundledContent.h"
#include "support/Paths.h"

namespace {

// Runs the installer of the shipped content against throwaway folders and compares what lands
// there, byte for byte, with what the build generated. The fixture points the global path
// variables into a temporary folder, links the generated content beside a pretend program folder,
// and puts the old paths back afterwards. Tests that need files owned by the user write them
// before calling InstallBundledContent, because its result depends on what it finds.
const QString Generated = QStringLiteral(FINNWICK_BINARY_DIR "/bundled");

// A file that cannot be opened reads as empty, so a missing copy shows up as a difference from a
// shipped file that has content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Lists files and folders of one level by name. Sorted, so two listings compare with ==; a folder
// that does not exist gives an empty list.
QStringList Entries(const QString& path) {
    QStringList list = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

class FirstRunInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        // TearDown restores by position, so the order here and there must stay the same.
        FSaved = {AppDir, ThemesDir, WidgetsDir};
        AppDir = Root.path() + "/app/";
        ThemesDir = Root.path() + "/data/Themes/";
        WidgetsDir = Root.path() + "/data/Widgets/";
        QDir().mkpath(AppDir);
        QDir().mkpath(ThemesDir);
        QDir().mkpath(WidgetsDir);
        // A link, so removing it later in a test leaves the generated content itself in place.
        ASSERT_TRUE(QFile::link(Generated, AppDir + "bundled"));
    }
    void TearDown() override {
        AppDir = FSaved[0];
        ThemesDir = FSaved[1];
        WidgetsDir = FSaved[2];
    }
    // every shipped file of `kind`/`item` is present in `dest` with the shipped bytes
    static void ExpectCopied(const QString& kind, const QString& item, const QString& dest) {
        // Goes by the shipped names, so extra files in the destination pass here; the tests
        // compare whole listings where that matters.
        for (const QString& file : Entries(Generated + "/" + kind + "/" + item)) {
            SCOPED_TRACE((item + "/" + file).toStdString());
            EXPECT_EQ(ReadAll(dest + item + "/" + file),
                      ReadAll(Generated + "/" + kind + "/" + item + "/" + file));
        }
    }
    QTemporaryDir Root;

private:
    QStringList FSaved;
};

}  // namespace

TEST_F(FirstRunInstall, EmptyDataRootReceivesEveryThemeAndFish) {
    InstallBundledContent();
    EXPECT_EQ(Entries(ThemesDir), Entries(Generated + "/Themes"));
    EXPECT_EQ(Entries(WidgetsDir), Entries(Generated + "/Widgets"));
    for (const QString& theme : Entries(Generated + "/Themes"))
        ExpectCopied("Themes", theme, ThemesDir);
    for (const QString& fish : Entries(Generated + "/Widgets"))
        ExpectCopied("Widgets", fish, WidgetsDir);
}

// Default already has its document here, so not even its missing preview is added, while the other
// themes and the fish still arrive.
TEST_F(FirstRunInstall, UserEditedDefaultStaysUntouched) {
    const QByteArray doc = "\xEF\xBB\xBF{\"info\":{\"name\":\"Mine\"},\"wdgs\":[]}";
    Write(ThemesDir + "Default/theme.fwkt", doc);
    Write(ThemesDir + "Default/wall.jpg", "my own wallpaper");
    InstallBundledContent();  // runs: the fish folder is empty
    EXPECT_EQ(ReadAll(ThemesDir + "Default/theme.fwkt"), doc);
    EXPECT_EQ(ReadAll(ThemesDir + "Default/wall.jpg"), "my own wallpaper");
    EXPECT_EQ(Entries(ThemesDir + "Default"), (QStringList{"theme.fwkt", "wall.jpg"}));
    ExpectCopied("Themes", "KelpForest", ThemesDir);
    EXPECT_EQ(Entries(WidgetsDir), Entries(Generated + "/Widgets"));
}

// Here Default lacks theme.fwkt, so it is filled up file by file around the user's wallpaper; the
// same goes for a fish folder that holds just a strip.
TEST_F(FirstRunInstall, PartialFoldersGainOnlyTheirMissingFiles) {
    Write(ThemesDir + "Default/wall.jpg", "my own wallpaper");
    Write(WidgetsDir + "Clownfish/right.png", "my own strip");
    InstallBundledContent();
    EXPECT_EQ(ReadAll(ThemesDir + "Default/wall.jpg"), "my own wallpaper");
    EXPECT_EQ(ReadAll(ThemesDir + "Default/theme.fwkt"),
              ReadAll(Generated + "/Themes/Default/theme.fwkt"));
    EXPECT_EQ(ReadAll(WidgetsDir + "Clownfish/right.png"), "my own strip");
    EXPECT_EQ(ReadAll(WidgetsDir + "Clownfish/skin.ini"),
              ReadAll(Generated + "/Widgets/Clownfish/skin.ini"));
}

TEST_F(FirstRunInstall, NothingHappensOnceDefaultAndFishExist) {
    // The name MyFish is not a shipped one: a fish folder of the user's own is enough, together
    // with Default's document, to make the installer do nothing.
    Write(ThemesDir + "Default/theme.fwkt", "{}");
    Write(WidgetsDir + "MyFish/skin.ini", "[skin]\n");
    InstallBundledContent();
    EXPECT_EQ(Entries(ThemesDir), QStringList{"Default"});
    EXPECT_EQ(Entries(WidgetsDir), QStringList{"MyFish"});
}

TEST_F(FirstRunInstall, MissingShippedContentIsHarmless) {
    QFile::remove(AppDir + "bundled");
    InstallBundledContent();
    EXPECT_TRUE(Entries(ThemesDir).isEmpty());
    EXPECT_TRUE(Entries(WidgetsDir).isEmpty());
}

TEST_F(FirstRunInstall, BundledDirPrefersTheFolderBesideTheProgram) {
    EXPECT_EQ(BundledDir(), AppDir + "bundled/");
    QFile::remove(AppDir + "bundled");
    // cleanPath resolves the relative steps and drops a trailing slash, so the slash is added back
    // to match the form BundledDir returns.
    EXPECT_EQ(BundledDir(), QDir::cleanPath(AppDir + FINNWICK_DATA_RELATIVE + "/bundled") + "/");
}
