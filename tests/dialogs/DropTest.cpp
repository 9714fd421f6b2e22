// Packages dropped on the Add Fish and Themes dialogs: each takes its own kind, in any
// letter case, installs it and puts it to use; the other kind is refused.
#include <QMimeData>
#include <QUrl>

#include "DialogsTestSupport.h"
#include "dialogs/FrmAddFish.h"
#include "dialogs/FrmThemes.h"

using namespace dialogs_test;

// Builds one fish package and one theme package, drops them on the dialogs as hand-made drag
// events, and checks which hooks were called and which folders appeared. SetUp stages and packs
// the contents and replaces the hooks that would act on the aquarium with ones that write to
// Calls. Each drop goes through Renamed, which supplies the file name under test, and DragAndDrop,
// which reports whether the drag was taken. Import itself is real except in the last test, which
// replaces its hook.
class DropTest : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        InstallTheme("Default", "Default");
        DialogHooks().AddWidgetFolder = [this](const QString& folder) { Calls << "add:" + folder; };
        DialogHooks().SaveTheme = [] {};
        // Besides recording the call it switches both theme globals, so that the dialog finds the
        // new theme current when the hook returns.
        DialogHooks().LoadTheme = [this](const QString& name, bool wall) {
            Calls << "load:" + name + (wall ? "+wall" : "");
            CurThemeDir = ThemesDir + name + "/";  // as the aquarium does
            ThemeName = name;
        };
        DialogHooks().MakeSnap = [] { return Picture(800, 600, Qt::darkCyan); };
        // The packages, made by the program's own packer from staged folders.
        WriteText(StageDir() + "Widgets/nemo/skin.ini", "[skin]\nname=Clown Fish\n");
        ASSERT_TRUE(Picture(40, 20, Qt::yellow).save(StageDir() + "Widgets/nemo/right.png"));
        TFWKThemeInfo reef;
        reef.name = "Coral Reef";
        reef.folder = "reef";
        WriteText(StageDir() + "Themes/reef/theme.fwkt", ThemeDocumentBytes(reef, {}));
        ASSERT_TRUE(Picture(64, 48, Qt::blue).save(StageDir() + "Themes/reef/wall.jpg"));
        // The stage lies beside the data folder and not in it, so packing installs nothing and a
        // fish or theme folder can only come from a drop.
        FFishPackage = MakePackage("nemo.fwwp", "Widgets/nemo");
        FThemePackage = MakePackage("reef.fwtp", "Themes/reef");
    }

    // Drags `file` over the dialog and drops it; true when the dialog took the drag.
    static bool DragAndDrop(QWidget* dialog, const QString& file) {
        // The events keep only a pointer to this data, so it has to outlive both sendEvent calls,
        // which return after the dialog has handled them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(dialog->width() / 2, dialog->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop is sent even when the enter event was refused, so the refused cases also show
        // that the drop handler installs nothing. The result speaks for the enter event alone.
        QApplication::sendEvent(dialog, &drop);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // The package under another name (letter case of the extension).
    QString Renamed(const QString& package, const QString& name) {
        const QString copy = FTemp.path() + "/drop/" + name;
        QDir().mkpath(FTemp.path() + "/drop");
        // QFile::copy does not overwrite, so a copy left under the same name would make it fail.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(package, copy));
        return copy;
    }

    QString FFishPackage, FThemePackage;
    QStringList Calls;
};

TEST_F(DropTest, EachDialogTakesItsOwnKindInAnyLetterCase) {
    struct TCase {
        TDialogKind dialog;
        const char* file;
        // Chooses the package contents, while the file field gives the name it is dropped under.
        bool fishPackage;
        bool accepted;
    };
    const TCase cases[] = {
        {TDialogKind::AddFish, "nemo.fwwp", true, true},
        {TDialogKind::AddFish, "NEMO.FWWP", true, true},
        {TDialogKind::AddFish, "reef.fwtp", false, false},
        {TDialogKind::Themes, "reef.fwtp", false, true},
        {TDialogKind::Themes, "REEF.FwTp", false, true},
        {TDialogKind::Themes, "nemo.fwwp", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this the second accepted case of a kind would meet the folder installed by the
        // first, and the refused cases would find folders that should not exist.
        QDir(WidgetsDir + "nemo").removeRecursively();
        QDir(ThemesDir + "reef").removeRecursively();
        Calls.clear();
        if (c.dialog == TDialogKind::AddFish)
            ShowAddFishDialog();
        else
            ShowThemesDialog();
        QWidget* dialog = FindDialog(c.dialog);
        ASSERT_TRUE(dialog);
        const QString file =
            Renamed(c.fishPackage ? FFishPackage : FThemePackage, QString::fromLatin1(c.file));
        EXPECT_EQ(DragAndDrop(dialog, file), c.accepted);

        if (!c.accepted) {
            EXPECT_TRUE(Calls.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(WidgetsDir + "nemo"));
            EXPECT_FALSE(QFileInfo::exists(ThemesDir + "reef"));
        } else if (c.dialog == TDialogKind::AddFish) {
            auto* addFish = static_cast<TfrmAddFish*>(dialog);
            EXPECT_TRUE(QFileInfo::exists(WidgetsDir + "nemo/skin.ini"));
            EXPECT_EQ(Calls, QStringList{"add:nemo"});  // one fish of the new kind
            ASSERT_EQ(addFish->lboxAddWdg->count(), 1);
            EXPECT_EQ(addFish->lboxAddWdg->item(0)->text(), "Clown Fish");
        } else {
            auto* themes = static_cast<TFrmThemes*>(dialog);
            EXPECT_TRUE(QFileInfo::exists(ThemesDir + "reef/theme.fwkt"));
            EXPECT_EQ(Calls, QStringList{"load:reef+wall"});  // shown at once
            // Default from SetUp and the new reef.
            EXPECT_EQ(themes->TileCount(), 2);
            // The snapshot from MakeSnap is 800 x 600, so the preview is half of it in each
            // direction.
            EXPECT_EQ(QImage(ThemesDir + "reef/preview.jpg").size(), QSize(400, 300));
        }
        dialog->close();
        // Frees the closed dialog now, so that the next case starts with a new one and a freshly
        // read list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DropTest, APackageThatInstallsNothingAddsNothingButReloadsTheList) {
    ShowAddFishDialog();
    auto* dialog = static_cast<TfrmAddFish*>(FindDialog(TDialogKind::AddFish));
    int imports = 0;
    DialogHooks().ImportWidgetPackage = [&](const QString&) {
        ++imports;
        // The fish is written while the import is running, after the list was first filled, so its
        // tile can only come from a reload.
        InstallFish("dory", "Blue Tang");  // something else appeared meanwhile
        return QStringLiteral("false");    // the user declined to replace
    };
    // The drag is still taken, because that is settled on entering, before the import reports its
    // result.
    EXPECT_TRUE(DragAndDrop(dialog, Renamed(FFishPackage, "x.fwwp")));
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_EQ(dialog->lboxAddWdg->count(), 1);
}
