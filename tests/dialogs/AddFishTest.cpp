// The Add Fish dialog on fixture fish: tiles in catalogue order, add, remove, pack, download.
#include <QPushButton>
#include <QTemporaryDir>

#include "DialogsTestSupport.h"
#include "dialogs/FrmAddFish.h"

using namespace dialogs_test;

// Drives the Add Fish dialog over fish folders written to a temporary data folder, and compares
// the tiles, the recorded hook calls and the files left on disk. The tests install their fish
// first and then call Open, which shows the dialog and returns it. SetUp turns adding a fish and
// closing its kind into entries in two lists, while the base class records questions and opened
// pages and supplies the answer. Deleting and packing work on real files in that folder.
class AddFishTest : public TDialogsTest {
protected:
    void SetUp() override {
        // The base has to run first: it resets all hooks, which would wipe out the two set below.
        TDialogsTest::SetUp();
        DialogHooks().AddWidget = [this](const TWidgetInfo& wi) { Added << wi; };
        DialogHooks().CloseWidgetFolder = [this](const QString& folder) {
            ClosedKinds << folder;
            // Checked inside the hook, at the moment of the call, because afterwards the folder is
            // gone and the order could no longer be seen.
            EXPECT_TRUE(QFileInfo::exists(WidgetsDir + folder)) << "closed before the delete";
        };
    }
    // Fish installed an hour apart, so the catalogue order (newest first) is known.
    void InstallThreeFish() {
        InstallFish("nemo", "Clown Fish");
        InstallFish("dory", "Blue Tang", false);
        InstallFish("puffy", "Puffer");
        // The times are set after all three installs, since writing skin.ini would renew them. Two
        // hours, one hour and zero ago give the rows dory 0, nemo 1, puffy 2, which the tests
        // below use by number.
        const QDateTime now = QDateTime::currentDateTime();
        SetSkinTime("puffy", now.addSecs(-7200));
        SetSkinTime("nemo", now.addSecs(-3600));
        SetSkinTime("dory", now);
    }
    void SetSkinTime(const QString& folder, const QDateTime& when) {
        QFile f(WidgetsDir + folder + "/skin.ini");
        // Setting a file time needs an open file, and ReadWrite keeps the contents where WriteOnly
        // would empty skin.ini. A failed assertion here leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    TfrmAddFish* Open() {
        ShowAddFishDialog();
        QCoreApplication::processEvents();  // lays the window out
        return qobject_cast<TfrmAddFish*>(FindDialog(TDialogKind::AddFish));
    }
    QList<TWidgetInfo> Added;
    QStringList ClosedKinds;
};

TEST_F(AddFishTest, TilesInCatalogueOrderWithTheEntryAsTag) {
    InstallThreeFish();
    TfrmAddFish* dialog = Open();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->lboxAddWdg->count(), 3);
    const char* folders[] = {"dory", "nemo", "puffy"};
    const char* names[] = {"Blue Tang", "Clown Fish", "Puffer"};
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem* tile = dialog->lboxAddWdg->item(i);
        EXPECT_EQ(tile->text(), names[i]);
        EXPECT_EQ(tile->sizeHint(), QSize(120, 120));
        // The fish's own icon (60 x 40, in the middle of the tile's 120 x 80 picture, 10 px
        // down); "dory" has none and shows the stand-in picture, not an empty tile.
        const QImage icon = tile->icon().pixmap(QSize(120, 90)).toImage();
        // The colour InstallFish uses by default. The icon spans x 30 to 89 and starts at y 30, so
        // (60, 32) lies in its light top band, above the dark band that begins 13 rows down, and x
        // = 29 is the last column outside it.
        const QColor own(0xE0, 0x80, 0x30);
        if (i == 0) {
            EXPECT_NE(icon.pixelColor(60, 32), own);
            int drawn = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) drawn += icon.pixelColor(x, y).alpha() > 0;
            EXPECT_GT(drawn, 500);
        } else {
            EXPECT_EQ(icon.pixelColor(60, 32), own);
            EXPECT_EQ(icon.pixelColor(29, 32).alpha(), 0) << "beside the 60 px wide icon";
        }
        const auto entry = TfrmAddFish::TileEntry(tile);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->folder, folders[i]);
        EXPECT_EQ(entry->name, names[i]);
        EXPECT_EQ(entry->x, -1);
        EXPECT_EQ(entry->y, -1);
    }
    // Current and selected are separate states in a Qt list, so both are checked. Later tests
    // press Remove without choosing a row and rely on this.
    EXPECT_EQ(dialog->lboxAddWdg->currentRow(), 0);
    EXPECT_TRUE(dialog->lboxAddWdg->item(0)->isSelected());
}

TEST_F(AddFishTest, AddByButtonOrDoubleClickKeepsTheDialogOpen) {
    InstallThreeFish();
    TfrmAddFish* dialog = Open();
    dialog->lboxAddWdg->setCurrentRow(1);
    QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
    // The rectangle is in viewport coordinates, so the double click goes to the viewport and not
    // to the list itself.
    const QRect tile = dialog->lboxAddWdg->visualItemRect(dialog->lboxAddWdg->item(1));
    DoubleClick(dialog->lboxAddWdg->viewport(), tile.center());
    // Exactly two: one from the button and one from the double click. The single press and release
    // that come before the double click must add nothing.
    ASSERT_EQ(Added.size(), 2);
    for (const TWidgetInfo& wi : Added) {
        EXPECT_EQ(wi.folder, "nemo");
        EXPECT_EQ(wi.x, -1);  // the catalogue's mark: the fish goes to its default place
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsClosed());
}

TEST_F(AddFishTest, RemoveAsksWithTheNameAndNoAsDefault) {
    InstallThreeFish();
    TfrmAddFish* dialog = Open();
    dialog->lboxAddWdg->setCurrentRow(1);

    Answer = false;
    QTest::mouseClick(dialog->btdel, Qt::LeftButton);
    ASSERT_EQ(Questions, QStringList{"Remove Fish \"Clown Fish\"?"});
    // The recorded value is yesIsDefault, so false means that No is the default button.
    EXPECT_EQ(QuestionDefaults, QList<bool>{false});
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "nemo/skin.ini"));
    EXPECT_TRUE(ClosedKinds.isEmpty());
    EXPECT_EQ(dialog->lboxAddWdg->count(), 3);

    Answer = true;
    // Row 1 is not chosen again: after the refusal it must still be the current one.
    QTest::mouseClick(dialog->btdel, Qt::LeftButton);
    EXPECT_EQ(ClosedKinds, QStringList{"nemo"});
    EXPECT_FALSE(QFileInfo::exists(WidgetsDir + "nemo"));
    ASSERT_EQ(dialog->lboxAddWdg->count(), 2);
    EXPECT_EQ(dialog->lboxAddWdg->item(0)->text(), "Blue Tang");
    EXPECT_EQ(dialog->lboxAddWdg->item(1)->text(), "Puffer");
    EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "dory/skin.ini"));
}

TEST_F(AddFishTest, ATileWhoseFolderNamesNoSingleFishNeverDeletesAnything) {
    InstallThreeFish();
    TfrmAddFish* dialog = Open();
    // Appended to WidgetsDir, "" and "." give the folder of all fish, ".." the whole data folder
    // and "../Themes" the themes. Deleting any of these would take far more than one fish.
    for (const char* folder : {"", "..", "../Themes", "."}) {
        TWidgetInfo bogus;
        bogus.name = "Bogus";
        bogus.folder = folder;
        dialog->lboxAddWdg->setCurrentItem(dialog->AddItem(bogus));
        // With Yes as the answer, a refusal at the question cannot be what keeps the files.
        Answer = true;
        dialog->btdelClick();
        EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "nemo/skin.ini")) << folder;
        EXPECT_TRUE(QFileInfo::exists(ThemesDir)) << folder;
    }
    EXPECT_TRUE(ClosedKinds.isEmpty());
}

TEST_F(AddFishTest, RemovingALinkedFishRemovesTheLinkOnly) {
    InstallThreeFish();
    // A fish kept elsewhere and linked in, with a file of the user's beside it.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("Shark")));
    // The copied skin.ini gives the linked fish the same display name as nemo, so the loop below
    // has to find its tile by folder and not by text.
    ASSERT_TRUE(QFile::copy(WidgetsDir + "nemo/skin.ini", elsewhere.filePath("Shark/skin.ini")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Shark"), WidgetsDir + "shark"));
    TfrmAddFish* dialog = Open();
    for (int row = 0; row < dialog->lboxAddWdg->count(); ++row)
        if (const auto entry = TfrmAddFish::TileEntry(dialog->lboxAddWdg->item(row));
            entry && entry->folder == "shark")
            dialog->lboxAddWdg->setCurrentRow(row);
    // Had the loop found nothing, the row selected on opening would still be current and the
    // removal would hit another fish.
    ASSERT_EQ(TfrmAddFish::TileEntry(dialog->lboxAddWdg->currentItem())->folder, "shark");
    Answer = true;
    dialog->btdelClick();
    // isSymLink looks at the link itself, whereas exists follows it and would also be false for a
    // link left behind without its target.
    EXPECT_FALSE(QFileInfo(WidgetsDir + "shark").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("Shark/skin.ini")));
}

TEST_F(AddFishTest, PackWritesAFishPackageAndDownloadOpensThePage) {
    InstallThreeFish();
    TfrmAddFish* dialog = Open();
    dialog->lboxAddWdg->setCurrentRow(2);
    QTest::mouseClick(dialog->btPack, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(PackagedDir + "puffy.fwwp"));
    QTest::mouseClick(dialog->btMore, Qt::LeftButton);
    EXPECT_EQ(OpenedUrls, QStringList{"https://finnwick.test/more"});
}

TEST_F(AddFishTest, WithNoFishInstalledTheButtonsDoNothing) {
    TfrmAddFish* dialog = Open();
    EXPECT_EQ(dialog->lboxAddWdg->count(), 0);
    Answer = true;
    for (QPushButton* b : {dialog->btAdd, dialog->btdel, dialog->btPack})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(Added.isEmpty());
    EXPECT_TRUE(Questions.isEmpty());
    // Passes when the package folder is missing as well as when it is there but empty.
    EXPECT_FALSE(QFileInfo::exists(PackagedDir) && !QDir(PackagedDir).isEmpty());
}

TEST_F(AddFishTest, TheRemoveQuestionIsTranslatedWithTheNameInIt) {
    UseGerman();
    InstallFish("nemo", "Clown %1 Fish");  // a name that looks like a placeholder stays as it is
    TfrmAddFish* dialog = Open();
    // Answer is still false here, so the question is recorded and the fish stays.
    dialog->btdelClick();
    EXPECT_EQ(Questions, QStringList{QString::fromUtf8("Fisch „Clown %1 Fish“ entfernen?")});
}

TEST_F(AddFishTest, TheSelectedTileShowsItsPictureUntinted) {
    // The selection is the list's highlight; the picture keeps its colours.
    const QColor orange(0xF0, 0x80, 0x20);
    InstallFish("nemo", "Clown Fish", true, orange);
    TfrmAddFish* dialog = Open();
    ASSERT_TRUE(dialog->lboxAddWdg->item(0)->isSelected());
    // Settled paints once, moves the fade clock on by 1000 and paints again, so the highlight is
    // no longer fading in.
    const QImage image = Settled(dialog->lboxAddWdg->viewport());
    const QRect tile = dialog->lboxAddWdg->visualItemRect(dialog->lboxAddWdg->item(0));
    // The 60 x 40 picture's light bands (two thirds of it) keep the picture's own colour.
    int own = 0;
    for (int y = tile.top(); y <= tile.bottom(); ++y)
        for (int x = tile.left(); x <= tile.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - orange.red()) <= 6 && qAbs(c.green() - orange.green()) <= 6 &&
                qAbs(c.blue() - orange.blue()) <= 6)
                ++own;
        }
    // Of the 2400 pixels the dark band takes 60 x 13 = 780 and leaves 1620 light ones. Asking for
    // more than 1200 leaves room for differences at the edges, while a tint over the whole picture
    // would fail.
    EXPECT_GT(own, 60 * 40 / 2);
}
