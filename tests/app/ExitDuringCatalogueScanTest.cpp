// The program's end does not wait for the start-up scan of the catalogues: a scan stuck in a
// file is given up, and what it finishes afterwards changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

#include "app/AppConfig.h"
#include "support/Paths.h"
#include "themes/Catalogues.h"

namespace {

// Holds the scan in its first folder until released, as a slow file would.
class StuckFile {
public:
    void Enter() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void WaitUntilEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
};

class ExitDuringCatalogueScan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        WidgetsDir = tmp.filePath("Widgets") + PathDelim;
        ThemesDir = tmp.filePath("Themes") + PathDelim;
        for (const char* fish : {"Nemo", "Dory"}) MakeFile(WidgetsDir + fish + "/skin.ini");
        MakeFile(ThemesDir + "Reef/theme.fwkt");
        ClearCatalogues();
    }
    void TearDown() override {
        SetCatalogueScanProbe({});
        WaitForCatalogueScan();
        ClearCatalogues();
        WidgetsDir.clear();
        ThemesDir.clear();
    }
    static void MakeFile(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir tmp;
};

TEST_F(ExitDuringCatalogueScan, AStuckScanIsGivenUpAndLeavesTheCataloguesAsTheyWere) {
    LoadThemeList();  // what an earlier scan found
    MakeFile(ThemesDir + "Lagoon/theme.fwkt");

    StuckFile stuck;
    SetCatalogueScanProbe([&stuck] { stuck.Enter(); });
    StartCatalogueScan();
    stuck.WaitUntilEntered();
    // Returns although the scan cannot move: the program ends without it.
    EXPECT_FALSE(StopCatalogueScan(std::chrono::milliseconds(0)));

    SetCatalogueScanProbe({});
    stuck.Release();
    WaitForCatalogueScan();
    EXPECT_TRUE(WidgetCatalogueSnapshot().isEmpty());
    ASSERT_EQ(ThemeCatalogueSnapshot().size(), 1);
    EXPECT_EQ(ThemeCatalogueSnapshot().front().folder, QStringLiteral("Reef"));
}

TEST_F(ExitDuringCatalogueScan, AFinishedScanIsKeptAndTheNextStartScansAgain) {
    StartCatalogueScan();
    WaitForCatalogueScan();
    EXPECT_TRUE(StopCatalogueScan(std::chrono::milliseconds(0)));  // nothing left to stop
    EXPECT_EQ(WidgetCatalogueSnapshot().size(), 2);
    EXPECT_EQ(ThemeCatalogueSnapshot().size(), 1);

    MakeFile(ThemesDir + "Lagoon/theme.fwkt");
    StartCatalogueScan();
    WaitForCatalogueScan();
    EXPECT_EQ(ThemeCatalogueSnapshot().size(), 2);
}

}  // namespace
