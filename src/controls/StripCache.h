// Decoded picture strips and their mirrored versions, shared between pictures.
//
// Fifty fish of one kind show the same strip; each turn re-reads the strip (facing right)
// or mirrors it (facing left). Keeping the decoded and the mirrored strip here lets every
// fish share the same pixels (QImage is implicitly shared) and makes a turn a reference
// copy instead of a decode or a mirror. Entries nobody else holds are dropped when new ones
// come in, and by Trim().
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace StripCache {

// The most memory one decoded strip may take: 32 MiB, 8 megapixels at 4 bytes each. The
// largest fish that ships decodes to 2.3 MiB (20 frames of 260 x 112), so this leaves more
// than ten times that for fish made elsewhere, while a fish of one kind costs at most twice the
// budget (the strip and its mirrored copy) however small its file is: a picture of 8000 x
// 4000 compresses to some hundred kilobytes and would decode to 122 MiB.
inline constexpr qint64 MaxStripBytes = qint64(32) << 20;

// True when a picture of `size` decodes within MaxStripBytes.
bool FitsBudget(const QSize& size);
// The size the file's header announces, turned as the picture will be shown; invalid when
// the file is missing, not a picture, or its format tells the size only by decoding.
QSize PictureSize(const QString& path);

// The picture in `path`, decoded and premultiplied; a null image when the file is missing,
// not a picture, or larger than MaxStripBytes once decoded (refused from its header before
// decoding). A file changed on disk (size or time) is decoded again.
QImage Load(const QString& path);
// Decodes those of `paths` that are not cached yet, a few at a time (one per processor core, four
// at most), so that a theme of many kinds shows sooner; Load then finds them. Does nothing while
// the cache is off.
void Preload(const QStringList& paths);
// Preload on worker threads, returning at once: the start decodes the theme's pictures while
// it makes its window. The next Load, Preload or Clear (or FinishPreload) waits for them.
void StartPreload(const QStringList& paths);
void FinishPreload();
// `strip` with each of `frameCount` side-by-side frames mirrored in place.
QImage Flipped(const QImage& strip, int frameCount);
// A frame's drawn pixels (alpha above zero) in the frame's own coordinates: their box, and
// the same pixels in at most kMaxBands bands of rows, each as wide as its rows' drawn pixels
// (chosen to cover the fewest pixels, a band counting as kBandCost pixels more). Empty for a
// frame with nothing drawn.
inline constexpr int kMaxBands = 4;
inline constexpr int kBandCost = 512;
struct FrameShape {
    QRect box;
    std::array<QRect, kMaxBands> bands{};
    int bandCount = 0;
};
// The shape of each of `frameCount` frames side by side (or stacked when `vertical`); none
// when the frames are thinner than a pixel. Beyond kMaxShapedFrames frames, one shape covering
// every frame. Fish of one kind share the result; it is made once per strip.
inline constexpr int kMaxShapedFrames = 1024;
std::shared_ptr<const std::vector<FrameShape>> FrameShapes(const QImage& strip, int frameCount,
                                                           bool vertical);
// Drops the entries that no picture uses any more.
void Trim();
void Clear();
// Turning the cache off makes Load decode and Flipped mirror every time.
void SetEnabled(bool enabled);
bool Enabled();

}  // namespace StripCache
