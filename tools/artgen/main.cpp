// Art generator: renders the bundled fish and themes and the program's icons into the build
// tree, and composes theme screenshots for looking at the result.
//
//   artgen <binaryDir>                                  bundled/, res/Images/, icons/ under it
//   artgen --shot <bundledDir> <theme> <out.png> [n]    one theme with its fish at 1920x1080
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "FishArt.h"
#include "Icons.h"
#include "ThemeShot.h"
#include "Themes.h"

namespace {

// Goes into both skin.ini and the rendered strip, so the frame count a reader is told matches the
// frames in right.png.
constexpr int FrameCount = 20;
constexpr int JpegQuality = 88;

bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    // Opening without Append truncates an existing file. Comparing the byte count turns a short
    // write, or the -1 of a failed one, into false.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool WriteFish(const QString& widgetsDir, const FishSpec& fish) {
    const QString dir = widgetsDir + fish.folder + "/";
    if (!QDir().mkpath(dir)) return false;
    const QByteArray skin = QStringLiteral(
                                "[skin]\nname=%1\nFrameCount=%2\nsrc=right.png\n"
                                "Interval=%3\n")
                                .arg(fish.name)
                                .arg(FrameCount)
                                .arg(fish.interval)
                                .toUtf8();
    // The && chain stops at the first failure, so a false result can leave the folder with only
    // some of its three files.
    return WriteText(dir + "skin.ini", skin) &&
           RenderFishStrip(fish, FrameCount).save(dir + "right.png") &&
           RenderFishIcon(fish, 128).save(dir + "Default.png");
}

QByteArray ThemeDocument(const ThemeSpec& theme, const QVector<FishSpec>& kinds) {
    // ordered_json keeps keys in insertion order, where plain json would sort them by name, so the
    // assignments below set the layout of the document.
    nlohmann::ordered_json info;
    info["name"] = theme.name.toStdString();
    info["folder"] = theme.folder.toStdString();
    info["author"] = "Finnwick";
    info["email"] = "";
    info["url"] = "";
    info["ver"] = "1.0";
    info["description"] = theme.description.toStdString();
    nlohmann::ordered_json wdgs = nlohmann::ordered_json::array();
    for (const FishPlacement& f : theme.fish) {
        // The folder name stands in as the display name when no kind has that folder, so an
        // unmatched placement is still written.
        QString name = f.folder;
        for (const FishSpec& k : kinds)
            if (k.folder == f.folder) name = k.name;
        nlohmann::ordered_json w;
        w["name"] = name.toStdString();
        w["folder"] = f.folder.toStdString();
        w["x"] = f.x;
        w["y"] = f.y;
        w["zoom"] = f.zoom;
        wdgs.push_back(w);
    }
    nlohmann::ordered_json doc;
    doc["info"] = info;
    doc["wdgs"] = wdgs;
    // The text starts with a UTF-8 byte order mark, which a strict JSON parser may reject unless
    // it is skipped first. dump(2) indents by two spaces.
    return QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(doc.dump(2));
}

bool WriteTheme(const QString& bundledDir, const ThemeSpec& theme, const QVector<FishSpec>& kinds) {
    const QString dir = bundledDir + "Themes/" + theme.folder + "/";
    if (!QDir().mkpath(dir)) return false;
    if (!theme.paintWall().save(dir + "wall.jpg", "JPG", JpegQuality)) return false;
    if (!WriteText(dir + "theme.fwkt", ThemeDocument(theme, kinds))) return false;
    // ComposeTheme gets the directory and folder name, not the spec, so the wallpaper and
    // theme.fwkt are written before this call and Generate writes the fish before any theme.
    const QImage shot = ComposeTheme(bundledDir, theme.folder, QSize(1920, 1080), 3);
    // 1920/400 and 1080/225 are both 4.8, so ignoring the aspect ratio does not distort the
    // preview. A null shot stays null when scaled, and its save returns false.
    return shot.scaled(400, 225, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(dir + "preview.jpg", "JPG", JpegQuality);
}

// Returns the process exit code: 0 when everything was written, 1 at the first failure, with the
// output produced up to then left in place.
int Generate(const QString& binaryDir) {
    QElapsedTimer timer;
    timer.start();
    const QString bundledDir = binaryDir + "/bundled/";
    const QString imagesDir = binaryDir + "/res/Images/";
    // start clean so fish or themes dropped from the generator do not linger
    QDir(bundledDir).removeRecursively();
    // Recreates the tree just removed. The images directory is not emptied, so files from earlier
    // runs stay there unless overwritten.
    if (!QDir().mkpath(bundledDir + "Widgets") || !QDir().mkpath(imagesDir)) return 1;
    const QVector<FishSpec> kinds = BundledFishKinds();
    for (const FishSpec& fish : kinds) {
        if (!WriteFish(bundledDir + "Widgets/", fish)) {
            std::fprintf(stderr, "artgen: cannot write fish %s\n", qPrintable(fish.folder));
            return 1;
        }
    }
    for (const ThemeSpec& theme : BundledThemes()) {
        if (!WriteTheme(bundledDir, theme, kinds)) {
            std::fprintf(stderr, "artgen: cannot write theme %s\n", qPrintable(theme.folder));
            return 1;
        }
    }
    if (!WriteProgramIcons(imagesDir)) {
        std::fprintf(stderr, "artgen: cannot write the program icons\n");
        return 1;
    }
    // QStringLiteral needs FINNWICK_APP_ID to be defined as a quoted string literal at compile
    // time.
    if (!WriteHicolorIcons(binaryDir + "/icons/hicolor", QStringLiteral(FINNWICK_APP_ID))) {
        std::fprintf(stderr, "artgen: cannot write the desktop icons\n");
        return 1;
    }
    // The casts give %lld the exact type it expects, as the width of Qt's size type depends on the
    // platform.
    std::printf("artgen: %lld fish, %lld themes and the icons in %.1f s\n",
                static_cast<long long>(kinds.size()),
                static_cast<long long>(BundledThemes().size()), timer.elapsed() / 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // pictures only: no display, no fonts, so no GUI application is needed
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program name, so 5 means --shot plus its three required arguments.
    // The default seed 3 is the one WriteTheme uses for previews, and a seed that is not a number
    // becomes 0.
    if (args.size() >= 5 && args[1] == "--shot") {
        const int seed = args.size() >= 6 ? args[5].toInt() : 3;
        const QImage shot = ComposeTheme(args[2], args[3], QSize(1920, 1080), seed);
        return shot.save(args[4]) ? 0 : 1;
    }
    if (args.size() == 2) return Generate(args[1]);
    std::fprintf(stderr,
                 "usage: artgen <binaryDir>\n"
                 "       artgen --shot <bundledDir> <themeFolder> <out.png> [frameSeed]\n");
    // Exit code 2 marks wrong usage, apart from the 1 returned when rendering or saving fails.
    return 2;
}
