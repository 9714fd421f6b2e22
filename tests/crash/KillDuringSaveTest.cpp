// The program killed (SIGKILL) at a random moment while it switches themes and changes options,
// again and again on the same data folder: after every kill each theme document and the
// settings file parse and hold either what they held before the interrupted round or what the
// round wrote, the theme previews are whole pictures, nothing else is left in the data folder
// but the temporary file of a save cut short, which the next start removes once it is a minute
// old, and the next start goes on from there. FINNWICK_KILL_TRIES sets the number of kills (200).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <map>
#include <set>

namespace {

const QString kSaveLoop = QStringLiteral(FINNWICK_SAVE_LOOP);
constexpr int kFishPerTheme = 2;
constexpr int kInitialX = 5;

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// What the two kinds of document hold, as far as the test can tell rounds apart.
struct TSettingsState {
    QString theme, options;  // options: the three switches as "0"/"1" digits
    bool operator==(const TSettingsState&) const = default;
};

struct TRound {
    long k = 0;
    QString from, to, before, after;
    bool done = false;
};

class KillDuringSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath("home");
        data = home + "/Documents/Finnwick/";
        QDir().mkpath(tmp.filePath("run"));
        QFile::setPermissions(tmp.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* fish : {"Clown", "Tang"}) {
            QImage strip(2 * 40, 20, QImage::Format_ARGB32);
            strip.fill(QColor(250, 140, 30));
            QDir().mkpath(data + "Widgets/" + fish);
            ASSERT_TRUE(strip.save(data + "Widgets/" + fish + "/right.png"));
            WriteFile(data + "Widgets/" + fish + "/skin.ini",
                      QByteArray("[skin]\nFrameCount=2\nsrc=right.png\nname=") + fish + "\n");
        }
        for (const char* theme : {"Default", "Other"}) {
            QImage wall(64, 40, QImage::Format_RGB32);
            wall.fill(QColor(30, 120, 90));
            QDir().mkpath(data + "Themes/" + theme);
            ASSERT_TRUE(wall.save(data + "Themes/" + theme + "/wall.jpg"));
            WriteFile(
                data + "Themes/" + theme + "/theme.fwkt",
                QByteArray(R"({"info": {"name": ")") + theme +
                    R"("}, "wdgs": [{"name": "Clown", "folder": "Clown", "x": 5, "y": 100, "zoom": 1.0},
                                          {"name": "Tang", "folder": "Tang", "x": 5, "y": 300, "zoom": 1.0}]})");
            docX[theme] = kInitialX;
        }
        WriteFile(data + "settings.ini", "[Root]\nisFirstRun=0\nAutoRun=0\nThemeName=Default\n");
        settings = {"Default", "101"};  // the switches' defaults
        log = tmp.filePath("rounds.log");
    }

    // Starts the loop, kills it `delayUs` after it reported its start; the log's rounds.
    std::vector<TRound> RunAndKill(long firstRound, qint64 delayUs) {
        QFile::remove(log);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", tmp.filePath("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FINNWICK_SAVE_LOG", log);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(v);
        p.setProcessEnvironment(env);
        p.setProgram(kSaveLoop);
        p.setArguments({QString::number(firstRound)});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!ReadFile(log).startsWith("start ") && p.state() == QProcess::Running &&
               waited.elapsed() < 30000)
            QThread::usleep(500);
        QThread::usleep(static_cast<unsigned long>(delayUs));
        EXPECT_EQ(p.state(), QProcess::Running) << "the loop ended by itself";
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);

        std::vector<TRound> rounds;
        for (const QByteArray& line : ReadFile(log).split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 6 && w[0] == "round")
                rounds.push_back({w[1].toLong(), w[2], w[3], w[4], w[5], false});
            else if (w.size() == 2 && w[0] == "done" && !rounds.empty() &&
                     rounds.back().k == w[1].toLong())
                rounds.back().done = true;
        }
        return rounds;
    }

    // The fish's x in a theme document (all of them alike), or an error.
    std::optional<int> DocumentX(const QString& theme, std::string& error) {
        QByteArray bytes = ReadFile(data + "Themes/" + theme + "/theme.fwkt");
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
        if (parse.error != QJsonParseError::NoError) {
            error = "does not parse: " + parse.errorString().toStdString();
            return std::nullopt;
        }
        const QJsonArray wdgs = doc.object().value("wdgs").toArray();
        if (wdgs.size() != kFishPerTheme) {
            error = "holds " + std::to_string(wdgs.size()) + " fish";
            return std::nullopt;
        }
        std::set<int> xs;
        for (const QJsonValue& fish : wdgs) xs.insert(fish.toObject().value("x").toInt(-999));
        if (xs.size() != 1) {
            error = "mixes fish of two rounds";
            return std::nullopt;
        }
        return *xs.begin();
    }

    TSettingsState SettingsOnDisk() {
        std::map<QString, QString> values;
        for (const QByteArray& raw : ReadFile(data + "settings.ini").split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) values[line.left(eq)] = line.mid(eq + 1);
        }
        auto flag = [&](const char* key, const char* def) {
            const auto it = values.find(key);
            return it == values.end() ? QString(def) : it->second;
        };
        return {flag("ThemeName", "Default"), flag("IsDblClickShowHide", "1") +
                                                  flag("IsHighPerformanceMode", "0") +
                                                  flag("IsSlowerOnBattery", "1")};
    }

    // A preview is a whole JPEG: it decodes and ends with the end-of-image marker.
    bool PreviewWhole(const QString& theme) {
        const QString path = data + "Themes/" + theme + "/preview.jpg";
        if (!QFileInfo::exists(path)) return true;
        const QByteArray bytes = ReadFile(path);
        return bytes.endsWith("\xFF\xD9") && !QImage::fromData(bytes, "JPG").isNull();
    }

    // The temporary file of a document's save cut short: "<document>.XXXXXX" beside it.
    static bool IsSaveTemporary(const QString& rel) {
        static const QRegularExpression temporary(
            R"(^(settings\.ini|Themes/(Default|Other)/(theme\.fwkt|preview\.jpg))\.[A-Za-z0-9]{6}$)");
        return temporary.match(rel).hasMatch();
    }

    // Anything in the data folder besides what the program keeps there.
    QStringList StrayFiles() {
        static const std::set<QString> known = {"settings.ini",
                                                "Widgets/Clown/right.png",
                                                "Widgets/Clown/skin.ini",
                                                "Widgets/Tang/right.png",
                                                "Widgets/Tang/skin.ini",
                                                "Themes/Default/theme.fwkt",
                                                "Themes/Default/wall.jpg",
                                                "Themes/Default/preview.jpg",
                                                "Themes/Other/theme.fwkt",
                                                "Themes/Other/wall.jpg",
                                                "Themes/Other/preview.jpg"};
        QStringList stray;
        QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(data).relativeFilePath(it.next());
            if (!known.count(rel)) stray << rel;
        }
        return stray;
    }

    QTemporaryDir tmp;
    QString home, data, log;
    std::map<QString, int> docX;  // each theme document's x, as last seen
    TSettingsState settings;      // the settings, as last seen
};

TEST_F(KillDuringSave, EveryDocumentHoldsTheOldOrTheNewContent) {
    const int tries = qEnvironmentVariableIsSet("FINNWICK_KILL_TRIES")
                          ? qEnvironmentVariableIntValue("FINNWICK_KILL_TRIES")
                          : 200;
    int inRound = 0, betweenRounds = 0, rounds = 0, docsNew = 0, docsOld = 0, leftBehind = 0;
    QStringList abandoned;  // left by the previous kill, made two minutes old
    for (int t = 0; t < tries; ++t) {
        SCOPED_TRACE("try " + std::to_string(t));
        const long firstRound = 1000L * (t + 1);
        const qint64 delayUs = QRandomGenerator::global()->bounded(300000);
        const std::vector<TRound> log = RunAndKill(firstRound, delayUs);
        for (const QString& file : abandoned)
            EXPECT_FALSE(QFileInfo::exists(data + file)) << file.toStdString() << " not removed";
        abandoned.clear();

        // What each document may hold: the state after the last finished round, and for the
        // interrupted one also what it wrote.
        std::map<QString, std::set<int>> allowedX;
        for (const auto& [theme, x] : docX) allowedX[theme] = {x};
        std::vector<TSettingsState> allowedSettings = {settings};
        const TRound* open = nullptr;
        for (const TRound& r : log) {
            rounds += r.done;
            if (!r.done) {
                open = &r;
                break;
            }
            allowedX[r.from] = {int(r.k)};
            allowedSettings = {{r.to, r.after}};
        }
        if (open) {
            ++inRound;
            allowedX[open->from].insert(int(open->k));
            const TSettingsState before = allowedSettings.front();
            allowedSettings = {before, {open->to, before.options}, {open->to, open->after}};
        } else {
            ++betweenRounds;
        }

        for (auto& [theme, allowed] : allowedX) {
            std::string error;
            const std::optional<int> x = DocumentX(theme, error);
            ASSERT_TRUE(x) << theme.toStdString() << "/theme.fwkt " << error;
            ASSERT_TRUE(allowed.count(*x))
                << theme.toStdString() << "/theme.fwkt holds round " << *x;
            if (open && theme == open->from) ++(*x == open->k ? docsNew : docsOld);
            docX[theme] = *x;
        }
        const TSettingsState onDisk = SettingsOnDisk();
        ASSERT_NE(std::find(allowedSettings.begin(), allowedSettings.end(), onDisk),
                  allowedSettings.end())
            << "settings.ini holds theme " << onDisk.theme.toStdString() << ", switches "
            << onDisk.options.toStdString();
        settings = onDisk;
        for (const char* theme : {"Default", "Other"})
            ASSERT_TRUE(PreviewWhole(theme)) << theme << "/preview.jpg is cut short";
        for (const QString& file : StrayFiles()) {
            ASSERT_TRUE(IsSaveTemporary(file)) << file.toStdString();
            QFile f(data + file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                          QFileDevice::FileModificationTime);
            abandoned << file;
            ++leftBehind;
        }
    }
    std::cout << tries << " kills: " << inRound << " in the middle of a round (the document of the "
              << "theme being left old " << docsOld << ", new " << docsNew << " times), "
              << betweenRounds << " between rounds; " << rounds << " rounds finished in all; "
              << leftBehind << " temporary files of cut saves left behind (removed at the next "
              << "start)\n";
}

}  // namespace
