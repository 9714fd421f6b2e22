// The catalogues of installed fish and themes, and deleting a theme.
#include <QDateTime>

#include <atomic>
#include <thread>

#include "themes/Catalogues.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFixture.h"

namespace {

// The catalogues and the scan probe are shared by the whole process, so each test starts with
// empty catalogues and leaves neither entries nor a probe behind.
class CataloguesTest : public AquariumTest {
protected:
    void SetUp() override {
        AquariumTest::SetUp();
        ClearCatalogues();
    }
    // The order matters: the probe goes first because it refers to local variables of the test,
    // and the wait comes before the clearing, so that a late scan can't refill the catalogues or
    // read folders the base class is taking down.
    void TearDown() override {
        SetCatalogueScanProbe({});
        WaitForCatalogueScan();
        ClearCatalogues();
        AquariumTest::TearDown();
    }
    // Sets the modification time the catalogues sort by. ReadWrite opens the file without emptying
    // it, and setFileTime works only on an open file.
    static void Touch(const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // The time is set after the text is written, since writing would renew it.
    void MakeTheme(const QString& folder, const QByteArray& doc, const QDateTime& when) {
        WriteText(ThemesDir + folder + QStringLiteral("/theme.fwkt"), doc);
        Touch(ThemesDir + folder + QStringLiteral("/theme.fwkt"), when);
    }
    // A fixed day makes the order of entries independent of the clock and of how fast the files
    // are written.
    static QDateTime At(int hour, int minute = 0) {
        return QDateTime(QDate(2024, 5, 17), QTime(hour, minute));
    }
    static QStringList Folders(const QList<TWidgetInfo>& list) {
        QStringList out;
        for (const TWidgetInfo& wi : list) out << wi.folder;
        return out;
    }
    static QStringList Folders(const QList<TFWKThemeInfo>& list) {
        QStringList out;
        for (const TFWKThemeInfo& info : list) out << info.folder;
        return out;
    }
};

TEST_F(CataloguesTest, ComparersPutTheNewestFirst) {
    TWidgetInfo older, newer;
    // The times are days with a fraction and differ by a tenth of a day. Comparing whole days
    // would see 45000 twice and return 0. A result of 1 puts the first argument after the second.
    older.dt = 45000.4;
    newer.dt = 45000.5;
    EXPECT_EQ(TWidgetComparer::Compare(older, newer), 1);
    EXPECT_EQ(TWidgetComparer::Compare(newer, older), -1);
    EXPECT_EQ(TWidgetComparer::Compare(newer, newer), 0);
    TFWKThemeInfo a, b;
    a.dt = 1;
    b.dt = 2;
    EXPECT_EQ(TThemeComparer::Compare(a, b), 1);
}

TEST_F(CataloguesTest, FishAreListedNewestFirstWithoutAPlace) {
    // Installed in an order that is neither by time nor by name. Sorted by name, Nine would come
    // before Ten, so the expected Eleven, Ten, Nine can only come from the times set below.
    Install(QStringLiteral("Ten"), 4, 40, 20, "[skin]\nname=Ten o'clock\n");
    Install(QStringLiteral("Eleven"), 4, 40, 20, "[skin]\nFrameCount=4\n");
    Install(QStringLiteral("Nine"), 4, 40, 20, "[skin]\nname=Nine\n");
    Touch(WidgetsDir + QStringLiteral("Ten/skin.ini"), At(10));
    Touch(WidgetsDir + QStringLiteral("Eleven/skin.ini"), At(11));
    Touch(WidgetsDir + QStringLiteral("Nine/skin.ini"), At(9));
    // None of the next three may be listed: a folder made without skin text, a skin.ini lying
    // directly in WidgetsDir, and a loose picture.
    MakeFishFolder(WidgetsDir + QStringLiteral("NoSkin"), 4, 40, 20, nullptr);
    WriteText(WidgetsDir + QStringLiteral("skin.ini"), "[skin]\n");  // a file, not a folder
    WriteText(WidgetsDir + QStringLiteral("loose.png"), "x");

    LoadWidgetList();
    const QList<TWidgetInfo> list = WidgetCatalogueSnapshot();
    EXPECT_EQ(Folders(list), (QStringList{"Eleven", "Ten", "Nine"}));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("Eleven"));  // no name in the skin: the folder
    EXPECT_EQ(list[1].name, QStringLiteral("Ten o'clock"));
    for (const TWidgetInfo& wi : list) {
        // -1 stands for no place yet: an entry describes an installed fish, not one put somewhere
        // on the screen.
        EXPECT_EQ(wi.x, -1);
        EXPECT_EQ(wi.y, -1);
        EXPECT_FLOAT_EQ(wi.zoom, 1.0f);
    }
    // The time is taken from skin.ini, the file touched above, and turned into days.
    EXPECT_DOUBLE_EQ(list[1].dt, DateTimeToDays(At(10)));
}

TEST_F(CataloguesTest, MissingFoldersGiveEmptyCatalogues) {
    Install(QStringLiteral("Clown"));
    LoadWidgetList();
    // The list is filled before the folders go, so the empty result at the end shows that a scan
    // drops old entries and does not merely find nothing to add.
    ASSERT_EQ(WidgetCatalogueSnapshot().size(), 1);
    QDir(WidgetsDir).removeRecursively();
    QDir(ThemesDir).removeRecursively();
    LoadWidgetList();
    LoadThemeList();
    EXPECT_TRUE(WidgetCatalogueSnapshot().isEmpty());
    EXPECT_TRUE(ThemeCatalogueSnapshot().isEmpty());
}

TEST_F(CataloguesTest, ThemesAreListedWithTheirRealFolderAndNameFallbacks) {
    MakeTheme(QStringLiteral("Blank"), R"({"info":{"name":" ","author":""}})", At(8));
    // The document claims the folder "Elsewhere", yet the entry must carry "Authored": deleting
    // works by folder name, so the name on disk has to win.
    MakeTheme(QStringLiteral("Authored"),
              R"({"info":{"name":"Coral","author":"Ann","folder":"Elsewhere","ver":"2"}})", At(9));
    MakeTheme(QStringLiteral("NoAuthor"), R"({"info":{"name":"Kelp"},"wdgs":[]})", At(10));
    MakeTheme(QStringLiteral("NoInfo"), R"({"wdgs":[]})", At(11));
    MakeTheme(QStringLiteral("Broken"), R"({"info":{"name":"Half)", At(12));
    // A folder without theme.fwkt is not a theme, even if it holds a wallpaper.
    QDir().mkpath(ThemesDir + QStringLiteral("OnlyWall"));
    WriteText(ThemesDir + QStringLiteral("OnlyWall/wall.jpg"), "jpeg");
    // a name the dialog could neither switch to nor delete is not offered
    MakeTheme(QStringLiteral("a:b"), R"({"info":{"name":"Colon"}})", At(13));

    LoadThemeList();
    const QList<TFWKThemeInfo> list = ThemeCatalogueSnapshot();
    // The hours 12 down to 8 give this order. "a:b", touched at 13, would come first if it were
    // listed. The assertion also protects the indexes used below.
    ASSERT_EQ(Folders(list), (QStringList{"Broken", "NoInfo", "NoAuthor", "Authored", "Blank"}));
    // A document that does not parse is listed under its folder name with nothing else.
    EXPECT_EQ(list[0].name, QStringLiteral("Broken"));
    EXPECT_EQ(list[0].author, QString());
    EXPECT_EQ(list[1].name, QStringLiteral("NoInfo"));
    EXPECT_EQ(list[2].name, QStringLiteral("Kelp"));
    EXPECT_EQ(list[2].author, QString()) << "nothing carries over from the theme read before";
    EXPECT_EQ(list[3].name, QStringLiteral("Coral"));
    EXPECT_EQ(list[3].author, QStringLiteral("Ann"));
    EXPECT_EQ(list[3].ver, QStringLiteral("2"));
    // The name was a single blank, which counts as no name and falls back to the folder.
    EXPECT_EQ(list[4].name, QStringLiteral("Blank"));
    EXPECT_DOUBLE_EQ(list[4].dt, DateTimeToDays(At(8)));
}

TEST_F(CataloguesTest, CataloguesAreSnapshotsUntilTheNextScan) {
    Install(QStringLiteral("Clown"));
    LoadWidgetList();
    // Held as the caller gets it: a snapshot that handed out the live list would change.
    const auto& before = WidgetCatalogueSnapshot();
    Install(QStringLiteral("Tang"));
    // Installing writes files only; the catalogue stays as it is until the next LoadWidgetList.
    EXPECT_EQ(WidgetCatalogueSnapshot().size(), 1);
    LoadWidgetList();
    EXPECT_EQ(WidgetCatalogueSnapshot().size(), 2);
    ASSERT_EQ(before.size(), 1) << "a copy taken earlier is not changed by a scan";
    EXPECT_EQ(before[0].folder, QStringLiteral("Clown"));
}

// The start-up scan runs on its own thread while the UI thread rescans: scans take turns
// and a reader only ever sees a finished list.
TEST_F(CataloguesTest, ScansNeverInterleaveAndReadersSeeWholeLists) {
    constexpr int kFish = 60;
    for (int i = 0; i < kFish; ++i) {
        const QString folder = QStringLiteral("Fish%1").arg(i);
        QDir().mkpath(WidgetsDir + folder);
        WriteText(WidgetsDir + folder + QStringLiteral("/skin.ini"), "[skin]\n");
        // One minute apart, from 00:00 for Fish0 to 00:59 for Fish59, so the correct order is
        // strict and Fish59 must come first.
        Touch(WidgetsDir + folder + QStringLiteral("/skin.ini"), At(0).addSecs(60 * i));
    }
    for (int i = 0; i < 20; ++i)
        MakeTheme(QStringLiteral("Theme%1").arg(i), R"({"info":{}})", At(1).addSecs(i));

    std::atomic<int> active{0}, maxActive{0};
    std::atomic<int> probes{0};
    // Each scan stays busy in every folder, so that unguarded scans would overlap.
    SetCatalogueScanProbe([&] {
        // Raises the recorded maximum without a lock. A failed exchange puts the current maximum
        // into seen, so the loop tries again only while this thread's count is still higher.
        const int now = ++active;
        int seen = maxActive.load();
        while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
        }
        ++probes;
        std::this_thread::yield();
        --active;
    });
    std::atomic<bool> done{false};
    std::atomic<int> badSnapshots{0};
    std::thread reader([&] {
        while (!done) {
            const QList<TWidgetInfo> list = WidgetCatalogueSnapshot();
            // Empty is allowed because the reader starts before the first scan has finished. Any
            // other size means a half-built list was visible, and an older entry ahead of a newer
            // one means it was seen unsorted.
            if (!list.isEmpty() && list.size() != kFish) ++badSnapshots;
            for (qsizetype i = 1; i < list.size(); ++i)
                if (list[i - 1].dt < list[i].dt) ++badSnapshots;
        }
    });

    // Seven fish scans run in all: one from the start-up scan, three on the second thread and
    // three on this one. At one probe per folder that is at least 420; theme folders may add more,
    // so the check below is a lower bound.
    StartCatalogueScan();
    std::thread second([] {
        for (int i = 0; i < 3; ++i) LoadWidgetList();
    });
    for (int i = 0; i < 3; ++i) LoadWidgetList();  // the UI thread's rescans
    second.join();
    WaitForCatalogueScan();
    // Set only after all scans have ended, so the reader watches the catalogue through every
    // replacement.
    done = true;
    reader.join();

    EXPECT_EQ(badSnapshots, 0);
    EXPECT_GE(probes, kFish * 7);
    // Fish scans take turns with fish scans and theme scans with theme scans; one of each
    // may run side by side.
    EXPECT_LE(maxActive, 2);
    const QList<TWidgetInfo> list = WidgetCatalogueSnapshot();
    ASSERT_EQ(list.size(), kFish);
    EXPECT_EQ(list.front().folder, QStringLiteral("Fish%1").arg(kFish - 1));
    // LoadThemeList is not called here, so these twenty entries come from the start-up scan, which
    // covers themes as well.
    EXPECT_EQ(ThemeCatalogueSnapshot().size(), 20);
}

TEST_F(CataloguesTest, FishScansTakeTurns) {
    for (int i = 0; i < 30; ++i) {
        const QString folder = QStringLiteral("Fish%1").arg(i);
        QDir().mkpath(WidgetsDir + folder);
        WriteText(WidgetsDir + folder + QStringLiteral("/skin.ini"), "[skin]\n");
    }
    std::atomic<int> active{0}, overlaps{0};
    // Only fish scans run here, so the limit is one at a time and not two as above. Sleeping 200
    // microseconds in each of the 30 folders stretches a scan to at least 6 ms, long enough for
    // unguarded scans to meet.
    SetCatalogueScanProbe([&] {
        if (++active > 1) ++overlaps;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --active;
    });
    std::thread a([] { LoadWidgetList(); });
    std::thread b([] { LoadWidgetList(); });
    LoadWidgetList();
    a.join();
    b.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(WidgetCatalogueSnapshot().size(), 30);
}

TEST_F(CataloguesTest, DeleteThemeRemovesTheFolderAndRescans) {
    MakeTheme(QStringLiteral("Old"), R"({"info":{}})", At(8));
    MakeTheme(QStringLiteral("Keep"), R"({"info":{}})", At(9));
    // A nested folder with a file in it, so that removing the theme has to be recursive.
    QDir().mkpath(ThemesDir + QStringLiteral("Old/Widgets/Nemo"));
    WriteText(ThemesDir + QStringLiteral("Old/Widgets/Nemo/skin.ini"), "[skin]\n");
    LoadThemeList();
    ASSERT_EQ(ThemeCatalogueSnapshot().size(), 2);

    DeleteTheme(QStringLiteral("Old"));
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + QStringLiteral("Old")));
    // The test does not rescan by itself; DeleteTheme must have brought the catalogue up to date
    // before it returned.
    EXPECT_EQ(Folders(ThemeCatalogueSnapshot()), QStringList{QStringLiteral("Keep")});
}

TEST_F(CataloguesTest, DeletingAMissingThemeDoesNotEvenRescan) {
    MakeTheme(QStringLiteral("Keep"), R"({"info":{}})", At(9));
    LoadThemeList();
    // Added after the scan as a telltale: a rescan would raise the count to 2, so a count of 1
    // proves that none took place.
    MakeTheme(QStringLiteral("New"), R"({"info":{}})", At(10));
    DeleteTheme(QStringLiteral("Missing"));
    EXPECT_EQ(ThemeCatalogueSnapshot().size(), 1);
}

class UnsafeDeleteNames : public CataloguesTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeDeleteNames, DeleteNothing) {
    // Puts something to lose in each place a name could lead to: the themes folder, the fish
    // folder and the data root.
    MakeTheme(QStringLiteral("Keep"), R"({"info":{}})", At(9));
    Install(QStringLiteral("Clown"));
    WriteText(DataRoot + QStringLiteral("settings.ini"), "[Root]\n");
    DeleteTheme(QString::fromUtf8(GetParam()));
    EXPECT_TRUE(QFileInfo::exists(ThemesDir + QStringLiteral("Keep/theme.fwkt")));
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + QStringLiteral("Clown/right.png")));
    EXPECT_TRUE(QFileInfo::exists(DataRoot + QStringLiteral("settings.ini")));
}

// An empty name, "." and "Keep/.." lead back to the themes folder itself, ".." leads to its
// parent, and "/tmp" is absolute. The backslash row covers the other separator.
INSTANTIATE_TEST_SUITE_P(Cases, UnsafeDeleteNames,
                         ::testing::Values("", " ", ".", "..", "../Widgets", "../Widgets/Clown",
                                           "Keep/..", "..\\Widgets", "/tmp"));

TEST_F(CataloguesTest, DeletingNeverFollowsLinksOutOfThemesDir) {
    Install(QStringLiteral("Clown"));
    // A theme folder that is a link, and a theme holding a link, both to the fish folder.
    ASSERT_TRUE(QFile::link(WidgetsDir, ThemesDir + QStringLiteral("Linked")));
    MakeTheme(QStringLiteral("Holder"), R"({"info":{}})", At(9));
    ASSERT_TRUE(QFile::link(WidgetsDir, ThemesDir + QStringLiteral("Holder/Widgets")));

    DeleteTheme(QStringLiteral("Linked"));
    // Asks about the link itself. QFileInfo::exists follows a link, so it would also answer false
    // if the link were left and its target destroyed.
    EXPECT_FALSE(QFileInfo(ThemesDir + QStringLiteral("Linked")).isSymLink());
    DeleteTheme(QStringLiteral("Holder"));
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + QStringLiteral("Holder")));
    // The target must outlive both deletions: the links go, the fish they point to stay.
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + QStringLiteral("Clown/right.png")));
}

}  // namespace
