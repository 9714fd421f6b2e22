// Values read from "settings.ini" are the user's file, which anything may have written: names
// that become paths stay inside their folder, numbers name something that exists, and the two
// web addresses never open a local file or another scheme's handler.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/AppConfig.h"
#include "app/FrmFinnwick.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"

namespace {

// Writes small settings files and checks what the program makes of their values. Each case goes
// through UseSettings, which replaces the file and closes the settings, then calls
// ReadRootSettings or the two address functions and compares the globals or returned addresses.
// SetUp only sets the paths; the file first appears with UseSettings. Since one test runs many
// cases, skipping the close could let values of the previous case show up in the next.
class SettingsValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        SettingsFile = tmp.filePath("settings.ini");
        ThemesDir = tmp.filePath("Themes") + PathDelim;
        LangDir = tmp.filePath("lang") + PathDelim;
    }
    void TearDown() override {
        CloseSettings();
        SettingsFile.clear();
    }

    // Takes the lines below [Root], each with its own line end; keys left out are missing from the
    // file, since opening with WriteOnly drops the old content.
    void UseSettings(const QByteArray& rootSection) {
        QFile f(SettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Root]\n" + rootSection);
        // Closing writes out the buffered bytes, which must be on disk before the settings are
        // read.
        f.close();
        CloseSettings();  // the next read opens the file anew
    }

    QTemporaryDir tmp;
};

TEST_F(SettingsValues, PathNamesAndWrapModeOutsideTheirRangeTakeTheDefault) {
    // Depends on the machine running the test, so it is asked for and not written into the table.
    const QString systemLang = GetSystemLangCode();
    // Wrap modes 0 and 4 are kept, while 7, -1, a number too large for an int and the word "six"
    // all give 6. Names with parent steps, either slash, a drive prefix or a tab, and empty or
    // missing ones, give the default.
    struct Case {
        QByteArray ini;
        QString theme, lang;
        int wrap;
    } cases[] = {
        {"ThemeName=Reef\nLangName=de_DE\nWallWrapMode=0\n", "Reef", "de_DE", 0},
        {"ThemeName=My Reef\nWallWrapMode=4\n", "My Reef", systemLang, 4},
        {"ThemeName=../../x\nLangName=../../x\n", "Default", systemLang, 6},
        {"ThemeName=..\nLangName=..\\..\\x\nWallWrapMode=7\n", "Default", systemLang, 6},
        {"ThemeName=/etc\nLangName=/tmp/x\nWallWrapMode=-1\n", "Default", systemLang, 6},
        {"ThemeName=C:x\nLangName=\nWallWrapMode=99999999999\n", "Default", systemLang, 6},
        {"ThemeName=\nLangName=a\tb\nWallWrapMode=six\n", "Default", systemLang, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        UseSettings(c.ini);
        ReadRootSettings();
        EXPECT_EQ(ThemeName, c.theme);
        // The folder must follow the replaced name: "../../x" has to end in Themes/Default, not in
        // the path as written.
        EXPECT_EQ(CurThemeDir, ThemesDir + c.theme + PathDelim);
        EXPECT_EQ(LangName, c.lang);
        EXPECT_EQ(LangFile, LangDir + c.lang + ".txt");
        EXPECT_EQ(WallWrapMode, c.wrap);
    }
}

TEST_F(SettingsValues, AddressesOpenOnlyWebPagesOrTheUserGuide) {
    UseSettings("");
    const QString guide = HomePageUrl();
    ASSERT_TRUE(guide.startsWith("file:")) << guide.toStdString();
    // Both addresses fall back to the same guide, so one expected value serves for both below.
    ASSERT_EQ(DownloadPageUrl(), guide);

    // Kept are http and https, in either letter case and with a host, and the guide's own file
    // address; other local files are refused.
    struct Case {
        QByteArray value;
        bool kept;
    } cases[] = {
        {"https://finnwick.test/more", true}, {"http://finnwick.test:8080/a?b=c#d", true},
        {"HTTPS://finnwick.test/", true},     {guide.toUtf8(), true},
        {"file:///etc/passwd", false},        {"/etc/passwd", false},
        {"../../../bin/sh", false},           {"javascript:alert(1)", false},
        {"smb://server/share", false},        {"ftp://finnwick.test/", false},
        {"http:///no-host", false},           {"https://finnwick.test/a b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        UseSettings("HomePage=" + c.value + "\nDownloadPage=" + c.value + "\n");
        const QString expected = c.kept ? QString::fromUtf8(c.value) : guide;
        EXPECT_EQ(HomePageUrl(), expected);
        EXPECT_EQ(DownloadPageUrl(), expected);
    }
}

}  // namespace
