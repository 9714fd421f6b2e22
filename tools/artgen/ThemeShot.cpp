/*
 * Composes a preview of one theme from files on disk: the wallpaper first, then a single frame of
 * each listed fish. Missing pieces don't stop it: without a wallpaper the background stays black,
 * and without a readable document the picture is returned with no fish.
 */
#include "ThemeShot.h"

#include <QFile>
#include <QPainter>
#include <QSettings>
#include <nlohmann/json.hpp>

QImage ComposeTheme(const QString& bundledDir, const QString& themeFolder, QSize screen,
                    int frameSeed) {
    QImage shot(screen, QImage::Format_RGB32);
    shot.fill(Qt::black);
    const QString themeDir = bundledDir + "/Themes/" + themeFolder + "/";
    QPainter p(&shot);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage wall(themeDir + "wall.jpg");
    if (!wall.isNull()) p.drawImage(QRect(QPoint(0, 0), screen), wall);

    QFile file(themeDir + "theme.fwkt");
    if (!file.open(QIODevice::ReadOnly)) return shot;
    QByteArray text = file.readAll();
    // The parser gets the text without its UTF-8 byte order mark.
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    const auto doc =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    // Parsing runs with exceptions off, so broken JSON arrives here as a discarded value.
    if (doc.is_discarded() || !doc.contains("wdgs")) return shot;
    // positions are for a 1920x1080 screen; other sizes scale them
    const double sx = screen.width() / 1920.0, sy = screen.height() / 1080.0;
    int index = 0;
    for (const auto& element : doc["wdgs"]) {
        const QString folder = QString::fromStdString(element.value("folder", std::string()));
        const QString fishDir = bundledDir + "/Widgets/" + folder + "/";
        QSettings skin(fishDir + "skin.ini", QSettings::IniFormat);
        // At least one frame, since the count divides the strip width below.
        const int frames = std::max(1, skin.value("skin/FrameCount", 20).toInt());
        const QImage strip(fishDir + skin.value("skin/src", "right.png").toString());
        if (strip.isNull()) continue;
        const int fw = strip.width() / frames;
        // Neighbouring fish show different phases: with seed 0 and 20 frames they take frames 0,
        // 7, 14, then 1.
        const int frame = (frameSeed + index * 7) % frames;
        QImage img = strip.copy(frame * fw, 0, fw, strip.height());
        // the program turns fish to a random side when it loads them
        if ((index + frameSeed) % 3 == 1) img = img.mirrored(true, false);
        const double zoom = element.value("zoom", 1.0);
        const QRectF target(element.value("x", 0) * sx, element.value("y", 0) * sy, fw * zoom * sx,
                            strip.height() * zoom * sy);
        p.drawImage(target, img);
        // Reached only for fish that were drawn, so a missing strip doesn't shift the frames or
        // mirroring of later ones.
        ++index;
    }
    return shot;
}
