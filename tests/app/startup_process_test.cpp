// The real program started as a process in a private home: single instance with the
// "reload" exception, the portable data folder, and the per-user registration it writes
// (from a build folder) or leaves to its installed desktop entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

const QString kProgram = QStringLiteral(FINNWICK_BINARY_DIR "/finnwick");

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath("home");
        QDir().mkpath(home + "/Documents");
        QDir().mkpath(tmp.filePath("run"));
        dataRoot = home + "/Documents/Finnwick/";
    }
    void TearDown() override {
        for (auto& p : processes)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QProcess* Start(const QStringList& args, const QString& program = kProgram) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", tmp.filePath("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(v);
        p->setProcessEnvironment(env);
        p->setProgram(program);
        p->setArguments(args);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000));
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    // A first instance is up once it has written its settings (the first run does).
    bool WaitUntilUp(QProcess* p, const QString& root) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (p->state() == QProcess::NotRunning) return false;
            if (QFileInfo::exists(root + "settings.ini")) {
                QThread::msleep(300);
                return p->state() == QProcess::Running;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // A later start has passed its set-up (the autostart entry among it) once it has shown the
    // remembered theme, which writes the settings file anew: a new file in its place.
    static ino_t FileId(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    bool WaitUntilStarted(QProcess* p, ino_t settingsBefore) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && p->state() == QProcess::Running) {
            const ino_t now = FileId(dataRoot + "settings.ini");
            if (now != 0 && now != settingsBefore) return true;
            QThread::msleep(20);
        }
        return false;
    }

    // True when the process ended by itself within `ms`.
    static bool EndsWithin(QProcess* p, int ms) { return p->waitForFinished(ms); }
    // How long a process that should end is given: ending takes milliseconds, but a loaded
    // machine (the whole suite in parallel) can stretch it by seconds, and only a failure
    // waits this out. (A process that should keep running is watched for a fixed while.)
    static constexpr int kEnds = 15000;

    QTemporaryDir tmp;
    QString home, dataRoot;
    std::vector<std::unique_ptr<QProcess>> processes;
};

}  // namespace

TEST_F(StartupTest, SecondStartEndsAndOnlyLowerCaseReloadPasses) {
    QProcess* first = Start({});
    ASSERT_TRUE(WaitUntilUp(first, dataRoot));

    for (const QStringList& args :
         {QStringList{}, QStringList{"Reload"}, QStringList{"/no/such.fwwp"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess* second = Start(args);
        EXPECT_TRUE(EndsWithin(second, kEnds));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    // "reload" becomes the running instance; it keeps the marker after the first one ends.
    QProcess* reloaded = Start({"reload"});
    EXPECT_FALSE(EndsWithin(reloaded, 1500));
    first->terminate();
    EXPECT_TRUE(EndsWithin(first, kEnds));
    QProcess* third = Start({});
    EXPECT_TRUE(EndsWithin(third, kEnds));
    EXPECT_EQ(reloaded->state(), QProcess::Running);
}

TEST_F(StartupTest, KilledInstanceLeavesNothingBehindAndReloadAloneStarts) {
    QProcess* first = Start({"reload"});  // "reload" with no instance running starts normally
    ASSERT_TRUE(WaitUntilUp(first, dataRoot));
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(EndsWithin(first, kEnds));
    QProcess* next = Start({});
    EXPECT_FALSE(EndsWithin(next, 1500));
}

TEST_F(StartupTest, TermSignalEndsTheProgramCleanly) {
    QProcess* p = Start({});
    ASSERT_TRUE(WaitUntilUp(p, dataRoot));
    p->terminate();
    ASSERT_TRUE(EndsWithin(p, kEnds));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
}

TEST_F(StartupTest, PortableAppDataFolderHoldsAllData) {
    const QString portable = tmp.filePath("portable");
    QDir().mkpath(portable + "/AppData");
    ASSERT_TRUE(QFile::copy(kProgram, portable + "/finnwick"));
    QFile::setPermissions(portable + "/finnwick", QFile::permissions(kProgram));
    QProcess* p = Start({}, portable + "/finnwick");
    ASSERT_TRUE(WaitUntilUp(p, portable + "/AppData/"));
    for (const char* sub : {"Themes", "Widgets", "Data", "Cache"})
        EXPECT_TRUE(QFileInfo(portable + "/AppData/" + sub).isDir()) << sub;
    EXPECT_FALSE(QFileInfo::exists(dataRoot));
}

TEST_F(StartupTest, AutostartEntryAndPackageTypesAreRegistered) {
    QProcess* p = Start({});
    ASSERT_TRUE(WaitUntilUp(p, dataRoot));
    p->terminate();
    ASSERT_TRUE(EndsWithin(p, kEnds));

    const QString autostart = home + "/.config/autostart/Finnwick.desktop";
    const QByteArray entry = ReadFile(autostart);
    EXPECT_TRUE(entry.contains("Exec=\"" + kProgram.toUtf8() + "\"\n")) << entry.toStdString();
    EXPECT_TRUE(ReadFile(dataRoot + "settings.ini").contains("isFirstRun=0"));

    const QByteArray mimeFish =
        ReadFile(home + "/.local/share/mime/packages/application-x-finnwick-widget-pkg.xml");
    EXPECT_TRUE(mimeFish.contains("<glob pattern=\"*.fwwp\"/>"));
    EXPECT_TRUE(ReadFile(home + "/.local/share/mime/packages/application-x-finnwick-theme-pkg.xml")
                    .contains("<glob pattern=\"*.fwtp\"/>"));
    const QByteArray app = ReadFile(home + "/.local/share/applications/finnwick.desktop");
    EXPECT_TRUE(app.contains(
        "MimeType=application/x-finnwick-widget-pkg;application/x-finnwick-theme-pkg;"));
    EXPECT_TRUE(app.contains("Exec=\"" + kProgram.toUtf8() + "\" %f"));
    const QByteArray defaults = ReadFile(home + "/.config/mimeapps.list");
    EXPECT_TRUE(defaults.contains("application/x-finnwick-theme-pkg=finnwick.desktop"));

    // The next start leaves an equal entry alone; AutoRun=0 removes it.
    const QDateTime stamp = QFileInfo(autostart).lastModified();
    QThread::msleep(20);
    p = Start({});
    ASSERT_TRUE(WaitUntilStarted(p, FileId(dataRoot + "settings.ini")));
    p->terminate();
    ASSERT_TRUE(EndsWithin(p, kEnds));
    EXPECT_EQ(QFileInfo(autostart).lastModified(), stamp);

    QFile settings(dataRoot + "settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write("AutoRun=0\n");
    settings.close();
    const ino_t before = FileId(dataRoot + "settings.ini");
    p = Start({});
    ASSERT_TRUE(WaitUntilStarted(p, before));
    p->terminate();
    ASSERT_TRUE(EndsWithin(p, kEnds));
    EXPECT_FALSE(QFileInfo::exists(autostart));
}

// Installed (a program file in <prefix>/bin with its desktop entry in <prefix>/share): the
// entry installed with it opens the package types for every user, so no per-user MIME type,
// application entry or default handler may shadow it; the autostart entry is still the user's.
TEST_F(StartupTest, InstalledProgramLeavesFileTypesToItsDesktopEntry) {
    const QString prefix = tmp.filePath("usr");
    QDir().mkpath(prefix + "/bin");
    QDir().mkpath(prefix + "/share/applications");
    const QString program = prefix + "/bin/finnwick";
    ASSERT_TRUE(QFile::copy(kProgram, program));
    QFile::setPermissions(program, QFile::permissions(kProgram));
    QFile entry(prefix + "/share/applications/" FINNWICK_APP_ID ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Finnwick\nExec=finnwick %f\n"
        "MimeType=application/x-finnwick-widget-pkg;application/x-finnwick-theme-pkg;\n");
    entry.close();

    QProcess* p = Start({}, program);
    ASSERT_TRUE(WaitUntilUp(p, dataRoot));
    p->terminate();
    ASSERT_TRUE(EndsWithin(p, kEnds));

    EXPECT_TRUE(ReadFile(dataRoot + "settings.ini").contains("isFirstRun=0"));
    // TryExec: after the package's removal the session skips the entry the user still has.
    const QByteArray autostart = ReadFile(home + "/.config/autostart/Finnwick.desktop");
    EXPECT_TRUE(autostart.contains("\nTryExec=" + program.toUtf8() + "\n"));
    EXPECT_TRUE(autostart.contains("\nExec=\"" + program.toUtf8() + "\"\n"));
    for (const char* path : {"/.local/share/mime", "/.local/share/applications",
                             "/.local/share/icons", "/.config/mimeapps.list"})
        EXPECT_FALSE(QFileInfo::exists(home + path)) << path;
}

// --help and --version answer wherever they stand and end at once, without a display (a
// start that went on would run the aquarium offscreen and not end).
TEST_F(StartupTest, HelpAndVersionAnswerAndEnd) {
    const QByteArray version = "Finnwick " FINNWICK_VERSION_TEXT "\n";
    const struct {
        QStringList args;
        QByteArray output;
    } cases[] = {
        {{"--help"}, "Usage: finnwick [PACKAGE]\n"},
        {{"-h"}, "Usage: finnwick [PACKAGE]\n"},
        {{"/no/such.fwtp", "--help"}, "Usage: finnwick [PACKAGE]\n"},
        {{"--version"}, version},
        {{"-V"}, version},
        {{"reload", "--version"}, version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess* p = Start(c.args);
        ASSERT_TRUE(EndsWithin(p, kEnds));
        EXPECT_EQ(p->exitCode(), 0);
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.output)) << out.toStdString();
        if (c.output == version) EXPECT_EQ(out, version);
    }
    EXPECT_FALSE(QFileInfo::exists(dataRoot));
}
