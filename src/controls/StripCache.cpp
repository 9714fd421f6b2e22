#include "controls/StripCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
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

struct BoxesEntry {
    qint64 sourceKey = 0;  // a picture's key is never given to another in one run
    int frameCount = 0;
    bool vertical = false;
    std::shared_ptr<const std::vector<QRect>> boxes;
};

bool gEnabled = true;
std::vector<DecodedEntry> gDecoded;
std::vector<FlippedEntry> gFlipped;
std::vector<BoxesEntry> gBoxes;  // the latest kMaxBoxesEntries strips
constexpr std::size_t kMaxBoxesEntries = 64;

std::vector<QRect> MeasureFrameBoxes(const QImage& strip, int frameCount, bool vertical) {
    const int fw = vertical ? strip.width() : strip.width() / frameCount;
    const int fh = vertical ? strip.height() / frameCount : strip.height();
    if (fw <= 0 || fh <= 0 || strip.depth() != 32) return {};  // frames thinner than a pixel
    std::vector<QRect> boxes(static_cast<std::size_t>(frameCount));
    for (int y = 0; y < fh * (vertical ? frameCount : 1); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        const int frameY = vertical ? y / fh : 0;
        for (int x = 0; x < fw * (vertical ? 1 : frameCount); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            // The run of drawn pixels up to the frame's end or the next transparent one.
            const int frame = vertical ? frameY : x / fw;
            const int frameEnd = vertical ? fw : (frame + 1) * fw;
            int last = x;
            while (last + 1 < frameEnd && qAlpha(row[last + 1]) != 0) ++last;
            const int left = vertical ? 0 : frame * fw;
            const QRect run(x - left, y - (vertical ? frameY * fh : 0), last - x + 1, 1);
            QRect& box = boxes[std::size_t(frame)];
            box = box.isEmpty() ? run : box | run;
            x = last;
        }
    }
    return boxes;
}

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
    image.convertTo(TBitmap::kFormat);  // in place where the formats allow
    return image;
}

// Pictures being decoded on worker threads. Decoding touches nothing shared: each worker
// takes the next job until none is left; the cache takes the results on its own thread.
struct PreloadBatch {
    struct Job {
        DecodedEntry entry;
        QString path;
    };
    std::vector<Job> jobs;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;

    void Work() {
        for (std::size_t i; (i = next++) < jobs.size();) jobs[i].entry.image = Decode(jobs[i].path);
    }
    ~PreloadBatch() {  // a batch nobody waited for (the program ends): stop after each picture
        next = jobs.size();
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

std::unique_ptr<PreloadBatch> gPending;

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
    FinishPreload();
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

void StartPreload(const QStringList& paths) {
    FinishPreload();
    if (!gEnabled) return;
    auto batch = std::make_unique<PreloadBatch>();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        DecodedEntry e{info.absoluteFilePath(), info.size(), info.lastModified(), {}};
        const auto same = [&](const DecodedEntry& d) {
            return d.path == e.path && d.size == e.size && d.modified == e.modified;
        };
        if (std::any_of(gDecoded.begin(), gDecoded.end(), same) ||
            std::any_of(batch->jobs.begin(), batch->jobs.end(),
                        [&](const PreloadBatch::Job& j) { return same(j.entry); }))
            continue;
        batch->jobs.push_back({std::move(e), path});
    }
    if (batch->jobs.empty()) return;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    PreloadBatch* b = batch.get();
    for (std::size_t i = 0; i < std::min(cores, b->jobs.size()); ++i)
        b->workers.emplace_back([b] { b->Work(); });
    gPending = std::move(batch);
}

void FinishPreload() {
    if (!gPending) return;
    const std::unique_ptr<PreloadBatch> batch = std::move(gPending);
    batch->Work();  // this thread helps with what is left
    for (std::thread& t : batch->workers) t.join();
    DropUnused();
    for (PreloadBatch::Job& job : batch->jobs) {
        if (job.entry.image.isNull()) continue;
        std::erase_if(gDecoded, [&](const DecodedEntry& e) { return e.path == job.entry.path; });
        gDecoded.push_back(std::move(job.entry));
    }
}

void Preload(const QStringList& paths) {
    StartPreload(paths);
    FinishPreload();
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

std::shared_ptr<const std::vector<QRect>> FrameBoxes(const QImage& strip, int frameCount,
                                                     bool vertical) {
    frameCount = std::max(1, frameCount);
    const qint64 key = strip.cacheKey();
    for (const BoxesEntry& e : gBoxes)
        if (e.sourceKey == key && e.frameCount == frameCount && e.vertical == vertical)
            return e.boxes;
    auto boxes =
        std::make_shared<const std::vector<QRect>>(MeasureFrameBoxes(strip, frameCount, vertical));
    if (!gEnabled) return boxes;
    if (gBoxes.size() >= kMaxBoxesEntries) gBoxes.erase(gBoxes.begin());
    gBoxes.push_back({key, frameCount, vertical, boxes});
    return boxes;
}

void Trim() {
    DropUnused();
}

void Clear() {
    FinishPreload();
    gDecoded.clear();
    gFlipped.clear();
    gBoxes.clear();
}

void SetEnabled(bool enabled) {
    gEnabled = enabled;
    if (!enabled) Clear();
}

bool Enabled() {
    return gEnabled;
}

}  // namespace StripCache
