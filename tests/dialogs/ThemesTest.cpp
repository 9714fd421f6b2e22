// The Themes dialog on fixture themes: tiles, the current mark, switching with a fresh
// preview, Make Preview's visibility, deleting through the check box, packing, the tiles'
// layout and the current theme in view.
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>

#include "DialogsTestSupport.h"
#include "dialogs/FrmThemes.h"

using namespace dialogs_test;

// Runs the Themes dialog on theme folders written to disk, with the application's side replaced by
// hooks that log to Calls. A test installs its themes first, then calls Open, which sets FDialog;
// TileOf and Select read FDialog and so work only after that. Tiles are looked up by folder
// instead of by row, because the row depends on the documents' file times.
class ThemesTest : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        // ThemeName is read at the moment of the call, so the entry also proves the order: a save
        // made after the load of "reef" would read "save:reef" instead of "save:Default".
        DialogHooks().SaveTheme = [this] { Calls << "save:" + ThemeName; };
        // As the aquarium does: the desktop shows the theme's folder, and only a theme with a
        // document becomes the current one.
        DialogHooks().LoadTheme = [this](const QString& name, bool wall) {
            Calls << "load:" + name + (wall ? "+wall" : "");
            // Samples the dialog in the middle of a load; FDialog is still null while Open is
            // showing the dialog, hence the check.
            if (FDialog) EnabledDuringLoad = FDialog->isEnabled();
            // The folder changes even when the document is missing, while ThemeName stays. The two
            // can therefore disagree, which the test with the vanished document relies on.
            CurThemeDir = ThemesDir + name + "/";
            if (QFileInfo::exists(CurThemeDir + "theme.fwkt")) ThemeName = name;
        };
        // The desktop is 1600 x 900; the snapshot paints it in one colour.
        DialogHooks().MakeSnap = [] { return Picture(1600, 900, QColor(0x20, 0xA0, 0x60)); };
    }
    // Three themes covering a wallpaper only, a preview.png only and no picture at all. The dialog
    // lists the newest document first, so the set times give the rows "bare" (1 minute old),
    // "reef" (1 hour), "Default" (2 hours).
    void InstallThemes() {
        InstallTheme("Default", "Default", {}, "wall.jpg");
        InstallTheme("reef", "Coral Reef", {}, "preview.png");
        InstallTheme("bare", "Bare", {}, nullptr);
        const QDateTime now = QDateTime::currentDateTime();
        SetDocumentTime("Default", now.addSecs(-7200));
        SetDocumentTime("reef", now.addSecs(-3600));
        SetDocumentTime("bare", now.addSecs(-60));
    }
    // ReadWrite opens the document without truncating it, which WriteOnly alone would do; setting
    // the time needs an open file. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    void SetDocumentTime(const QString& folder, const QDateTime& when) {
        QFile f(ThemesDir + folder + "/theme.fwkt");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    TFrmThemes* Open() {
        ShowThemesDialog();
        QCoreApplication::processEvents();  // lays the window out
        FDialog = qobject_cast<TFrmThemes*>(FindDialog(TDialogKind::Themes));
        return FDialog;
    }
    TThemeTile* TileOf(const QString& folder) {
        for (int i = 0; i < FDialog->TileCount(); ++i)
            if (FDialog->Tile(i)->Folder() == folder) return FDialog->Tile(i);
        return nullptr;
    }
    // Tile i belongs to list row i, so the index found serves for both. This only moves the
    // selection and loads nothing; an unknown folder leaves the selection as it was.
    void Select(const QString& folder) {
        for (int i = 0; i < FDialog->TileCount(); ++i)
            if (FDialog->Tile(i)->Folder() == folder) FDialog->lboxTheme->setCurrentRow(i);
    }

    // Becomes null by itself when the dialog is destroyed, so the load hook never reads a deleted
    // window.
    QPointer<TFrmThemes> FDialog;
    QStringList Calls;
    // Starts as true, so that expecting false also fails when the load hook never saw the dialog.
    bool EnabledDuringLoad = true;
};

TEST_F(ThemesTest, TilesShowNamePictureAndTheCurrentMark) {
    InstallThemes();
    // Has all three picture files, each in its own colour, so the colour seen tells which file was
    // chosen. Installed after the others were dated back, it is the newest and comes first.
    InstallTheme("both", "Both", {}, "preview.jpg", QColor(Qt::red));
    ASSERT_TRUE(Picture(320, 180, Qt::blue).save(ThemesDir + "both/preview.png"));
    ASSERT_TRUE(Picture(320, 180, Qt::green).save(ThemesDir + "both/wall.jpg"));
    TFrmThemes* dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsInited);
    ASSERT_EQ(dialog->TileCount(), 4);
    EXPECT_EQ(dialog->Tile(0)->Folder(), "both");
    EXPECT_EQ(dialog->Tile(1)->Folder(), "bare");
    EXPECT_EQ(dialog->Tile(2)->Name(), "Coral Reef");
    EXPECT_EQ(dialog->Tile(3)->Folder(), "Default");

    struct TCase {
        const char* folder;
        QColor color;  // of the picture's top rows; invalid = no picture
    };
    const TCase cases[] = {{"both", Qt::red},  // preview.jpg before preview.png and wall.jpg
                           {"reef", QColor(0x30, 0x70, 0xB0)},
                           {"Default", QColor(0x30, 0x70, 0xB0)},
                           {"bare", QColor()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder);
        const QImage& picture = TileOf(c.folder)->Picture();
        if (!c.color.isValid()) {
            EXPECT_TRUE(picture.isNull());
            continue;
        }
        ASSERT_FALSE(picture.isNull());
        // JPEG is lossy, so each channel may be off by up to 12.
        const QColor seen = picture.pixelColor(4, 4);
        EXPECT_NEAR(seen.red(), c.color.red(), 12);
        EXPECT_NEAR(seen.green(), c.color.green(), 12);
        EXPECT_NEAR(seen.blue(), c.color.blue(), 12);
    }
    for (int i = 0; i < dialog->TileCount(); ++i) {
        EXPECT_EQ(dialog->Tile(i)->IsCurrent(), dialog->Tile(i)->Folder() == "Default");
        EXPECT_TRUE(dialog->Tile(i)->check->isChecked());
    }
}

TEST_F(ThemesTest, MakePreviewIsOfferedOnlyForTheCurrentTheme) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    // isHidden below reports the button's own state, whatever its parents show, so it tells a
    // button hidden on purpose from one merely not on screen.
    dialog->show();
    Select("reef");
    EXPECT_TRUE(dialog->btMakePreview->isHidden());
    Select("Default");
    EXPECT_FALSE(dialog->btMakePreview->isHidden());
}

TEST_F(ThemesTest, SwitchingSavesLoadsMarksAndWritesA400PixelPreview) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    Select("reef");
    QTest::mouseClick(dialog->btLoad, Qt::LeftButton);
    EXPECT_EQ(Calls, (QStringList{"save:Default", "load:reef+wall"}));
    EXPECT_FALSE(EnabledDuringLoad);
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(TileOf("reef")->IsCurrent());
    EXPECT_FALSE(TileOf("Default")->IsCurrent());
    // The selection has not moved: the button appears because the selected theme has become the
    // current one.
    EXPECT_FALSE(dialog->btMakePreview->isHidden());

    // "reef" came with only a preview.png, so a preview.jpg here can only come from the switch.
    const QImage preview(ThemesDir + "reef/preview.jpg");
    ASSERT_FALSE(preview.isNull());
    // 400 wide from a 1600 x 900 snapshot gives 400 * 900 / 1600 = 225.
    EXPECT_EQ(preview.size(), QSize(400, 225));  // the desktop's 16:9
    EXPECT_EQ(TileOf("reef")->Picture().size(), QSize(400, 225));

    // A double click switches as well.
    Calls.clear();
    // Row 0 is "bare", the newest. visualItemRect answers in viewport coordinates for the present
    // scroll position, so the scrolling has to come before the rectangle is taken, or the double
    // click could miss.
    dialog->lboxTheme->scrollToItem(dialog->lboxTheme->item(0));  // the dialog opened on "Default"
    const QRect tile = dialog->lboxTheme->visualItemRect(dialog->lboxTheme->item(0));
    DoubleClick(dialog->lboxTheme->viewport(), tile.center());
    EXPECT_EQ(Calls, (QStringList{"save:reef", "load:bare+wall"}));
    EXPECT_EQ(QImage(ThemesDir + "bare/preview.jpg").width(), 400);
}

TEST_F(ThemesTest, AFailedSnapshotKeepsTheOldPreview) {
    InstallThemes();
    DialogHooks().MakeSnap = [] { return QImage(); };
    TFrmThemes* dialog = Open();
    dialog->ChangeTheme("reef");
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + "reef/preview.jpg"));
    // The tile still shows the picture from preview.png.
    EXPECT_FALSE(TileOf("reef")->Picture().isNull());
}

TEST_F(ThemesTest, AnsweringNoToADeleteKeepsTheTileCheckedAndAsksOnce) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    Answer = false;
    TileOf("reef")->check->click();
    EXPECT_EQ(Questions, QStringList{"Delete Theme \"Coral Reef\"?"});
    // The recorded flag is false: Yes is not the default answer.
    EXPECT_EQ(QuestionDefaults, QList<bool>{false});
    EXPECT_TRUE(TileOf("reef")->check->isChecked());
    // An accepted delete runs only after the click has returned, so a wrongly queued one would go
    // unnoticed without this wait.
    QTest::qWait(250);
    EXPECT_EQ(dialog->TileCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(ThemesDir + "reef/theme.fwkt"));
    EXPECT_TRUE(Calls.isEmpty());
}

TEST_F(ThemesTest, AnsweringYesSwitchesToDefaultAndDeletesTheTheme) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    // Makes a theme other than "Default" current, so that the switch back is visible in Calls. The
    // switch happens even though the deleted theme, "reef", is not the current one.
    dialog->ChangeTheme("bare");
    Calls.clear();
    Answer = true;
    TileOf("reef")->check->click();
    EXPECT_EQ(dialog->TileCount(), 3);  // not inside the check box's own event
    // Runs the event loop until the queued delete has removed the tile, or fails at the timeout.
    QTRY_COMPARE(dialog->TileCount(), 2);
    // The places of the fish swimming now are kept before the desktop changes.
    EXPECT_EQ(Calls, (QStringList{"save:bare", "load:Default+wall"}));
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + "reef"));
    EXPECT_TRUE(TileOf("Default")->IsCurrent());
    EXPECT_FALSE(TileOf("bare")->IsCurrent());
}

TEST_F(ThemesTest, PackAndDownload) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    // Packing works on the selected theme, not the current one, and names the package after its
    // folder.
    Select("reef");
    QTest::mouseClick(dialog->btPack, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(PackagedDir + "reef.fwtp"));
    EXPECT_TRUE(dialog->isEnabled());
    QTest::mouseClick(dialog->btMore, Qt::LeftButton);
    EXPECT_EQ(OpenedUrls, QStringList{"https://finnwick.test/more"});
}

TEST_F(ThemesTest, TheDefaultThemeCannotBeDeleted) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    QCheckBox* check = TileOf("Default")->check;
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->toolTip(), "The default theme cannot be deleted.");
    EXPECT_TRUE(TileOf("reef")->check->isEnabled());
    // Even when the box changes all the same, nothing is asked and nothing goes.
    Answer = true;
    // Disabling a check box stops the user's clicks but not setChecked, so this reaches the
    // dialog's own guard, which ticks the box again.
    check->setChecked(false);
    EXPECT_TRUE(check->isChecked());
    QTest::qWait(250);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(dialog->TileCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(ThemesDir + "Default/theme.fwkt"));
    EXPECT_TRUE(Calls.isEmpty());
}

TEST_F(ThemesTest, AThemeWhoseDocumentVanishedGetsNoPreviewAndGivesNone) {
    InstallThemes();
    TFrmThemes* dialog = Open();
    // Removed after opening, so the tile is still there to switch to. The load then shows the
    // folder of "reef" while "Default" stays the current theme, and a preview written now would
    // put one theme's picture under another's name.
    ASSERT_TRUE(QFile::remove(ThemesDir + "reef/theme.fwkt"));
    dialog->ChangeTheme("reef");
    EXPECT_EQ(ThemeName, "Default");
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + "Default/preview.jpg"));
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + "reef/preview.jpg"));
    // Make Preview writes nothing either while the desktop shows another theme's folder.
    dialog->btMakePreviewClick();
    EXPECT_FALSE(QFileInfo::exists(ThemesDir + "Default/preview.jpg"));
}

TEST_F(ThemesTest, TilesShareTheWholeWidthOfTheList) {
    InstallThemes();
    // Seven tiles in all, more than the four columns that the widest window can hold, so the count
    // below meets a second row before it runs out of items.
    for (const char* folder : {"one", "two", "three", "four"}) InstallTheme(folder, folder);
    TFrmThemes* dialog = Open();
    for (const int width : {640, 900, 1200}) {
        SCOPED_TRACE(width);
        dialog->resize(width, 480);
        QCoreApplication::processEvents();
        const int room = dialog->lboxTheme->viewport()->width();
        const QSize tile = dialog->Tile(0)->size();
        EXPECT_EQ(tile.height(), 200);
        EXPECT_GE(tile.width(), 250);
        // A row holds as many tiles as fit, and they reach the right edge but for a strip
        // narrower than a scroll bar: no empty column.
        auto rect = [dialog](int i) {
            return dialog->lboxTheme->visualItemRect(dialog->lboxTheme->item(i));
        };
        int columns = 1;
        while (rect(columns).top() == rect(0).top()) ++columns;
        // Integer division: a room of 1180 gives 4 columns, which must widen to about 295 each, as
        // tiles left at 250 would leave 180 empty.
        EXPECT_EQ(columns, room / 250);
        // QRect::right() is left + width - 1, hence the last term.
        EXPECT_EQ(rect(columns - 1).right(), rect(0).left() + columns * tile.width() - 1);
        EXPECT_LT(room - columns * tile.width(), 16);
        // The tile widget must lie exactly on its list item's rectangle, or clicks and selection
        // would not match what is drawn.
        EXPECT_EQ(dialog->Tile(1)->geometry(), rect(1));
    }
}

TEST_F(ThemesTest, TheCurrentThemeIsInViewOnOpening) {
    InstallThemes();
    for (const char* folder : {"one", "two", "three", "four"}) InstallTheme(folder, folder);
    SetDocumentTime("Default", QDateTime::currentDateTime().addDays(-1));  // listed last
    TFrmThemes* dialog = Open();
    ASSERT_EQ(dialog->Tile(dialog->TileCount() - 1)->Folder(), "Default");
    const QRect tile =
        dialog->lboxTheme->visualItemRect(dialog->lboxTheme->item(dialog->TileCount() - 1));
    // Whole: its name and its mark along the bottom are seen.
    EXPECT_TRUE(dialog->lboxTheme->viewport()->rect().contains(tile));
}

TEST_F(ThemesTest, TheDeleteQuestionIsTranslatedWithTheNameInIt) {
    // Set before the dialog is created, so that its texts and the question use the same language.
    UseGerman();
    InstallThemes();
    Open();
    // The question is asked inside the click itself, so it can be checked without waiting.
    TileOf("reef")->check->click();
    EXPECT_EQ(Questions, QStringList{QString::fromUtf8("Design „Coral Reef“ löschen?")});
}
