#include "controls/StripCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <climits>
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

struct ShapesEntry {
    qint64 sourceKey = 0;  // a picture's key is never given to another in one run
    int frameCount = 0;
    bool vertical = false;
    std::shared_ptr<const std::vector<StripCache::FrameShape>> shapes;
};

bool gEnabled = true;
std::vector<DecodedEntry> gDecoded;
std::vector<FlippedEntry> gFlipped;
std::vector<ShapesEntry> gShapes;  // the latest kMaxShapesEntries strips
constexpr std::size_t kMaxShapesEntries = 64;

// The bands of one frame from the drawn extent of each of its rows (left > right: nothing
// drawn). Rows are taken in chunks of a few, so that a tall picture costs no more to measure
// than a fish: the cheapest split into at most kMaxBands bands, by dynamic programming over
// the chunks.
void ChooseBands(const std::vector<std::pair<int, int>>& rows, StripCache::FrameShape& shape) {
    const int top = shape.box.top(), height = shape.box.height();
    const int chunkRows = std::max(4, (height + 63) / 64);
    const int chunks = (height + chunkRows - 1) / chunkRows;
    struct Extent {
        int left = INT_MAX, right = INT_MIN;
        void Add(int l, int r) {
            left = std::min(left, l);
            right = std::max(right, r);
        }
    };
    std::vector<Extent> chunk(static_cast<std::size_t>(chunks));
    for (int y = top; y <= shape.box.bottom(); ++y) {
        const auto [l, r] = rows[std::size_t(y)];
        if (l <= r) chunk[std::size_t((y - top) / chunkRows)].Add(l, r);
    }
    const auto rowsOf = [&](int from, int to) {  // chunks [from, to) as rows
        return std::min(to * chunkRows, height) - from * chunkRows;
    };
    // cost[i][j]: chunks [i, j) as one band
    std::vector<qint64> cost(std::size_t(chunks) * (chunks + 1));
    const auto at = [&](int i, int j) -> qint64& {
        return cost[std::size_t(i) * (chunks + 1) + j];
    };
    for (int i = 0; i < chunks; ++i) {
        Extent e;
        for (int j = i + 1; j <= chunks; ++j) {
            e.Add(chunk[std::size_t(j - 1)].left, chunk[std::size_t(j - 1)].right);
            at(i, j) = (e.left <= e.right ? qint64(e.right - e.left + 1) * rowsOf(i, j) : 0) +
                       StripCache::kBandCost;
        }
    }
    // best[k][i]: chunks [i, chunks) in at most k + 1 bands; cut[k][i]: where the first ends
    constexpr int K = StripCache::kMaxBands;
    std::vector<qint64> best(std::size_t(K) * (chunks + 1));
    std::vector<int> cut(std::size_t(K) * (chunks + 1));
    for (int k = 0; k < K; ++k) {
        for (int i = chunks - 1; i >= 0; --i) {
            qint64& b = best[std::size_t(k) * (chunks + 1) + i];
            int& c = cut[std::size_t(k) * (chunks + 1) + i];
            b = at(i, chunks);
            c = chunks;
            if (k == 0) continue;
            for (int j = i + 1; j < chunks; ++j) {
                const qint64 split = at(i, j) + best[std::size_t(k - 1) * (chunks + 1) + j];
                if (split < b) {
                    b = split;
                    c = j;
                }
            }
        }
    }
    shape.bandCount = 0;
    for (int k = K - 1, i = 0; i < chunks; --k) {
        const int j = cut[std::size_t(k) * (chunks + 1) + i];
        QRect band;
        for (int y = top + i * chunkRows; y < top + rowsOf(0, j); ++y) {
            const auto [l, r] = rows[std::size_t(y)];
            if (l <= r) band |= QRect(l, y, r - l + 1, 1);
        }
        if (!band.isEmpty()) shape.bands[std::size_t(shape.bandCount++)] = band;
        i = j;
    }
}

std::vector<StripCache::FrameShape> MeasureFrameShapes(const QImage& strip, int frameCount,
                                                       bool vertical) {
    const int fw = vertical ? strip.width() : strip.width() / frameCount;
    const int fh = vertical ? strip.height() / frameCount : strip.height();
    if (fw <= 0 || fh <= 0 || strip.depth() != 32) return {};  // frames thinner than a pixel
    // A frame count from a description file may be anything up to the strip's width: beyond a
    // fish's few dozen frames, one shape of all frames together stands for each (the memory
    // stays that of a fish, whatever the count).
    const bool each = frameCount <= StripCache::kMaxShapedFrames;
    std::vector<StripCache::FrameShape> shapes(each ? std::size_t(frameCount) : 1);
    std::vector<std::pair<int, int>> rows(
        static_cast<std::size_t>(fh));  // first and last drawn pixel
    for (int f = 0; f < frameCount; ++f) {
        StripCache::FrameShape& shape = shapes[each ? std::size_t(f) : 0];
        for (int y = 0; y < fh; ++y) {
            const auto* row =
                reinterpret_cast<const QRgb*>(strip.constScanLine(vertical ? f * fh + y : y)) +
                (vertical ? 0 : f * fw);
            int l = 0, r = fw - 1;
            while (l < fw && qAlpha(row[l]) == 0) ++l;
            while (r > l && qAlpha(row[r]) == 0) --r;
            rows[std::size_t(y)] = l < fw ? std::pair(l, r) : std::pair(INT_MAX, INT_MIN);
            if (l < fw) shape.box |= QRect(l, y, r - l + 1, 1);
        }
        if (each && !shape.box.isEmpty()) ChooseBands(rows, shape);
    }
    if (!each && !shapes[0].box.isEmpty()) {
        shapes[0].bands[0] = shapes[0].box;
        shapes[0].bandCount = 1;
    }
    return shapes;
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
    // One worker a core, three at most (with this thread, four pictures at a time): each
    // keeps a heap of its own for as long as the program runs, and more of them on a machine
    // of many cores made the start no faster than the window it waits for.
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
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

std::shared_ptr<const std::vector<FrameShape>> FrameShapes(const QImage& strip, int frameCount,
                                                           bool vertical) {
    frameCount = std::max(1, frameCount);
    const qint64 key = strip.cacheKey();
    for (const ShapesEntry& e : gShapes)
        if (e.sourceKey == key && e.frameCount == frameCount && e.vertical == vertical)
            return e.shapes;
    auto shapes = std::make_shared<const std::vector<FrameShape>>(
        MeasureFrameShapes(strip, frameCount, vertical));
    if (!gEnabled) return shapes;
    if (gShapes.size() >= kMaxShapesEntries) gShapes.erase(gShapes.begin());
    gShapes.push_back({key, frameCount, vertical, shapes});
    return shapes;
}

void Trim() {
    DropUnused();
}

void Clear() {
    FinishPreload();
    gDecoded.clear();
    gFlipped.clear();
    gShapes.clear();
}

void SetEnabled(bool enabled) {
    gEnabled = enabled;
    if (!enabled) Clear();
}

bool Enabled() {
    return gEnabled;
}

}  // namespace StripCache
