// Program entry: settles folders and settings, keeps to a single instance (a "reload"
// instance excepted), installs a package given on the command line, then runs the aquarium.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "app/BundledContent.h"
#include "app/FrmFinnwick.h"
#include "app/QuitSignals.h"
#include "controls/XTimer.h"
#include "platform/Platform.h"
#include "support/LanguageTable.h"
#include "support/MsgBox.h"
#include "support/Paths.h"
#include "themes/PackageInstaller.h"
#include "themes/Packages.h"

namespace {

const char* const kUsage =
    "Usage: finnwick [PACKAGE]\n"
    "       finnwick --help | --version\n"
    "\n"
    "Finnwick puts an aquarium on the desktop: fish swim over a wallpaper, below every\n"
    "window. It is controlled from its tray icon.\n"
    "\n"
    "  PACKAGE        a fish package (.fwwp) or theme package (.fwtp) to install; when the\n"
    "                 aquarium is already running, it is installed and this start ends\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the program's version and exit\n"
    "\n"
    "Fish, themes and settings live in ~/Documents/Finnwick; see finnwick(1).\n";

// --help and --version wherever they stand, as a Linux user expects. Everything else is left
// to the toolkit (its own options, such as -session from a session manager) and to the
// package installation, which ignores an argument that is no package file.
std::optional<int> HandleInfoOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) {
            std::printf("Finnwick %s\n",
                        platform::FileVersionText(platform::ExecutablePath()).c_str());
            return 0;
        }
    }
    return std::nullopt;
}

// For the desktop benchmark: how the animation clock kept its pace, written at exit when
// FINNWICK_CLOCK_STATS names a file.
void WriteClockStats(const QString& path) {
    if (path.isEmpty() || !AniThread) return;
    const TClockStats& s = AniThread->Stats();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(QStringLiteral("wakes %1 steps %2 firings %3 late_p50_ms %4 late_p99_ms %5\n")
                   .arg(s.wakes)
                   .arg(s.steps)
                   .arg(s.firings)
                   .arg(s.LatenessPercentileMs(0.5))
                   .arg(s.LatenessPercentileMs(0.99))
                   .toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before anything else, without a display.
    if (const std::optional<int> end = HandleInfoOptions(argc, argv)) return *end;

    InitSystemFolders();

    platform::PrepareToolkitForDesktop();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(AppName));
    // Ties the windows to the installed desktop entry (its icon and name in docks and
    // window lists).
    QGuiApplication::setDesktopFileName(QStringLiteral(FINNWICK_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);

    InitConfig();
    LangDisplayName = TranslateText(QStringLiteral("LangName"));

    bool alreadyRunning = false;
    platform::MutexHandle instance = platform::CreateNamedMutex(InstanceMutexName, alreadyRunning);

    // From the toolkit, which reads the Unicode command line on Windows (argv holds the
    // ANSI code page's version there, without the names it cannot spell).
    const QStringList arguments = QCoreApplication::arguments();
    const QString firstArg = arguments.value(1);
    if (const std::optional<int> end = OpenPackageFile(firstArg)) {
        platform::CloseNamedMutex(instance);
        return *end;
    }

    // Another instance runs: only the one started by its Reload command goes on.
    if (alreadyRunning && firstArg != QLatin1String("reload")) {
        platform::CloseNamedMutex(instance);
        return 0;
    }

    // An install a crash interrupted while moving its files into place is finished first.
    if (RecoverInterruptedInstalls(DataRoot) > 0) {
        const QString done =
            TranslateText(QStringLiteral("An interrupted package installation was finished."));
        std::fprintf(stderr, "finnwick: %s\n", done.toLocal8Bit().constData());
        ShowMsgBox(done, 0);
    }

    // A new user's first start shows the bundled Default theme with its fish.
    InstallBundledContent();
    // The fish's pictures are decoded while the window is made.
    StartDecodingThemePictures(ThemeName);

    // The shared animation clock exists before any control and goes after every one.
    TAniThreadScope clock;
    // SIGTERM, SIGINT and the end of the session end the program as Exit does, so the theme
    // is saved with the fish's current places. Installed first: a signal that comes while the
    // window is being made is handled as soon as the event loop runs.
    // A request that comes before the event loop runs (while the first show processes
    // pending events) would be lost by quit(); it is remembered and the loop is skipped.
    static bool quitRequested = false;
    InstallQuitSignalHandlers([] {
        quitRequested = true;
        if (frmFinnwick)
            frmFinnwick->DoExitApp();
        else
            QApplication::quit();
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, [] {
        if (frmFinnwick) frmFinnwick->SaveTheme();
    });
    int rc = 0;
    {
        TfrmFinnwick mainWindow;
        mainWindow.show();
        if (!quitRequested) rc = QApplication::exec();
    }
    WriteClockStats(qEnvironmentVariable("FINNWICK_CLOCK_STATS"));
    platform::CloseNamedMutex(instance);
    return rc;
}
