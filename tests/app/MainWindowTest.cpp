// The main window's own part: the tray menu and its entries, the tray icon's hints and clicks,
// the first run, and the commands a package installed at start-up leaves for it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "app/FrmFinnwick.h"
#include "controls/XTimer.h"
#include "dialogs/Dialogs.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "widgets/ZubitBase.h"

namespace {

// Runs a real main window against a throwaway data folder and checks what it leaves visible: menu
// texts, tray hints, dialogs, running fish and written files. The fixture points the global paths
// and settings into a temporary folder, Make() creates the window, and Start() shows it and passes
// through the event loop so that the theme's fish exist. Tests then trigger menu entries, emit
// tray signals or call DoCmd directly. State such as PendingCmd, IsFirstRun or the language file
// is global, so tests set it before Make() and the fixture resets it.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty: a check that some text is present then fails,
    // but a check that it is absent passes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper;
    // the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The first run registers the package types: in the test's own home.
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) savedEnv[v] = qgetenv(v);
        qputenv("XDG_DATA_HOME", tmp.filePath("share").toUtf8());
        qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toUtf8());
        DataRoot = tmp.filePath("data") + PathDelim;
        ThemesDir = DataRoot + "Themes" + PathDelim;
        WidgetsDir = DataRoot + "Widgets" + PathDelim;
        PackagedDir = DataRoot + "Packaged" + PathDelim;
        ResDir = tmp.filePath("res") + PathDelim;
        // Closed before the path changes, so that the next read opens the file named below and not
        // one still open from an earlier test.
        CloseSettings();
        SettingsFile = DataRoot + "settings.ini";
        LangFile.clear();
        FreeLanguageTable();
        // With true here, making the window would also open the options dialog.
        IsFirstRun = false;
        IsDisplayDesktopIcons = true;
        ThemeName = "Default";
        PendingCmd = TCmdData();
        for (const char* fish : {"Clown", "Tang"}) {
            // 80 by 20 pixels, which FrameCount=2 in the skin file divides into two frames of 40
            // by 20.
            QImage strip(2 * 40, 20, QImage::Format_ARGB32);
            strip.fill(QColor(250, 140, 30));
            QDir().mkpath(WidgetsDir + fish);
            ASSERT_TRUE(strip.save(WidgetsDir + fish + "/right.png"));
            WriteFile(WidgetsDir + fish + "/skin.ini", "[skin]\nFrameCount=2\nsrc=right.png\n");
        }
        // The two themes differ in both fish and number (one Clown, two Tang), so the list of fish
        // folders alone tells which theme is shown.
        WriteFile(ThemesDir + "Default/theme.fwkt",
                  R"({"wdgs": [{"name": "Clown", "folder": "Clown", "x": 10, "y": 20}]})");
        WriteFile(ThemesDir + "Reef/theme.fwkt",
                  R"({"wdgs": [{"name": "Tang", "folder": "Tang", "x": 30, "y": 40},
                               {"name": "Tang", "folder": "Tang", "x": 50, "y": 60}]})");
        clock = std::make_unique<TAniThreadScope>();
    }
    void TearDown() override {
        // The window goes first, while the clock and the settings it may use still exist.
        window.reset();
        // Objects given to deleteLater() are destroyed only when this event is delivered; sending
        // it here keeps them from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.reset();
        CloseSettings();
        SettingsFile.clear();
        LangFile.clear();
        FreeLanguageTable();
        PendingCmd = TCmdData();
        // qgetenv returned a null array for a variable that was not set, so that one is removed
        // again instead of being left behind as an empty value.
        for (const auto& [name, value] : savedEnv)
            value.isNull() ? qunsetenv(name.c_str()) : qputenv(name.c_str(), value);
    }

    // The fixture keeps ownership of the window. A new window is constructed before the assignment
    // destroys an earlier one, so a test that needs a second window resets the first itself.
    TfrmFinnwick* Make() {
        window = std::make_unique<TfrmFinnwick>();
        return window.get();
    }
    // The first show maps the window; its theme is loaded at the next pass of the event loop.
    void Start() {
        window->show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QStringList MenuTexts() {
        QStringList texts;
        for (QAction* item : window->TrayMenu()->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return texts;
    }
    // Separators count in the index: with separators at 2 and 5, Options is 6, the hide/show entry
    // 7, Reload 8 and the quit entry 9.
    QAction* MenuItem(int index) { return window->TrayMenu()->actions().at(index); }
    // Keeps the order of RunningWidgets and repeats a folder for each fish, so two fish of one
    // kind give two equal entries.
    QStringList FishFolders() {
        QStringList folders;
        for (const TZubitBase* fish : RunningWidgets) folders << fish->wi.folder;
        return folders;
    }
    void UseLanguage() {
        // Exit and Quit get the same translation, so the check of the last entry does not depend
        // on which word the platform uses.
        WriteFile(tmp.filePath("lang/xx_XX.txt"),
                  "[Lang]\nHide=Verbergen\nShow=Zeigen\nFinnwick=Fischbecken\nLoading=Lade\n"
                  "Themes=Themen\nExit=Beenden\nQuit=Beenden\n");
        LangFile = tmp.filePath("lang/xx_XX.txt");
        FreeLanguageTable();
    }

    QTemporaryDir tmp;
    std::map<std::string, QByteArray> savedEnv;
    // Declared before the window, so that member destruction, which runs in reverse order, would
    // also take the window first.
    std::unique_ptr<TAniThreadScope> clock;
    std::unique_ptr<TfrmFinnwick> window;
};

TEST_F(MainWindowTest, TrayMenuEntriesInOrderAndTheHideShowCaption) {
    Make();
    EXPECT_EQ(MenuTexts(), (QStringList{"Themes", "Download More Themes/Fishes", "-", "Add Fish",
                                        "Manage Fishes", "-", "Options", "Hide Finnwick", "Reload",
                                        QString::fromLatin1(platform::QuitMenuText())}));
    window->show();
    emit window->TrayMenu()->aboutToShow();
    EXPECT_EQ(MenuItem(7)->text(), "Hide Finnwick");
    window->HideDesk();
    // Emitted by hand because no menu pops up in the test; the caption must match the window's
    // state by the time the menu shows.
    emit window->TrayMenu()->aboutToShow();
    EXPECT_EQ(MenuItem(7)->text(), "Show Finnwick");
}

TEST_F(MainWindowTest, EachWordOfAnEntryIsTranslatedOnItsOwn) {
    UseLanguage();
    Make();
    EXPECT_EQ(MenuItem(0)->text(), "Themen");
    // The table has no entry for the whole caption: "Hide" gives "Verbergen" and "Finnwick" gives
    // "Fischbecken", joined again by the blank.
    EXPECT_EQ(MenuItem(7)->text(), "Verbergen Fischbecken");
    EXPECT_EQ(MenuItem(9)->text(), "Beenden");
    EXPECT_EQ(MenuItem(8)->text(), "Reload");  // no entry: the English text
    // The dots are not part of the table's word "Finnwick", yet they must survive the translation.
    EXPECT_EQ(window->Tray()->toolTip(), "Lade Fischbecken...");
    window->show();
    window->HideDesk();
    emit window->TrayMenu()->aboutToShow();
    EXPECT_EQ(MenuItem(7)->text(), "Zeigen Fischbecken");
}

// The window is mapped before the theme's fish are made; the tray icon comes after them.
TEST_F(MainWindowTest, TrayHintIsLoadingUntilTheFirstThemeThenNameAndVersion) {
    Make();
    EXPECT_EQ(window->Tray()->toolTip(), "Loading Finnwick...");
    window->show();
    // No event has been processed since show(), so the theme is not loaded yet; this is the state
    // between mapping and loading.
    EXPECT_TRUE(FishFolders().isEmpty());
    EXPECT_FALSE(window->Tray()->isVisible());
    EXPECT_EQ(window->Tray()->toolTip(), "Loading Finnwick...");
    Start();
    EXPECT_EQ(FishFolders(), QStringList{"Clown"});
    EXPECT_TRUE(window->Tray()->isVisible());
    EXPECT_EQ(window->Tray()->toolTip(), "Finnwick " FINNWICK_VERSION_TEXT);
    EXPECT_TRUE(
        QString(FINNWICK_VERSION_TEXT).contains(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)")));
}

// Each dialog entry opens its dialog once; a second request shows the same window; after it
// has closed, the next request makes a new one.
TEST_F(MainWindowTest, DialogEntriesOpenOneDialogEach) {
    Make();
    window->show();
    const struct {
        int entry;
        TDialogKind kind;
    } entries[] = {{0, TDialogKind::Themes},
                   {3, TDialogKind::AddFish},
                   {4, TDialogKind::WidgetMgr},
                   {6, TDialogKind::Options}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        EXPECT_EQ(FindDialog(e.kind), nullptr);
        MenuItem(e.entry)->trigger();
        // QPointer turns null when the widget is destroyed, which lets the check after close()
        // tell a deleted dialog from a merely hidden one.
        QPointer<QWidget> first = FindDialog(e.kind);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        MenuItem(e.entry)->trigger();
        EXPECT_EQ(FindDialog(e.kind), first.data());
        first->close();
        // Closing only schedules the deletion; without this the dialog would still exist at the
        // next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        MenuItem(e.entry)->trigger();
        ASSERT_TRUE(FindDialog(e.kind));
        EXPECT_TRUE(FindDialog(e.kind)->isVisible());
    }
    // Themes belongs to the main window, the others to no window.
    EXPECT_EQ(FindDialog(TDialogKind::Themes)->parentWidget(), window.get());
    // The last request in each pass of the loop leaves its dialog open, so all four can still be
    // found here.
    EXPECT_EQ(FindDialog(TDialogKind::Options)->parentWidget(), nullptr);
}

TEST_F(MainWindowTest, HideShowAndExitEntries) {
    Make();
    window->show();
    MenuItem(7)->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(AniThread->IsPause()) << "nothing moves while hidden";
    MenuItem(7)->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(AniThread->IsPause());
    EXPECT_FALSE(window->IsClosing());
    // The fixture owns the window, so it can still be asked for its state after the quit entry has
    // run.
    MenuItem(9)->trigger();
    EXPECT_TRUE(window->IsClosing());
}

// A left click on the tray icon toggles the aquarium; a double click (a click, then the
// double click) toggles it once; the other buttons leave it.
TEST_F(MainWindowTest, LeftClickOnTheTrayIconTogglesTheAquarium) {
    Make();
    window->show();
    emit window->Tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    emit window->Tray()->activated(QSystemTrayIcon::Trigger);
    // The click before has already shown the window again; if the double click toggled as well, it
    // would end up hidden.
    emit window->Tray()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    emit window->Tray()->activated(QSystemTrayIcon::MiddleClick);
    emit window->Tray()->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, FirstRunOpensTheOptionsOnce) {
    IsFirstRun = true;
    Make();
    // Nothing has called show() or run the event loop, so constructing the window must be enough
    // to open the options.
    ASSERT_TRUE(FindDialog(TDialogKind::Options));
    EXPECT_TRUE(FindDialog(TDialogKind::Options)->isVisible());
    EXPECT_TRUE(ReadFile(SettingsFile).contains("isFirstRun=0"));
    EXPECT_FALSE(FindDialog(TDialogKind::Themes));

    // The first window and its dialog must be gone before the second is made, or the last check
    // would find the old options dialog.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFirstRun);
    Make();
    EXPECT_FALSE(FindDialog(TDialogKind::Options)) << "only on the first run";
}

// The commands a package installed at start-up leaves: a fish joins the shown theme, which is
// saved; a theme replaces it. Command words ignore case and surrounding blanks.
TEST_F(MainWindowTest, DoCmdAddsTheFishOrLoadsTheTheme) {
    Make();
    Start();
    ASSERT_EQ(FishFolders(), QStringList{"Clown"});
    // An empty word, blanks alone, an unknown word and a known word with one letter too many: the
    // command must match as a whole, not by its beginning.
    for (const TCmdData& ignored :
         {TCmdData{"", "Tang"}, TCmdData{"  ", "Reef"}, TCmdData{"openfolder", "Reef"},
          TCmdData{"openthemefolderx", "Reef"}}) {
        window->DoCmd(ignored);
        EXPECT_EQ(FishFolders(), QStringList{"Clown"}) << ignored.cmd.toStdString();
        EXPECT_EQ(ThemeName, "Default");
    }
    window->DoCmd({" OpenWidgetFolder ", "Tang"});
    EXPECT_EQ(FishFolders(), (QStringList{"Clown", "Tang"}));
    EXPECT_TRUE(ReadFile(ThemesDir + "Default/theme.fwkt").contains("\"Tang\""));

    window->DoCmd({"OPENTHEMEFOLDER", "Reef"});
    EXPECT_EQ(ThemeName, "Reef");
    // Two Tang and no Clown: the fish of the old theme, including the Tang just added to it, are
    // gone.
    EXPECT_EQ(FishFolders(), (QStringList{"Tang", "Tang"}));
    EXPECT_TRUE(ReadFile(SettingsFile).contains("ThemeName=Reef"));
}

TEST_F(MainWindowTest, StartedWithAFishPackageTheFishJoinsTheSavedTheme) {
    // Set before the window exists, as at a real start; the command is carried out by the end of
    // Start().
    PendingCmd = {"openwidgetfolder", "Tang"};
    Make();
    Start();
    EXPECT_EQ(ThemeName, "Default");
    // Clown comes first: the saved theme is loaded and the package's fish is added after it, not
    // in its place.
    EXPECT_EQ(FishFolders(), (QStringList{"Clown", "Tang"}));
    EXPECT_TRUE(ReadFile(ThemesDir + "Default/theme.fwkt").contains("\"Tang\""));
}

TEST_F(MainWindowTest, StartedWithAThemePackageTheThemeReplacesTheSavedOne) {
    PendingCmd = {"openthemefolder", "Reef"};
    Make();
    Start();
    EXPECT_EQ(ThemeName, "Reef");
    EXPECT_EQ(CurThemeDir, ThemesDir + "Reef/");
    EXPECT_EQ(FishFolders(), (QStringList{"Tang", "Tang"}));
    // The theme shown before was not changed by the switch.
    EXPECT_FALSE(ReadFile(ThemesDir + "Default/theme.fwkt").contains("\"Tang\""));
}

}  // namespace
