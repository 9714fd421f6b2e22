// The themes and icons painted by the art generator.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Checks the generated themes and icons as files, without the program's own loaders. Pictures are
// judged by size and format, theme documents by their exact text form, key order and value ranges,
// and icon files by their header as well as by decoding them. The fish named in a theme are looked
// up among the bundled fish folders, so themes and fish have to be generated together.
const QString BundledRoot = QStringLiteral(FINNWICK_BINARY_DIR "/bundled/");

QStringList SubFolders(const QString& path) {
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Returns the keys in the order of the document. This needs ordered_json, since the plain json
// type sorts its keys and the order would be lost.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace

TEST(GeneratedThemes, DefaultAndThreeMoreWithPictures) {
    const QStringList themes = SubFolders(BundledRoot + "Themes");
    EXPECT_GE(themes.size(), 4);
    EXPECT_TRUE(themes.contains("Default"));
    for (const QString& theme : themes) {
        SCOPED_TRACE(theme.toStdString());
        const QString dir = BundledRoot + "Themes/" + theme + "/";
        // The reader can tell format and size without the test decoding the whole large wallpaper.
        QImageReader wall(dir + "wall.jpg");
        EXPECT_EQ(wall.format(), "jpeg");
        EXPECT_EQ(wall.size(), QSize(2560, 1440));
        QImageReader preview(dir + "preview.jpg");
        EXPECT_EQ(preview.size(), QSize(400, 225));
    }
}

TEST(GeneratedThemes, DocumentsParseAndNameOnlyBundledFish) {
    const QStringList fish = SubFolders(BundledRoot + "Widgets");
    for (const QString& theme : SubFolders(BundledRoot + "Themes")) {
        SCOPED_TRACE(theme.toStdString());
        QFile file(BundledRoot + "Themes/" + theme + "/theme.fwkt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        ASSERT_TRUE(text.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the byte order mark are cut off, so that the text starts with the
        // JSON itself.
        text.remove(0, 3);
        EXPECT_TRUE(text.contains("\n  \"info\": {\n    \"name\""));  // two-space indent
        // The last argument turns exceptions off: malformed text gives a discarded value, which
        // has to be ruled out before doc is indexed.
        const auto doc = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        ASSERT_FALSE(doc.is_discarded());
        // Comparing whole lists catches a missing key, an extra key and a changed order alike.
        EXPECT_EQ(Keys(doc), (std::vector<std::string>{"info", "wdgs"}));
        const auto& info = doc["info"];
        EXPECT_EQ(Keys(info), (std::vector<std::string>{"name", "folder", "author", "email", "url",
                                                        "ver", "description"}));
        EXPECT_EQ(info["folder"], theme.toStdString());
        EXPECT_EQ(info["author"], "Finnwick");
        EXPECT_FALSE(info["name"].get<std::string>().empty());

        const auto& wdgs = doc["wdgs"];
        ASSERT_TRUE(wdgs.is_array());
        EXPECT_GE(wdgs.size(), 6u);
        EXPECT_LE(wdgs.size(), 12u);
        for (const auto& w : wdgs) {
            EXPECT_EQ(Keys(w), (std::vector<std::string>{"name", "folder", "x", "y", "zoom"}));
            EXPECT_TRUE(fish.contains(QString::fromStdString(w["folder"].get<std::string>())))
                << w["folder"];
            // placed on a 1920x1080 screen, fully or nearly fully visible
            EXPECT_TRUE(w["x"].is_number_integer());
            EXPECT_TRUE(w["y"].is_number_integer());
            EXPECT_GE(w["x"].get<int>(), 0);
            // The largest x allowed is 1859, which leaves 61 columns of the screen to the right of
            // the fish's left edge; the limit for y does the same with rows.
            EXPECT_LT(w["x"].get<int>(), 1920 - 60);
            EXPECT_GE(w["y"].get<int>(), 0);
            EXPECT_LT(w["y"].get<int>(), 1080 - 60);
            // Reads as double because a zoom may be written as a whole number or with decimals.
            EXPECT_GT(w["zoom"].get<double>(), 0.1);
        }
    }
}

TEST(GeneratedIcons, PngAndIcoForTrayPackagesAndProgram) {
    const QString images = QStringLiteral(FINNWICK_BINARY_DIR "/res/Images/");
    for (const char* name : {"tray", "WidgetPackage", "ThemePackage", "finnwick"}) {
        SCOPED_TRACE(name);
        const QImage png(images + name + ".png");
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.width(), png.height());
        // One corner stands for a transparent background around the icon.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);

        QFile ico(images + name + ".ico");
        ASSERT_TRUE(ico.open(QIODevice::ReadOnly));
        const QByteArray head = ico.read(6);
        ASSERT_EQ(head.size(), 6);
        // An icon file starts with two little-endian 16-bit numbers, 0 and 1. The length is given
        // because the zero bytes would otherwise end the string at once.
        EXPECT_EQ(head.left(4), QByteArray("\0\0\1\0", 4));
        // The number of images, low byte first: bytes 6 and 0 give 6. The casts keep a byte of 128
        // or more from turning negative where char is signed.
        const int count =
            static_cast<unsigned char>(head[4]) | (static_cast<unsigned char>(head[5]) << 8);
        EXPECT_GE(count, 4);
        ico.close();
        QImageReader reader(images + name + ".ico");
        // The header's count has to agree with the images the reader finds.
        EXPECT_EQ(reader.imageCount(), count);
        EXPECT_FALSE(reader.read().isNull());
    }
    EXPECT_EQ(QImage(images + "finnwick.png").width(), 256);
}
