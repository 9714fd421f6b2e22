#include "controls/StripCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <vector>

#include "controls/Bitmap.h"
#include "controls/XAnimateImage.h"

namespace {

struct DecodedEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    QImage image;
};

struct FlippedEntry {
    qint64 sourceKey = 0;
    int frameCount = 0;
    QImage source;  // held so that its key cannot be reused by another picture
    QImage image;
};

bool gEnabled = true;
std::vector<DecodedEntry> gDecoded;
std::vector<FlippedEntry> gFlipped;

QImage Decode(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (!StripCache::FitsBudget(announced)) return {};
    } else {
        // Only decoding tells the size: let the decoder refuse to allocate beyond the budget.
        reader.setAllocationLimit(static_cast<int>(StripCache::MaxStripBytes >> 20));
    }
    QImage image = reader.read();
    // The header may understate what the decoder made.
    if (image.isNull() || !StripCache::FitsBudget(image.size())) return {};
    return image.format() == TBitmap::kFormat ? image : image.convertToFormat(TBitmap::kFormat);
}

// An entry is unused when the cache holds the only reference to its pixels.
void DropUnused() {
    std::erase_if(gDecoded, [](DecodedEntry& e) { return e.image.isDetached(); });
    std::erase_if(gFlipped, [](FlippedEntry& e) { return e.image.isDetached(); });
}

}  // namespace

namespace StripCache {

bool FitsBudget(const QSize& size) {
    if (size.width() <= 0 || size.height() <= 0) return true;  // nothing to decode
    constexpr qint64 bytesPerPixel = 4;                        // TBitmap::kFormat
    return qint64(size.width()) * size.height() <= MaxStripBytes / bytesPerPixel;
}

QSize PictureSize(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid()) return {};
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
               ? size.transposed()
               : size;
}

QImage Load(const QString& path) {
    if (!gEnabled) return Decode(path);
    const QFileInfo info(path);
    if (!info.isFile()) return QImage();
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    for (const DecodedEntry& e : gDecoded)
        if (e.path == key && e.size == size && e.modified == modified) return e.image;
    QImage image = Decode(path);
    if (image.isNull()) return image;
    DropUnused();
    std::erase_if(gDecoded, [&](const DecodedEntry& e) { return e.path == key; });
    gDecoded.push_back({key, size, modified, image});
    return image;
}

QImage Flipped(const QImage& strip, int frameCount) {
    if (!gEnabled || strip.isNull()) return FlipFrames(strip, frameCount);
    const qint64 key = strip.cacheKey();
    for (const FlippedEntry& e : gFlipped)
        if (e.sourceKey == key && e.frameCount == frameCount) return e.image;
    QImage image = FlipFrames(strip, frameCount);
    DropUnused();
    gFlipped.push_back({key, frameCount, strip, image});
    return image;
}

void Trim() {
    DropUnused();
}

void Clear() {
    gDecoded.clear();
    gFlipped.clear();
}

void SetEnabled(bool enabled) {
    gEnabled = enabled;
    if (!enabled) Clear();
}

bool Enabled() {
    return gEnabled;
}

}  // namespace StripCache
