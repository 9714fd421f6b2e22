// Translation through the language file, and the file-name and folder helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "support/LanguageTable.h"
#include "support/Paths.h"

namespace {

// Creates missing parent folders first, so a test can write to a nested path in one call. An
// existing file is replaced.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// TranslateText works from the global LangFile and a table that stays loaded between calls, so the
// fixture sets the one and frees the other for each test.
class LanguageTest : public ::testing::Test {
protected:
    // Names de_DE.txt in the test's own folder without creating it. Freeing the table last makes
    // the first TranslateText load from this path and not answer from an earlier test's table.
    void SetUp() override {
        LangDir = IncludeTrailingPathDelimiter(dir.path());
        LangName = QStringLiteral("de_DE");
        LangFile = LangDir + LangName + QStringLiteral(".txt");
        FreeLanguageTable();
    }
    void TearDown() override {
        FreeLanguageTable();
        LangFile.clear();
    }
    QTemporaryDir dir;
};

// Close and Reload stand outside [Lang] on purpose: they are real entries that a lookup must not
// find. One name contains blanks, quotes and a question mark, to show that whole sentences serve
// as keys.
const QByteArray kGerman =
    "; German\n"
    "Close=before the section\n"
    "[Lang]\n"
    "Exit = Beenden\n"
    "hide=Ausblenden\n"
    "Remove Fish \"Nemo\"?=Fisch \"Nemo\" entfernen?\n"
    "[Other]\n"
    "Reload=Neu laden\n";

}  // namespace

TEST_F(LanguageTest, LooksUpEntriesOfTheLangSection) {
    WriteFile(LangFile, kGerman);
    // A text without a translation comes back unchanged, blanks included, so in the rows for
    // misses both columns are equal. The Dory row differs from a known entry only in the quoted
    // name, which shows that matching covers the whole text.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Exit", "Beenden"},     // blanks around '='
        {"Hide", "Ausblenden"},  // names match without regard to case
        {"Close", "Close"},      // entry before the section header
        {"Reload", "Reload"},    // entry of another section
        {"Show", "Show"},        // no entry
        {"", ""},                // empty text
        {"   ", "   "},          // blank text
        {"Remove Fish \"Nemo\"?", "Fisch \"Nemo\" entfernen?"},
        {"Remove Fish \"Dory\"?", "Remove Fish \"Dory\"?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranslateText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

TEST_F(LanguageTest, ByteOrderMarkChangesNothing) {
    // The literal is split after \x9C because a hexadecimal escape takes in all hex digits that
    // follow, and the "be" of the word would become part of it.
    WriteFile(LangFile, QByteArray("\xEF\xBB\xBF") +
                            "[Lang]\nExit=\xC3\x9C"
                            "berall\n");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QString::fromUtf8("\xC3\x9C"
                                                                       "berall"));
    // Without this the second half would prove nothing: the loaded table would answer and the file
    // without the mark would never be read.
    FreeLanguageTable();
    WriteFile(LangFile,
              "[Lang]\nExit=\xC3\x9C"
              "berall\n");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QString::fromUtf8("\xC3\x9C"
                                                                       "berall"));
}

TEST_F(LanguageTest, FileMissingCreatedLaterEditedAndDeleted) {
    // A missing file must not be remembered as an empty table, or the file written next would be
    // ignored.
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
    WriteFile(LangFile, kGerman);
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    // Loaded once: later edits do not count, but deleting the file switches translation off.
    WriteFile(LangFile, "[Lang]\nExit=Raus\n");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    // The table is still loaded at this point, so the untranslated answer shows that the file's
    // existence counts on later calls too.
    QFile::remove(LangFile);
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
    LangFile.clear();
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
}

TEST(LanguageCode, IsLanguageAndCountry) {
    const QString code = GetSystemLangCode();
    // The value depends on the machine, so only its shape is checked: "en" alone, or a form like
    // "de_DE", where index 2 holds the underscore. The size test comes first and keeps code[2]
    // inside the string.
    EXPECT_TRUE(code.size() == 2 || (code.size() >= 5 && code[2] == QLatin1Char('_')))
        << code.toStdString();
    EXPECT_EQ(code, LangCodeOf(QLocale::system()));
}

// The code names a shipped language file ("de_DE.txt", "pt_BR.txt", "zh_CN.txt"), or falls
// back to English where the locale has no two-letter language.
TEST(LanguageCode, FromTheLocale) {
    // "fr" has no country of its own and gets the one QLocale assigns, giving fr_FR. "haw" has
    // three letters, so the language falls back to en while the country stays: en_US. "C" yields
    // plain en.
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {
        {"de_DE", "de_DE"}, {"de_AT", "de_AT"}, {"pt_BR", "pt_BR"}, {"zh_CN", "zh_CN"},
        {"ja_JP", "ja_JP"}, {"fr", "fr_FR"},    {"C", "en"},        {"haw_US", "en_US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangCodeOf(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.code))
            << c.locale;
}

TEST(Paths, MakeValidFileName) {
    // Slashes turn into underscores and colons vanish, so the date stays readable while 10:30:15
    // shrinks to 103015.
    EXPECT_EQ(MakeValidFileName(QStringLiteral("12/24/2026 10:30:15")),
              QStringLiteral("12_24_2026 103015"));
    // Only the backslash is replaced, like the slash above; the other seven characters are dropped
    // without a substitute.
    EXPECT_EQ(MakeValidFileName(QStringLiteral("a\\b*c?d\"e<f>g|h:i")),
              QStringLiteral("a_bcdefghi"));
    EXPECT_EQ(MakeValidFileName(QStringLiteral("Clown Fish")), QStringLiteral("Clown Fish"));
}

TEST(Paths, ExtractEntryFileName) {
    EXPECT_EQ(ExtractEntryFileName(QStringLiteral("Widgets/Nemo/skin.ini")),
              QStringLiteral("skin.ini"));
    EXPECT_EQ(ExtractEntryFileName(QStringLiteral("skin.ini")), QStringLiteral("skin.ini"));
    // A path ending in a slash names a folder, so the file name is empty and not "Nemo".
    EXPECT_EQ(ExtractEntryFileName(QStringLiteral("Widgets/Nemo/")), QString());
}

TEST(Paths, FoldersAndUniqueNames) {
    QTemporaryDir tmp;
    const QString base = IncludeTrailingPathDelimiter(tmp.path());
    WriteFile(base + "Widgets/Nemo/skin.ini", "[skin]\n");
    WriteFile(base + "Widgets/Dory/right.png", "x");
    WriteFile(base + "Widgets/loose.txt", "x");
    WriteFile(base + "Packaged/x.fwwp", "x");

    // The folder's own name, with or without the trailing separator; a file's folder.
    EXPECT_EQ(ExtractFolderName(base + "Widgets/Nemo/"), QStringLiteral("Nemo"));
    EXPECT_EQ(ExtractFolderName(base + "Widgets/Nemo"), QStringLiteral("Nemo"));
    EXPECT_EQ(ExtractFolderName(base + "Widgets/Nemo/skin.ini"), QStringLiteral("Nemo"));
    // Nothing exists at this path, so the result has to come from the text alone: the last part
    // counts as a file and the part before it is the folder.
    EXPECT_EQ(ExtractFolderName(base + "Themes/Gone/theme.fwkt"), QStringLiteral("Gone"));

    EXPECT_EQ(MakeUniqueFileName(base + "Packaged/y.fwwp"), base + "Packaged/y.fwwp");
    // The counter goes before the extension and starts at 1. A free name, as in the line above,
    // comes back unchanged.
    EXPECT_EQ(MakeUniqueFileName(base + "Packaged/x.fwwp"), base + "Packaged/x(1).fwwp");
    // With x(1) taken as well, the search must go on to 2 and not stop after one try.
    WriteFile(base + "Packaged/x(1).fwwp", "x");
    EXPECT_EQ(MakeUniqueFileName(base + "Packaged/x.fwwp"), base + "Packaged/x(2).fwwp");

    QStringList withSkin, all;
    // With a file name given, only folders that contain that file count, which leaves out Dory.
    // The final true asks for full paths with a trailing separator; false, used below, gives bare
    // names.
    ListSubFolders(base + "Widgets", withSkin, QStringLiteral("skin.ini"), true);
    EXPECT_EQ(withSkin, QStringList{base + "Widgets/Nemo/"});
    ListSubFolders(base + "Widgets/", all, QString(), false);
    // Sorted here because the test does not rely on the order of the listing. Without a required
    // file, loose.txt is listed too, although it is no folder.
    all.sort();
    EXPECT_EQ(all, (QStringList{"Dory", "Nemo", "loose.txt"}));
    QStringList none;
    ListSubFolders(base + "Missing", none, QString(), true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Paths, FileVersionOfTheProgramAndOfAFileWithoutOne) {
    // Reads the built program itself, so the binary has to exist in the build folder before this
    // test runs.
    EXPECT_EQ(GetFileVersionText(QStringLiteral(FINNWICK_BINARY_DIR "/finnwick")),
              QStringLiteral(FINNWICK_VERSION_TEXT));
    QTemporaryDir tmp;
    WriteFile(tmp.filePath("plain"), "no version here");
    EXPECT_EQ(GetFileVersionText(tmp.filePath("plain")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetFileVersionText(tmp.filePath("missing")), QStringLiteral("1.0.0.0"));
    // The file is read in pieces of 1 MiB: a stamp across the boundary, after a false start.
    const QByteArray stamp = QByteArrayLiteral(
        "\x01"
        "FWK-FILE-VERSION=2.10.300.4\x01");
    // The stamp begins at 1 MiB plus the offset and is 29 bytes long: a 1 byte, 17 bytes up to and
    // including '=', 10 of version and a closing 1. At -40 it ends before the boundary, at -18 the
    // boundary falls right before the version, at -5 inside the marker, and at 0 and 7 the stamp
    // lies wholly in the second piece.
    for (int offset : {-40, -18, -5, 0, 7}) {
        QByteArray bytes = QByteArrayLiteral(
            "\x01"
            "FWK-FILE-VERSION=x");
        // The false start takes 19 bytes, so subtracting bytes.size() makes the zeros end exactly
        // at 1 MiB plus the offset. The x after its '=' is no version, and the search must go on
        // past it.
        bytes += QByteArray((1 << 20) + offset - bytes.size(), '\0') + stamp + QByteArray(100, 'z');
        WriteFile(tmp.filePath("stamped"), bytes);
        EXPECT_EQ(GetFileVersionText(tmp.filePath("stamped")), QStringLiteral("2.10.300.4"))
            << "stamp at 1 MiB " << offset;
    }
}

TEST(Paths, RandomBoolIsTrueAboveFifty) {
    int last = 0;
    // Replaces the random numbers by a chosen value and also checks the range RandomBool asks for:
    // 100, so 0 to 99.
    SetRandomSource([&](int n) {
        EXPECT_EQ(n, 100);
        return last;
    });
    // 50 itself is still false and 51 is the first true value, so the two loops pin the border
    // from both sides and test the ends of the range.
    for (int r : {0, 50}) {
        last = r;
        EXPECT_FALSE(RandomBool()) << r;
    }
    for (int r : {51, 99}) {
        last = r;
        EXPECT_TRUE(RandomBool()) << r;
    }
    // The source holds a reference to the local variable last, so it must be taken out before the
    // test returns. The loop below then runs on the built-in generator and checks only the bounds
    // 0 to 6.
    SetRandomSource(nullptr);
    for (int i = 0; i < 100; ++i) {
        const int v = RandomInt(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(Paths, ReadFileAtMostTakesWholeFilesUpToTheLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    constexpr qint64 limit = 200 * 1024;  // more than one read step
    WriteFile(path, QByteArray(limit, 'x'));
    const std::optional<QByteArray> whole = ReadFileAtMost(path, limit);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), limit);
    // One byte too many refuses the whole file; a shortened result would pass for complete
    // content.
    EXPECT_FALSE(ReadFileAtMost(path, limit - 1));
    WriteFile(path, QByteArray());
    // An empty file is a success holding zero bytes, unlike the missing file below, which gives no
    // value at all. Callers have to test the optional, not the size.
    EXPECT_EQ(ReadFileAtMost(path, limit), QByteArray());
    EXPECT_FALSE(ReadFileAtMost(dir.filePath(QStringLiteral("missing")), limit));
    // A device without end stops at the limit.
    EXPECT_FALSE(ReadFileAtMost(QStringLiteral("/dev/zero"), limit));
}
