// The real program given a package on its command line, in a private home. The failure
// message of a broken package is a real window on an Xvfb display, found and answered with
// xdotool.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <memory>

#include "PackagesTestSupport.h"

using namespace packages_test;

namespace {

const QString kProgram = QStringLiteral(FINNWICK_BINARY_DIR "/finnwick");

// A private X server on the first free display number.
class TXvfb {
public:
    bool Start() {
        for (int n = 140; n < 200; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFileInfo::exists(socket) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            // -noreset: a server resetting after its last client left refuses new ones
            FServer.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "1280x800x24",
                                   "-nolisten", "tcp", "-noreset"});
            if (!FServer.waitForStarted(3000)) return false;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 5000 && FServer.state() == QProcess::Running &&
                   !QFileInfo::exists(socket))
                QThread::msleep(20);
            if (FServer.state() == QProcess::Running && QFileInfo::exists(socket)) {
                display = QStringLiteral(":%1").arg(n);
                return true;
            }
            Stop();  // lost the number to someone else: try the next one
        }
        return false;
    }
    void Stop() {
        if (FServer.state() == QProcess::NotRunning) return;
        FServer.terminate();
        if (!FServer.waitForFinished(3000)) {
            FServer.kill();
            FServer.waitForFinished(3000);
        }
    }
    ~TXvfb() { Stop(); }

    QString display;

private:
    QProcess FServer;
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath("home");
        QDir().mkpath(home + "/Documents");
        QDir().mkpath(tmp.filePath("run"));
        dataRoot = home + "/Documents/Finnwick/";
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(3000);
        }
    }

    QProcessEnvironment Environment(const QString& display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", tmp.filePath("run"));
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY",
                              "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
            env.remove(v);
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        return env;
    }

    void Start(const QString& package, const QString& display = {}) {
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(Environment(display));
        program->start(kProgram, {package});
        ASSERT_TRUE(program->waitForStarted(5000));
    }

    // Runs xdotool on `display`; its standard output.
    QString XDoTool(const QString& display, const QStringList& args) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        if (!tool.waitForFinished(5000)) {
            tool.kill();
            tool.waitForFinished(1000);
            return {};
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The first visible window titled with the program's name, waited for up to `ms`.
    QString WaitForWindow(const QString& display, int ms) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && program->state() == QProcess::Running) {
            const QString ids =
                XDoTool(display, {"search", "--onlyvisible", "--name", "^Finnwick$"});
            if (!ids.isEmpty()) return ids.section('\n', 0, 0);
            QThread::msleep(100);
        }
        return {};
    }

    QTemporaryDir tmp;
    QString home, dataRoot;
    std::unique_ptr<QProcess> program;
};

}  // namespace

TEST_F(CommandLineTest, BrokenPackageShowsTheMessageAndEndsStartUp) {
    TXvfb xvfb;
    ASSERT_TRUE(xvfb.Start());
    const QString package = tmp.filePath("broken.fwwp");
    ASSERT_TRUE(WriteBytes(package, "this is not a zip archive"));

    Start(package, xvfb.display);
    const QString box = WaitForWindow(xvfb.display, 8000);
    ASSERT_FALSE(box.isEmpty()) << program->readAllStandardError().toStdString();
    // The program waits for the answer.
    QThread::msleep(200);
    EXPECT_EQ(program->state(), QProcess::Running);

    XDoTool(xvfb.display, {"windowfocus", "--sync", box});
    XDoTool(xvfb.display, {"key", "Return"});
    ASSERT_TRUE(program->waitForFinished(5000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    // A failed install is a failure for the caller too, with the message on standard error.
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(program->readAllStandardError().contains("UnCompress package failed."));
    // Start-up ended before the main window: its first run never wrote the settings.
    EXPECT_FALSE(QFileInfo::exists(dataRoot + "settings.ini"));
    EXPECT_TRUE(QDir(dataRoot + "Widgets").isEmpty());
}

TEST_F(CommandLineTest, ValidPackageInstallsAndStartUpGoesOn) {
    const QString package = tmp.filePath("Nemo.fwwp");
    ASSERT_TRUE(WriteZip(package, {{"Widgets/Nemo/skin.ini", "[skin]\nname=Nemo\n"},
                                   {"Widgets/Nemo/right.png", NoiseBytes(3000, 4)}}));
    Start(package);
    // The instance goes on to its first run, which writes the settings.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 8000 && program->state() == QProcess::Running &&
           !QFileInfo::exists(dataRoot + "settings.ini"))
        QThread::msleep(50);
    QThread::msleep(300);
    EXPECT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(dataRoot + "Widgets/Nemo/skin.ini"), "[skin]\nname=Nemo\n");
    EXPECT_EQ(ReadBytes(dataRoot + "Widgets/Nemo/right.png"), NoiseBytes(3000, 4));
    program->terminate();
    EXPECT_TRUE(program->waitForFinished(5000));
}
