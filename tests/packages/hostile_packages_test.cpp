// Packages made to hurt: every one is refused as a whole with the failure message, and the
// data folder stays exactly as it was, nothing is written outside it.
#include <sys/stat.h>

#include "PackagesTestSupport.h"
#include "themes/PackageInstaller.h"

using namespace packages_test;

namespace {

const QByteArray kSkin = "[skin]\nname=Evil\n";

class HostilePackageTest : public PackagesFixture {
protected:
    void SetUp() override {
        PackagesFixture::SetUp();
        MakeFish("Nemo");
        outside = tmp.filePath("outside");
        QDir().mkpath(outside);
    }

    // Installs `package` and checks the refusal.
    void ExpectRefused(const QString& package,
                       const QString& message = "UnCompress package failed.") {
        const auto before = TreeSnapshot(DataRoot);
        const auto outsideBefore = TreeSnapshot(tmp.path());
        TMessageBoxAnswerer answerer({QMessageBox::Ok});
        QString result = "stale";
        ImportWidgetPackage(package, result);
        EXPECT_EQ(result, "");
        EXPECT_EQ(answerer.Texts(), QStringList{message});
        EXPECT_EQ(TreeSnapshot(DataRoot), before);
        EXPECT_EQ(TreeSnapshot(tmp.path()), outsideBefore);
    }

    // Patches the uncompressed size of the only entry of an archive, in its local header
    // and in the central directory.
    static bool ClaimSize(const QString& path, quint32 size) {
        QByteArray bytes = ReadBytes(path);
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        if (!bytes.startsWith(QByteArray("PK\x03\x04", 4)) || central < 0) return false;
        for (const qsizetype at : {qsizetype(22), central + 24})
            for (int i = 0; i < 4; ++i) bytes[at + i] = char((size >> (8 * i)) & 0xff);
        return WriteBytes(path, bytes);
    }

    QString outside;
};

}  // namespace

TEST_F(HostilePackageTest, NamesThatLeaveTheDataFolderRefuseTheWholePackage) {
    const QByteArray absolute = QFile::encodeName(outside) + "/evil.txt";
    const std::vector<QByteArray> names = {
        absolute,
        "../evil.txt",
        "Widgets/../../outside/evil.txt",
        "..\\outside\\evil.txt",
        "Widgets\\..\\..\\outside\\evil.txt",
        "C:/evil.txt",
        "\\\\server\\share\\evil.txt",
        "Widgets/Nemo/../../../evil.txt",
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString package = tmp.filePath("slip.fwwp");
        // A harmless fish first: it must not be installed either.
        ASSERT_TRUE(WriteZip(package, {{"Widgets/Fine/skin.ini", kSkin}, {name, "evil"}}));
        ASSERT_TRUE(ZipEntryNames(package).contains(QString::fromUtf8(name)));
        ExpectRefused(package);
    }
}

TEST_F(HostilePackageTest, NamesWindowsCannotHoldRefuseTheWholePackage) {
    // Each set of entries comes after a harmless fish, which must not be installed either.
    const std::vector<std::vector<QByteArray>> cases = {
        {"Widgets/Fine/CON"},
        {"Widgets/Fine/nul.png"},
        {"Widgets/Fine/Com1.txt"},
        {"Widgets/AUX/skin.ini"},
        {"Widgets/Fine/a.png."},
        {"Widgets/Fine/a.png "},
        {"Widgets/Fine/a.png:hidden"},
        {"Widgets/Fine/a?.png"},
        {"Widgets/a:b/skin.ini"},
        // Two names for one file or folder on Windows.
        {"Widgets/Fine/a.png", "Widgets/Fine/A.png"},
        {"Widgets/Fine/pics/a.png", "Widgets/Fine/PICS/b.png"},
    };
    for (const std::vector<QByteArray>& names : cases) {
        SCOPED_TRACE(names.back().toStdString());
        const QString package = tmp.filePath("windows.fwwp");
        std::vector<TZipSpec> entries = {{"Widgets/Fine/skin.ini", kSkin}};
        for (const QByteArray& name : names) entries.push_back({name, "evil"});
        ASSERT_TRUE(WriteZip(package, entries));
        ExpectRefused(package);
    }
}

TEST_F(HostilePackageTest, SymbolicLinksAreNeverWrittenNorFollowed) {
    const QString package = tmp.filePath("link.fwwp");
    ASSERT_TRUE(WriteZip(
        package, {{"Widgets/Fine/skin.ini", kSkin},
                  {"Widgets/Fine/pictures", QFile::encodeName(outside), true, S_IFLNK | 0777}}));
    ExpectRefused(package);

    // An installed link on the way to a target, whether a folder or the target file itself.
    ASSERT_TRUE(QFile::link(outside, WidgetsDir + "Linked"));
    ASSERT_TRUE(QFile::link(outside + "/victim.ini", WidgetsDir + "Nemo/victim.ini"));
    for (const QByteArray name :
         {"Widgets/Linked/skin.ini", "Widgets/linked/skin.ini", "Widgets/Nemo/victim.ini"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(WriteZip(package, {{name, "evil"}}));
        ExpectRefused(package);
    }
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(HostilePackageTest, LimitsCountTheBytesReallyUnpacked) {
    TPackageLimits& limits = PackageLimits();
    limits.maxTotalBytes = 256 * 1024;
    limits.maxEntries = 4;
    limits.ratioGraceBytes = 16 * 1024;
    const QString package = tmp.filePath("bomb.fwwp");
    const QByteArray zeros(300 * 1024, '\0');  // deflates about 1000:1

    // Within all limits: installs.
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Fine/skin.ini", kSkin},
                                   {"Widgets/Fine/blank.txt", QByteArray(8000, ' ')},
                                   {"Widgets/Fine/right.png", NoiseBytes(200 * 1024, 3), false}}));
    {
        TMessageBoxAnswerer answerer;
        QString result;
        ImportWidgetPackage(package, result);
        EXPECT_EQ(result, WidgetsDir + "Fine/skin.ini");
        EXPECT_TRUE(answerer.shown.empty());
        ASSERT_TRUE(QDir(WidgetsDir + "Fine").removeRecursively());
    }

    struct Case {
        const char* what;
        std::vector<TZipSpec> entries;
        qint64 claimedSize = -1;  // patched into the only entry's headers
    };
    std::vector<Case> cases = {
        {"total",
         {{"Widgets/Fine/a.png", NoiseBytes(150 * 1024, 1), false},
          {"Widgets/Fine/b.png", NoiseBytes(150 * 1024, 2), false}}},
        {"entries",
         {{"Widgets/Fine/1", "1"},
          {"Widgets/Fine/2", "2"},
          {"Widgets/Fine/3", "3"},
          {"Widgets/Fine/4", "4"},
          {"Widgets/Fine/5", "5"}}},
        {"ratio", {{"Widgets/Fine/zeros.bmp", zeros.left(100 * 1024)}}},
        // The headers claim a tiny file; the bytes produced are what counts.
        {"claimed size", {{"Widgets/Fine/zeros.bmp", zeros}}, 1000},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.claimedSize >= 0) limits.maxRatio = 1u << 30;
        ASSERT_TRUE(WriteZip(package, c.entries));
        if (c.claimedSize >= 0) {
            ASSERT_TRUE(ClaimSize(package, quint32(c.claimedSize)));
        }
        ExpectRefused(package);
    }
}

TEST_F(HostilePackageTest, DamagedArchivesAndOtherFilesAreRefused) {
    const QString package = tmp.filePath("damaged.fwwp");
    QByteArray picture = NoiseBytes(40 * 1024, 9);

    // A flipped byte in stored data fails the CRC check.
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Fine/skin.ini", kSkin, false},
                                   {"Widgets/Fine/right.png", picture, false}}));
    QByteArray bytes = ReadBytes(package);
    const qsizetype at = bytes.indexOf(picture.left(64));
    ASSERT_GT(at, 0);
    bytes[at + 1000] = char(bytes[at + 1000] ^ 0x40);
    ASSERT_TRUE(WriteBytes(package, bytes));
    ExpectRefused(package);

    // Cut short: the central directory is gone.
    ASSERT_TRUE(
        WriteZip(package, {{"Widgets/Fine/skin.ini", kSkin}, {"Widgets/Fine/right.png", picture}}));
    ASSERT_TRUE(WriteBytes(package, ReadBytes(package).left(ReadBytes(package).size() / 2)));
    ExpectRefused(package);

    // No zip at all, and an empty file.
    ASSERT_TRUE(WriteBytes(package, "GIF89a this is a picture, not a package"));
    ExpectRefused(package);
    ASSERT_TRUE(WriteBytes(package, ""));
    ExpectRefused(package);
}

TEST_F(HostilePackageTest, FileWhereAFolderIsIsRefused) {
    const QString package = tmp.filePath("kind.fwwp");
    // A fish folder as a file, and one path as both file and folder.
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Nemo", "x"}}));
    ExpectRefused(package, "This package holds files outside its fish or theme folders.");
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Fine/skin.ini", kSkin},
                                   {"Widgets/Fine/pictures", "x"},
                                   {"Widgets/Fine/pictures/right.png", "y"}}));
    ExpectRefused(package);
}

TEST_F(HostilePackageTest, MoveFailingMidwayPutsEverythingBack) {
    // The last entry's folders nest deeper than a path may be long: its staged copy is
    // fine, creating its folders in place fails after the other files were moved.
    const QString package = tmp.filePath("deep.fwwp");
    QByteArray deep = "Widgets/Nemo/Deep";
    for (int i = 0; i < 20; ++i) deep += "/" + QByteArray(250, char('a' + i));
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Nemo/skin.ini", kSkin},
                                   {"Widgets/Nemo/new.png", "new"},
                                   {deep + "/x.png", "x"}}));
    const auto before = TreeSnapshot(DataRoot);
    TMessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    QString result = "stale";
    ImportWidgetPackage(package, result);
    EXPECT_EQ(result, "");
    EXPECT_EQ(answerer.Texts(),
              (QStringList{"Replace Widget?\r\n \"" + WidgetsDir + "Nemo/skin.ini\"",
                           "UnCompress package failed."}));
    EXPECT_EQ(TreeSnapshot(DataRoot), before);
}

TEST_F(HostilePackageTest, AnInstallInterruptedByACrashIsFinishedAtTheNextStart) {
    // Left by a crash after the first of two files was moved into place: the second is still
    // staged. Beside it, a staging folder from before any move, and a journal naming a
    // target outside the data folder.
    const QString staging = DataRoot + ".staging-aB3dE9/";
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_TRUE(WriteBytes(WidgetsDir + "Nemo/skin.ini", "[skin]\nname=new\n"));
    ASSERT_TRUE(WriteBytes(staging + "1", "new picture"));
    ASSERT_TRUE(WriteBytes(staging + "2", "evil"));
    ASSERT_TRUE(WriteBytes(staging + "journal",
                           "0\t" + QFile::encodeName(WidgetsDir) + "Nemo/skin.ini\n1\t" +
                               QFile::encodeName(WidgetsDir) + "Nemo/Deeper/right.png\n2\t" +
                               QFile::encodeName(outside) + "/evil.txt\n"));
    const QString early = DataRoot + ".staging-x1y2z3/";
    ASSERT_TRUE(QDir().mkpath(early));
    ASSERT_TRUE(WriteBytes(early + "0", "never placed"));

    EXPECT_EQ(RecoverInterruptedInstalls(DataRoot), 1);
    EXPECT_EQ(ReadBytes(WidgetsDir + "Nemo/skin.ini"), "[skin]\nname=new\n");
    EXPECT_EQ(ReadBytes(WidgetsDir + "Nemo/Deeper/right.png"), "new picture");
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(QDir(DataRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Themes", "Widgets"}));
    EXPECT_EQ(RecoverInterruptedInstalls(DataRoot), 0);  // nothing left
}
