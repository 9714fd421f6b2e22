// The ini document and the settings store: parse rules, encodings, write order, and the
// rule that the settings file keeps only values that differ from their defaults.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/IniDocument.h"
#include "support/Settings.h"

namespace {

// A file that can't be opened reads as empty bytes, so here a missing file and an empty one look
// the same. Tests that care whether the file exists ask QFile::exists.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves a function with a plain return. That leaves only this
// helper: the calling test runs on after a failed open. WriteOnly replaces old content, and the
// QFile destructor flushes and closes, so the bytes are on disk when the helper returns.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(IniDocument, ParseRules) {
    TIniDocument doc;
    // One load covers both line endings: the lines up to the blank one end in \n, the [Other]
    // block in \r\n. A value that kept its \r would fail the Elsewhere row.
    doc.LoadFromText(
        QStringLiteral("Stray=before any section\n"
                       "  [ Lang ]  \n"
                       "; a comment=not an entry\n"
                       "Exit = Beenden \n"
                       "no equals sign\n"
                       "Key=a=b\n"
                       "Empty=\n"
                       "\n"
                       "[Other]\r\n"
                       "Exit=Elsewhere\r\n"));
    // An absent entry (nullptr) and an empty value ("") are different results: "Empty=" must exist
    // and read as "". A line splits at its first equals sign, so "Key=a=b" has the name Key and
    // the value a=b.
    struct Case {
        const char* section;
        const char* name;
        const char* expected;  // nullptr: absent
    } cases[] = {
        {"Lang", "Exit", "Beenden"},
        {"lang", "EXIT", "Beenden"},
        {"Lang", "Key", "a=b"},
        {"Lang", "Empty", ""},
        {"Lang", "Stray", nullptr},
        {"Lang", "; a comment", nullptr},
        {"Lang", "no equals sign", nullptr},
        {"Other", "Exit", "Elsewhere"},
        {"Missing", "Exit", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.name);
        const QString section = QString::fromLatin1(c.section);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(doc.ValueExists(section, name), c.expected != nullptr);
        if (c.expected) {
            // No row expects "?", so seeing it means the lookup fell through to the default
            // although ValueExists reported the entry.
            EXPECT_EQ(doc.ReadString(section, name, QStringLiteral("?")),
                      QString::fromLatin1(c.expected));
        }
    }
}

// Files from anyone: many sections are read in linear time; files over 1 MiB are not read.
TEST(IniDocument, LargeFilesLoadOrAreNotRead) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("settings.ini");
    QByteArray sections;
    // An entry takes 7 bytes plus twice the digits of i, 657,780 bytes for all 40,000, which stays
    // below the limit of 1,048,576.
    for (int i = 0; i < 40000; ++i)
        sections += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        bool loads;
    };
    // The padding of the second row is one long comment line, harmless to the parser, so size
    // alone is the reason for not loading it.
    const std::vector<Case> cases = {
        {"40 000 sections", sections, true},
        {"over 1 MiB", sections + "[Root]\n" + QByteArray(1024 * 1024, ';'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.bytes);
        TIniDocument ini;
        EXPECT_EQ(ini.LoadFromFile(path), c.loads);
        // s39999 is the last section, so finding it proves the text was read to its end; the
        // capitals check that lookup ignores case here too. After a refused load the document must
        // be empty, not partly filled.
        EXPECT_EQ(ini.ReadString("S39999", "K", "none"), c.loads ? "39999" : "none");
        EXPECT_EQ(ini.Sections().size(), c.loads ? 40000 : 0);
    }
}

TEST(IniDocument, WritesSectionsInOrderWithBlankLineAfterEach) {
    TIniDocument doc;
    doc.WriteString(QStringLiteral("Root"), QStringLiteral("A"), QStringLiteral("1"));
    doc.WriteString(QStringLiteral("Second"), QStringLiteral("B"), QStringLiteral("2"));
    // Names match without regard to case, so this adds a key to the existing [Root] although
    // [Second] was written in between. The next write replaces the value of A.
    doc.WriteString(QStringLiteral("root"), QStringLiteral("c"), QStringLiteral("3"));
    doc.WriteString(QStringLiteral("ROOT"), QStringLiteral("a"), QStringLiteral("4"));
    // The first spelling of a section or key and its first position both survive later writes:
    // "ROOT"/"a" turns A=1 into A=4 and moves nothing.
    EXPECT_EQ(doc.ToText(), QStringLiteral("[Root]\nA=4\nc=3\n\n[Second]\nB=2\n\n"));
}

TEST(IniDocument, KeepsTheEncodingItWasReadWith) {
    // Already in the form ToText produces, with a blank line after the section, so the saved bytes
    // can be compared with the input one for one.
    const QString text = QStringLiteral("[Root]\nName=Fisch\u00e4\n\n");
    struct Case {
        const char* label;
        QByteArray bytes;
        TTextEncoding encoding;
    } cases[] = {
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TTextEncoding::Utf8Bom},
        {"utf16le",
         QByteArray("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2),
         TTextEncoding::Utf16LE},
        {"no bom", text.toUtf8(), TTextEncoding::System},
    };
    // The unmarked row is plain UTF-8 but must report System, and its umlaut must still read
    // correctly and be written back without a mark being added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TIniDocument doc;
        doc.LoadFromBytes(c.bytes);
        EXPECT_EQ(doc.Encoding(), c.encoding);
        EXPECT_EQ(doc.ReadString(QStringLiteral("root"), QStringLiteral("name"), QString()),
                  QStringLiteral("Fisch\u00e4"));
        EXPECT_EQ(doc.ToBytes(), c.bytes);
    }
    // Big-endian UTF-16 is recognised by its mark too.
    QByteArray be("\xFE\xFF");
    // High byte first: '[' becomes 00 5B and the umlaut 00 E4. The comma operator keeps both
    // appends inside the loop, which has no braces.
    for (QChar ch : text) be += char(ch.unicode() >> 8), be += char(ch.unicode() & 0xFF);
    TIniDocument doc;
    doc.LoadFromBytes(be);
    EXPECT_EQ(doc.Encoding(), TTextEncoding::Utf16BE);
    EXPECT_EQ(doc.ToBytes(), be);
}

TEST(IniDocument, IntegersIncludingHexadecimal) {
    // 7 is the default handed to StrToIntDef, so a row expecting 7 is text that must be refused
    // whole: "1.5" is not cut to 1, and "0x" without digits is no number. 0x1F is 16 + 15 = 31.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {"-3", -3}, {"0x1F", 31}, {"0X10", 16},
                 {"abc", 7}, {"", 7},    {"1.5", 7},   {"0x", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), 7), c.expected);
    }
}

// The settings functions take no store argument; they share one open store and the global
// SettingsFile. The fixture therefore resets both around each test.
class SettingsTest : public ::testing::Test {
protected:
    // SettingsFile is set before the store is closed, so the next access opens this test's file.
    // The file itself does not exist yet.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
        CloseSettings();
    }
    // Runs before the member dir is destroyed, so the store is closed while its folder still
    // exists.
    void TearDown() override {
        CloseSettings();
        SettingsFile.clear();
    }
    // Loads `content` as the settings file and starts over with a fresh store.
    void Given(const QByteArray& content) {
        // Both steps are needed: a store that is already open would go on answering from what it
        // loaded earlier.
        WriteFile(SettingsFile, content);
        CloseSettings();
    }
    // Goes past the store to the file, which lets a test tell values that are only in memory from
    // saved ones.
    QByteArray OnDisk() const { return ReadFile(SettingsFile); }

    QTemporaryDir dir;
    const QString root = QStringLiteral("Root");
};

TEST_F(SettingsTest, ReadingTheDefaultDropsTheKeyAtTheNextSave) {
    // Three keys end up equal to the default they are read with: 1 is true, 0 is false, and "abc"
    // is no boolean and so yields the default true. Only WallWrapMode, 3 against a default of 6,
    // has a reason to stay in the file.
    Given("[Root]\nAutoRun=1\nIsHighPerformanceMode=0\nIsDblClickShowHide=abc\nWallWrapMode=3\n");
    EXPECT_TRUE(ReadSettingBool(root, QStringLiteral("AutoRun"), true));
    EXPECT_FALSE(ReadSettingBool(root, QStringLiteral("IsHighPerformanceMode"), false));
    EXPECT_TRUE(ReadSettingBool(root, QStringLiteral("IsDblClickShowHide"), true));
    EXPECT_EQ(ReadSettingInt(root, QStringLiteral("WallWrapMode"), 6), 3);
    // Nothing reaches the disk before SaveSettings.
    EXPECT_TRUE(OnDisk().contains("AutoRun=1"));
    SaveSettings();
    EXPECT_EQ(OnDisk(), QByteArray("[Root]\nWallWrapMode=3\n\n"));
}

TEST_F(SettingsTest, WrittenBooleansStayAndStringsEqualToTheirDefaultAreRemoved) {
    // The boolean writer takes no default, so it can't tell that a value is redundant and keeps
    // it. The string writer gets the default as its last argument and compares.
    WriteSettingBool(root, QStringLiteral("AutoRun"), false);
    WriteSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Reef"), QString());
    EXPECT_FALSE(QFile::exists(SettingsFile));
    SaveSettings();
    // Drops the values held in memory, so the reads below have to come from the saved file.
    CloseSettings();
    EXPECT_FALSE(ReadSettingBool(root, QStringLiteral("AutoRun"), true));
    EXPECT_EQ(ReadSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Default")),
              QStringLiteral("Reef"));
    // The same name as the default, in another letter case, is not the default.
    EXPECT_EQ(ReadSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("reef")),
              QStringLiteral("Reef"));
    // Value and default are equal, so this removes the stored Reef instead of replacing it; the
    // next save shows no ThemeName line.
    WriteSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Default"),
                    QStringLiteral("Default"));
    // Not read back before the save: a read with the default true would mark the key for removal.
    WriteSettingBool(root, QStringLiteral("IsFirstRun"), true);
    SaveSettings();
    EXPECT_EQ(OnDisk(), QByteArray("[Root]\nAutoRun=0\nIsFirstRun=1\n\n"));
    // A theme name written with an empty default is kept even when it is "Default".
    WriteSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Default"), QString());
    SaveSettings();
    EXPECT_TRUE(OnDisk().contains("ThemeName=Default"));
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndHexadecimalIsRead) {
    QFile::remove(SettingsFile);
    EXPECT_TRUE(ReadSettingBool(root, QStringLiteral("isFirstRun"), true));
    EXPECT_EQ(ReadSettingStr(root, QStringLiteral("LangName"), QStringLiteral("de_DE")),
              QStringLiteral("de_DE"));
    // The reads above already opened a store without a file, so this value is seen only because
    // Given closes that store.
    Given("[Root]\nWallWrapMode=0x4\n");
    EXPECT_EQ(ReadSettingInt(root, QStringLiteral("WallWrapMode"), 6), 4);
}

TEST_F(SettingsTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    Given(QByteArray("\xEF\xBB\xBF") + "[Root]\r\nThemeName=K\u00f6i\r\n");
    EXPECT_EQ(ReadSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Default")),
              QString::fromUtf8("K\u00f6i"));
    // Differs from the default true used elsewhere and is new to the file, so the save has a
    // change to write after ThemeName.
    WriteSettingBool(root, QStringLiteral("AutoRun"), false);
    SaveSettings();
    // Read with its mark, written back with it.
    EXPECT_EQ(OnDisk(), QByteArray("\xEF\xBB\xBF") + "[Root]\nThemeName=K\u00f6i\nAutoRun=0\n\n");
    // The listing must hold the settings file alone; a leftover from writing the new content
    // beside the old would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.ini"});
}
