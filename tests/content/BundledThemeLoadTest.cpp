// The first start end to end: the shipped content copied into an empty data folder, then the
// Default theme loaded by the aquarium with every one of its fish at the painted frame size.
#include <QSettings>

#include "app/BundledContent.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFixture.h"

namespace {

class BundledThemeLoad : public AquariumTest {
protected:
    void SetUp() override {
        AquariumTest::SetUp();
        if (HasFailure()) return;
        FSavedAppDir = AppDir;
        AppDir = tmp.path() + QStringLiteral("/app/");
        QDir().mkpath(AppDir);
        ASSERT_TRUE(
            QFile::link(QStringLiteral(FINNWICK_BINARY_DIR "/bundled"), AppDir + "bundled"));
        QDir(CurThemeDir).removeRecursively();  // the fixture made an empty Default
        InstallBundledContent();
    }
    void TearDown() override {
        AppDir = FSavedAppDir;
        AquariumTest::TearDown();
    }

private:
    QString FSavedAppDir;
};

}  // namespace

TEST_F(BundledThemeLoad, EveryShippedThemeShowsAllItsFish) {
    for (const QString& theme : QDir(ThemesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(theme.toStdString());
        const std::optional<TJsonDocument> doc = ReadJsonDocument(ThemesDir + theme + "/theme.fwkt");
        ASSERT_TRUE(doc);
        aquarium->loadTheme(theme, false);
        ASSERT_EQ(RunningWidgets.size(), static_cast<int>((*doc)["wdgs"].size()));
        for (TZubitBase* fish : RunningWidgets) {
            SCOPED_TRACE(fish->wi.folder.toStdString());
            const QString dir = WidgetsDir + fish->wi.folder + "/";
            const QImage strip(dir + "right.png");
            QSettings skin(dir + "skin.ini", QSettings::IniFormat);
            TXMoveAnimateImage* picture = Picture(fish);
            EXPECT_EQ(picture->FrameCount(), 20);
            EXPECT_EQ(picture->Interval(), skin.value("skin/Interval").toInt());
            EXPECT_EQ(fish->Width(), strip.width() / 20);
            EXPECT_EQ(fish->Height(), strip.height());
        }
    }
}
