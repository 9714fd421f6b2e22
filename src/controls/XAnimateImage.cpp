/*
 * Plays a strip of equally sized frames on a timer and draws the current one, plain or mirrored. A
 * source name is loaded into FBitmap. Its change notification refits the frame count and the
 * per-frame shapes, and each timer tick then moves FFrameIndex and queues a repaint with the host.
 * Painting has two routes that must show the same pixels: PaintPixels blends the drawn bands
 * straight into memory, and Paint goes through the painter when PaintPixels declines. Both cut the
 * strip by FDirection, FFrameCount and FFrameIndex, so these must be refitted whenever the strip
 * or its direction changes. The moving variant turns the picture by mirroring or by changing its
 * source.
 */
#include "controls/XAnimateImage.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "controls/ControlHost.h"
#include "controls/PixelBlend.h"
#include "controls/StripCache.h"

namespace {

// Control characters (codes 0 to 31, such as a tab or a line break) count as invalid; a space,
// code 32, passes.
bool HasInvalidPathChars(const QString& path) {
    return std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 32; });
}

bool IsSeparator(QChar c) {
#ifdef _WIN32
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

// A folder does not count: isFile() is false for it.
bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// `to` := the `n` pixels of `from` right to left, four at a time where the processor has the
// instructions: a fish facing left has each new frame of its strip mirrored so.
void MirrorRow(const quint32* from, quint32* to, int n) {
    // With n = 6 the four-pixel step writes from[5], from[4], from[3], from[2] to to[0..3], and
    // the loop at the end copies from[1] and from[0]. With n below 4, that last loop does all the
    // work.
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        // The address depends on n and x and need not be a multiple of 16, hence the unaligned
        // load and store.
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 4 - x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; x < n; ++x) to[x] = from[n - 1 - x];
}

}  // namespace

// ---- TXAnimateImage ---------------------------------------------------------------------

TXAnimateImage::TXAnimateImage(IWidgetIntf* AOwner) : TXSimpleImage(AOwner) {
    FBitmap.OnChange = [this] { StripChanged(); };
    // Must equal FInterval's initial value: SetInterval returns early on an equal value and would
    // not correct a timer set differently.
    FTimer.SetInterval(50);
    FTimer.OnTimer = [this](TXTimer*) { FrameTick(); };
}

// Both callbacks capture `this`, and the strip and the timer are destroyed after this body has
// run. They are unhooked first, so that neither can call into an object already partly gone.
TXAnimateImage::~TXAnimateImage() {
    FTimer.SetEnabled(false);
    FTimer.OnTimer = nullptr;
    FBitmap.OnChange = nullptr;
}

// With RootPath "data" and path "a.png" the result is "data", a separator, "a.png". An absolute
// path comes back unchanged, but RootPath is still checked for bad characters first.
QString TXAnimateImage::FullPath(const QString& path) const {
    if (HasInvalidPathChars(RootPath) || HasInvalidPathChars(path))
        throw std::invalid_argument("invalid characters in path");
    if (RootPath.isEmpty()) return path;
    if (path.isEmpty()) return RootPath;
    if (QDir::isAbsolutePath(path)) return path;
    if (IsSeparator(RootPath.back())) return RootPath + path;
    return RootPath + QDir::separator() + path;
}

void TXAnimateImage::RealignIfAutosize() {
    if (Autosize()) Realign();
}

void TXAnimateImage::SetSrc(const QString& value) {
    const QString src = value.trimmed();
    if (src == FSrc) return;
    try {
        FSrc = src;
        // The name as given wins over the one under RootPath. When the joined file exists, Src()
        // returns the joined path rather than the value passed in. A list such as "a.png|b.png"
        // normally matches no file and stays as it is; ReloadFrames resolves its pieces one by
        // one.
        if (!FileExists(FSrc) && !RootPath.isEmpty()) {
            const QString full = FullPath(FSrc);
            if (FileExists(full)) FSrc = full;
        }
        ReloadFrames();
        // Does nothing when the index is already 0, so the realign and the repaint below are still
        // needed for the new strip.
        SetFrameIndex(0);
        RealignIfAutosize();
        RepaintFrame();
    } catch (...) {
    }
}

// The same Src reads differently in each style, hence the reload: "a.png|b.png" is just a.png for
// xpsSerial and two frames for xpsFilesList.
void TXAnimateImage::SetStyle(TvxAniImageStyle value) {
    if (value == Fstyle) return;
    try {
        Fstyle = value;
        ReloadFrames();
        SetFrameIndex(0);
        RealignIfAutosize();
        RepaintFrame();
    } catch (...) {
    }
}

// Ignored for a file list, whose count comes from its names. The request is stored apart from the
// count in use: 8 frames asked of a strip 5 pixels wide give 5, and the 8 applies again once a
// wider strip arrives.
void TXAnimateImage::SetFrameCount(int value) {
    if (Fstyle == xpsFilesList || value == FRequestedFrameCount) return;
    FRequestedFrameCount = std::max(1, value);
    FitFrameCountToStrip();
    if (Autosize()) {
        Realign();
        AdjustSize();
    }
    RepaintFrame();
}

// An index outside the strip is pulled to the nearest frame: with 4 frames, 10 shows frame 3 and
// -1 shows frame 0.
void TXAnimateImage::SetFrameIndex(int value) {
    if (value == FFrameIndex) return;
    FFrameIndex = std::clamp(value, 0, FFrameCount - 1);
    RealignIfAutosize();
    RepaintFrame();
}

void TXAnimateImage::SetDirection(TvxDirection value) {
    if (value == FDirection) return;
    // BuildFrameStrip lays a file list side by side, so that style stays horizontal whatever is
    // asked.
    FDirection = Fstyle == xpsFilesList ? xdHorz : value;
    FitFrameCountToStrip();
    RealignIfAutosize();
    RepaintFrame();
}

// The timer is stopped while its interval changes, then put back as it was, so a stopped animation
// does not start. Values under 10 become 10.
void TXAnimateImage::SetInterval(int value) {
    if (value == FInterval) return;
    const bool enabled = FTimer.Enabled();
    FTimer.SetEnabled(false);
    FInterval = std::max(10, value);
    FTimer.SetInterval(FInterval);
    FTimer.SetEnabled(enabled);
}

// 0 means no limit: NextFrame counts passes just for a positive count.
void TXAnimateImage::SetLoopCount(int value) {
    if (value == FLoopCount) return;
    FLoopCount = std::max(0, value);
}

void TXAnimateImage::SetBitmap(const QImage& value) {
    // Mirroring is dropped before the new strip goes in, so whatever the change notification runs
    // already sees the strip as stored.
    FMirrored = false;
    FMirroredFrame = QImage();
    FBitmap.Assign(value);
    SetFrameIndex(0);
    RealignIfAutosize();
    RepaintFrame();
}

void TXAnimateImage::SetMirrored(bool value) {
    if (value == FMirrored) return;
    FMirrored = value;
    if (!FMirrored) FMirroredFrame = QImage();  // held only while facing left
    RepaintFrame();
}

// Starting at the end of the run rewinds: with 4 frames, forward play from frame 3 begins at 0,
// and inverse play from 0 begins at 3. From any other frame it carries on. Stopping hides the
// control when FHideOnFinish is set, even if the stop was asked for by a caller.
void TXAnimateImage::SetPlay(bool value) {
    if (value == Play()) return;
    if (value) {
        const int last = FFrameCount - 1;
        FFrameIndex = std::clamp(FFrameIndex, 0, last);
        if (!FInverse && FFrameIndex >= last) FFrameIndex = 0;
        if (FInverse && FFrameIndex <= 0) FFrameIndex = last;
        if (!Visible()) SetVisible(true);
    } else if (FHideOnFinish) {
        SetVisible(false);
    }
    // Passes are counted afresh on a start and on a stop, so LoopIndex() reads 0 once play has
    // ended.
    FLoopIndex = 0;
    FTimer.SetEnabled(value);
}

bool TXAnimateImage::GetCanAnimate() const {
    return !FBitmap.IsEmpty() && FFrameCount > 1;
}

void TXAnimateImage::FitFrameCountToStrip() {
    // Frames thinner than a pixel show nothing, and FlipBitmap mirrors frame by frame: a count
    // from a description file may be anything.
    const int extent = FDirection == xdHorz ? FBitmap.Width() : FBitmap.Height();
    // ReloadFrames shrinks the strip to 1 by 1 before loading. Limiting the count to 1 there would
    // clamp the index to 0; keeping the count asked for lets frame 5 of 8 survive a reload.
    const bool standIn = FBitmap.Width() <= 1 && FBitmap.Height() <= 1;
    FFrameCount =
        standIn ? FRequestedFrameCount : std::min(FRequestedFrameCount, std::max(1, extent));
    // FFrameCount is at least 1 here, since both the request and the limit are. The other methods
    // divide by it without a check.
    FFrameIndex = std::clamp(FFrameIndex, 0, FFrameCount - 1);
    if (FBitmap.IsEmpty() || FFrameCount > extent)  // a stand-in's frames draw nothing
        FFrameShapes.reset();
    else
        FFrameShapes = StripCache::FrameShapes(FBitmap.Image(), FFrameCount, FDirection == xdVert);
}

// The pointer reaches into FFrameShapes, so it must not be kept across anything that refits the
// strip.
const StripCache::FrameShape* TXAnimateImage::ShownFrameShape() const {
    // No strip (or a stand-in thinner than its frames) draws nothing.
    if (!FFrameShapes || FFrameShapes->empty() || Width() <= 0 || Height() <= 0) return nullptr;
    const std::size_t index = std::min<std::size_t>(FFrameIndex, FFrameShapes->size() - 1);
    const StripCache::FrameShape& shape = (*FFrameShapes)[index];
    return shape.box.isEmpty() ? nullptr : &shape;
}

QRectF TXAnimateImage::FrameToLocal(const QRect& frame) const {
    const int fw = FDirection == xdHorz ? FBitmap.Width() / FFrameCount : FBitmap.Width();
    const int fh = FDirection == xdHorz ? FBitmap.Height() : FBitmap.Height() / FFrameCount;
    if (fw <= 0 || fh <= 0) return QRectF();
    // A pixel more on each side, for where the scaled frame's pixels fall between two.
    const QRect r = frame.adjusted(-1, -1, 1, 1) & QRect(0, 0, fw, fh);
    if (r.isEmpty()) return QRectF();
    const qreal sx = Width() / fw, sy = Height() / fh;
    // right() is the last column inside the rectangle. In a frame 100 wide, a box over columns 10
    // to 29 grows to 9 to 30, and mirrored it starts at 100 - 30 - 1 = 69. In a control 200 wide
    // that becomes x = 138 and width 44.
    const qreal left = FMirrored ? fw - r.right() - 1 : r.left();
    return QRectF(left * sx, r.top() * sy, r.width() * sx, r.height() * sy);
}

QRectF TXAnimateImage::PaintedRect() const {
    // A picture of the image's own under the frames fills the rectangle.
    if (hasBitmap(&TXSimpleImage::Bitmap()) || Prescaled()) return LocalRect();
    const StripCache::FrameShape* shape = ShownFrameShape();
    return shape ? FrameToLocal(shape->box) : QRectF();
}

// Empty bands are skipped and the rest packed to the front, so the entries below the returned
// count are the valid ones. Adjoining bands can overlap, as FrameToLocal widens each by a pixel.
int TXAnimateImage::PaintedBands(TPaintedBands& bands) const {
    if (hasBitmap(&TXSimpleImage::Bitmap()) || Prescaled())
        return TXSimpleImage::PaintedBands(bands);
    const StripCache::FrameShape* shape = ShownFrameShape();
    if (!shape) return 0;
    int count = 0;
    for (int i = 0; i < shape->bandCount && count < kMaxPaintedBands; ++i) {
        const QRectF band = FrameToLocal(shape->bands[std::size_t(i)]);
        if (!band.isEmpty()) bands[std::size_t(count++)] = band;
    }
    return count;
}

void TXAnimateImage::RepaintFrame() {
    // The host compares what the fish showed with what it shows now once the frame's steps
    // are done: a frame step and a swim step of one frame repaint once, old to new.
    if (TControlHost* host = Host()) host->QueueShapeChange(this);
}

void TXAnimateImage::StripChanged() {
    // Comes first, so that an OnBitmapChanged handler sees a frame count and index that fit the
    // new strip.
    FitFrameCountToStrip();
    if (OnBitmapChanged) OnBitmapChanged(this);
    if (!IsDestroying()) RepaintFrame();
}

// An exception from a step, a handler's included, ends here and does not reach the timer. With
// nothing to animate the timer keeps running and its ticks do nothing.
void TXAnimateImage::FrameTick() {
    if (!CanAnimate()) return;
    try {
        NextFrame();
    } catch (...) {
    }
}

void TXAnimateImage::UpdateFrames() {
    FrameTick();
}

void TXAnimateImage::NextFrame() {
    // A handler may delete this control; the guarded pointer turns null then, and no member may be
    // touched afterwards.
    QPointer<TXAnimateImage> self(this);
    if (OnFrameChanged) OnFrameChanged(this);
    if (!self) return;
    const int last = FFrameCount - 1;
    int index = FFrameIndex + (FInverse ? -1 : 1);
    // With 4 frames, forward play and FLoopCount = 2, leaving frame 3 the first time makes
    // FLoopIndex 1 and returns to 0; the second time makes it 2 and play stops on frame 3. With
    // FInverseOnFinish the first pass instead turns round at frame 3, which is shown for one more
    // tick.
    if (index > last || index < 0) {
        FFrameIndex = std::clamp(index, 0, last);
        if (FLoopCount > 0 && FLoopIndex < FLoopCount) ++FLoopIndex;
        if (FLoopCount > 0 && FLoopIndex >= FLoopCount) {
            SetPlay(false);  // stays on the last frame shown
        } else {
            if (FInverseOnFinish) FInverse = !FInverse;
            FFrameIndex = FInverse ? last : 0;
        }
    } else {
        FFrameIndex = index;
    }
    RepaintFrame();
    // Reached when the loop limit has just stopped play, when a handler stopped it, or when a step
    // was made with the timer off. Flipping FInverse at the end makes the next play run the other
    // way.
    if (!Play()) {
        if (OnFinish) OnFinish(this);
        if (!self) return;
        if (FHideOnFinish) SetVisible(false);
        if (FInverseOnFinish) FInverse = !FInverse;
    }
}

void TXAnimateImage::ReloadFrames() {
    try {
        // Remembered because the strip is swapped with play stopped. The early returns below leave
        // it stopped; a missing file does not return, so play resumes over the 1 by 1 strip.
        const bool playing = Play();
        SetPlay(false);
        FMirrored = false;
        FMirroredFrame = QImage();
        FBitmap.SetSize(1, 1);
        if (FSrc.isEmpty()) return;
        if (Fstyle == xpsSerial) {
            const QString name = FSrc.section(u'|', 0, 0);
            if (FileExists(name)) {
                const QImage image = StripCache::Load(name);
                if (image.isNull()) return;  // not a picture: play stays stopped
                FBitmap.Assign(image);
            }
        } else {
            const QStringList pieces = FSrc.split(u'|');
            QStringList names;
            // An empty piece in the middle keeps its cell, so later frames hold their places; just
            // an empty last piece is dropped. "a.png|b.png|" gives two frames.
            for (qsizetype i = 0; i + 1 < pieces.size(); ++i) names << FullPath(pieces[i]);
            if (!pieces.back().trimmed().isEmpty()) names << FullPath(pieces.back());
            BuildFrameStrip(FBitmap, names);
            // Fitted again here, because any fitting done while the strip was being built used the
            // previous direction and count.
            FDirection = xdHorz;
            FRequestedFrameCount = std::max<int>(1, static_cast<int>(names.size()));
            FitFrameCountToStrip();
        }
        SetPlay(playing);
    } catch (...) {
    }
}

// The first picture sets the cell size and the others are scaled to it: with a first picture of
// 200 by 100, a second of 400 by 200 is drawn at half size from x = 200. If the first cannot be
// loaded, the strip is left untouched.
void TXAnimateImage::BuildFrameStrip(TBitmap& strip, const QStringList& names) {
    if (names.isEmpty()) return;
    if (names.size() == 1) {
        if (FileExists(names[0])) {
            const QImage image = StripCache::Load(names[0]);
            if (!image.isNull()) strip.Assign(image);
        }
        return;
    }
    if (!FileExists(names[0])) return;
    const QImage first = StripCache::Load(names[0]);
    const int w = first.width();
    const int h = first.height();
    if (w <= 0 || h <= 0 || (w <= 1 && h <= 1)) return;
    // Each picture kept to the decoding budget; the joined strip must too.
    if (qint64(names.size()) * w * h > StripCache::MaxStripBytes / 4) return;

    strip.SetSize(static_cast<int>(names.size()) * w, h);
    {
        // The block ends the painter before Changed() tells others to read the image.
        QPainter painter(&strip.EditImage());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QImage image =
                i == 0 ? first : (FileExists(names[i]) ? StripCache::Load(names[i]) : QImage());
            if (image.isNull()) continue;  // the cell stays empty
            painter.drawImage(QRectF(i * w, 0, w, h), image, QRectF(image.rect()));
        }
    }
    strip.Changed();
}

void TXAnimateImage::Paint(QPainter& painter) {
    TXSimpleImage::Paint(painter);
    if (FBitmap.IsEmpty()) return;
    const QImage& strip = FBitmap.Image();
    QRect source;
    if (FDirection == xdHorz) {
        // Whole pixels: a strip 103 wide with 4 frames has frames of 25, and its last 3 columns
        // are not shown. FrameToLocal, PaintPixels and AdjustSize divide the same way and must
        // keep doing so, or shapes and pixels drift apart.
        const int fw = strip.width() / FFrameCount;
        source = QRect(fw * FFrameIndex, 0, fw, strip.height());
    } else {
        const int fh = strip.height() / FFrameCount;
        source = QRect(0, fh * FFrameIndex, strip.width(), fh);
    }
    // Empty when there are more frames than pixels, as with a 1 by 1 strip and several frames.
    if (source.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(AbsoluteOpacity());
    if (!FMirrored) {
        painter.drawImage(QRectF(0, 0, Width(), Height()), strip, QRectF(source));
        return;
    }
    painter.drawImage(QRectF(0, 0, Width(), Height()), MirroredFrame(strip, source),
                      QRectF(QPointF(0, 0), QSizeF(source.size())));
}

// True means the control is finished, even when there was nothing to draw. Every refusal comes
// before the first pixel is written; otherwise Paint would blend the frame over a partly drawn
// one.
bool TXAnimateImage::PaintPixels(const TPixelTarget& target) {
    if (hasBitmap(&TXSimpleImage::Bitmap()) || Prescaled()) return false;
    if (FBitmap.IsEmpty()) return true;  // Paint draws nothing either
    const QImage& strip = FBitmap.Image();
    const bool horizontal = FDirection == xdHorz;
    const int fw = horizontal ? strip.width() / FFrameCount : strip.width();
    const int fh = horizontal ? strip.height() : strip.height() / FFrameCount;
    if (fw <= 0 || fh <= 0) return true;
    // The bands are blended pixel for pixel, so any scaling, fading or other pixel format is left
    // to the painter. The sizes must match exactly: a width of 100.5 for a frame of 100 is
    // refused.
    if (strip.format() != QImage::Format_ARGB32_Premultiplied || !FFrameShapes ||
        Width() != float(fw) || Height() != float(fh) || AbsoluteOpacity() != 1.0f)
        return false;
    const StripCache::FrameShape* shape = ShownFrameShape();
    if (!shape) return true;  // nothing drawn in this frame
    const QPoint frameAt = horizontal ? QPoint(fw * FFrameIndex, 0) : QPoint(0, fh * FFrameIndex);
    // Where the painter puts a picture at a position between two pixels (halves away from 0).
    const int x0 = qRound(target.origin.x());
    const int y0 = qRound(target.origin.y());
    // Only the bands: every pixel outside them is clear and would leave the target as it is.
    for (int i = 0; i < shape->bandCount; ++i) {
        const QRect band = shape->bands[std::size_t(i)];
        // In a frame 100 wide, a band over columns 10 to 29 lands mirrored at 99 - 29 = 70.
        const int left = FMirrored ? fw - 1 - band.right() : band.left();
        const QRect on =
            QRect(x0 + left, y0 + band.top(), band.width(), band.height()) & target.clip;
        if (on.isEmpty()) continue;
        const qsizetype rowPixels = strip.bytesPerLine() / 4;
        // Rows cut off by the clip are skipped in the strip too: with y0 = 20 and a clip starting
        // at 25, reading starts at the frame's row 5.
        const quint32* first = reinterpret_cast<const quint32*>(strip.constBits()) + frameAt.x() +
                               qsizetype(frameAt.y() + on.top() - y0) * rowPixels;
        for (int y = on.top(); y <= on.bottom(); ++y) {
            const quint32* row = first + qsizetype(y - on.top()) * rowPixels;
            // The frame's rows lie a strip's width apart, too far for the processor to fetch
            // them ahead by itself: two rows on is asked for now.
            if (y + 2 <= on.bottom()) {
                const char* next = reinterpret_cast<const char*>(row + 2 * rowPixels);
                const int from = FMirrored ? fw - 1 - (on.right() - x0) : on.left() - x0;
                // One request per 64 bytes. The extra 63 covers the last pixels when the row does
                // not start on a 64-byte boundary.
                for (int b = from * 4; b < (from + on.width()) * 4 + 63; b += 64)
                    __builtin_prefetch(next + b);
            }
            quint32* to = target.bits + qsizetype(y) * target.stride + on.left();
            // Mirrored, column x shows source column fw - 1 - x: with fw = 100, column 70 takes
            // pixel 29 and column 71 pixel 28.
            const int x = on.left() - x0;  // the first pixel's column in the control
            if (FMirrored)
                PixelBlend::OverMirrored(to, row + (fw - 1 - x), on.width());
            else
                PixelBlend::Over(to, row + x, on.width());
        }
    }
    return true;
}

// The strip's cache key and the frame's rectangle together tell whether the copy is still good;
// the key alone would miss a frame step. The returned image is overwritten by the next frame, so
// use it at once.
const QImage& TXAnimateImage::MirroredFrame(const QImage& strip, const QRect& source) {
    if (FMirroredStripKey == strip.cacheKey() && FMirroredSource == source &&
        !FMirroredFrame.isNull())
        return FMirroredFrame;
    // The same buffer serves every frame of a strip: no allocation in a frame step.
    if (FMirroredFrame.size() != source.size() || FMirroredFrame.format() != strip.format())
        FMirroredFrame = QImage(source.size(), strip.format());
    // (The strip is always 32-bit: TBitmap keeps one format.)
    if (FMirroredFrame.isNull()) return FMirroredFrame;  // out of memory: nothing drawn
    const uchar* from = strip.constBits() + qsizetype(source.top()) * strip.bytesPerLine() +
                        qsizetype(source.left()) * 4;
    uchar* to = FMirroredFrame.bits();
    for (int y = 0; y < source.height(); ++y) {
        MirrorRow(reinterpret_cast<const quint32*>(from), reinterpret_cast<quint32*>(to),
                  source.width());
        from += strip.bytesPerLine();
        to += FMirroredFrame.bytesPerLine();
    }
    FMirroredStripKey = strip.cacheKey();
    FMirroredSource = source;
    return FMirroredFrame;
}

void TXAnimateImage::AdjustSize() {
    if (!Autosize() || IsDestroying() || FDisableAlign || FBitmap.IsEmpty()) return;
    try {
        // A change of size can lead back to Realign and to this method; the flag stops that round.
        // Exceptions are caught so that it is cleared again below. A horizontal strip of 400 by 50
        // with 8 frames gives a control of 50 by 50.
        FDisableAlign = true;
        if (FDirection == xdHorz)
            SetBounds(X(), Y(), static_cast<float>(FBitmap.Width() / FFrameCount),
                      static_cast<float>(FBitmap.Height()));
        else
            SetBounds(X(), Y(), static_cast<float>(FBitmap.Width()),
                      static_cast<float>(FBitmap.Height() / FFrameCount));
    } catch (...) {
    }
    FDisableAlign = false;
}

// ---- TXMoveAnimateImage -----------------------------------------------------------------

QImage FlipFrames(const QImage& strip, int frameCount) {
    if (strip.isNull()) return strip;
    frameCount = std::clamp(frameCount, 1, std::max(1, strip.width()));
    // Mirroring the whole strip mirrors every frame but reverses their order; putting each
    // frame back into its own cell restores the order.
    const QImage mirrored = strip.mirrored(true, false);
    QImage result(strip.size(), TBitmap::kFormat);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal fw = static_cast<qreal>(strip.width()) / frameCount;
    const qreal h = strip.height();
    // For 3 frames in 300 pixels, the mirrored strip holds the third frame first: i = 0 copies its
    // columns 0 to 99 to x = 200, where the third frame belongs.
    for (int i = 0; i < frameCount; ++i)
        painter.drawImage(QRectF(fw * (frameCount - 1 - i), 0, fw, h), mirrored,
                          QRectF(fw * i, 0, fw, h));
    painter.end();
    return result;
}

TXMoveAnimateImage::TXMoveAnimateImage(IWidgetIntf* AOwner) : TXAnimateImage(AOwner) {}

// The cut uses this control's FrameCount(), so `bmp` must hold the same number of frames.
void TXMoveAnimateImage::FlipBitmap(TBitmap& bmp) {
    if (bmp.IsEmpty()) return;
    bmp.Assign(StripCache::Flipped(bmp.Image(), FrameCount()));
}

// With mirroring, this toggles the facing and keeps the frame and the play state, so call it once
// per turn: a second call undoes the first.
void TXMoveAnimateImage::BeginMoveToLeft() {
    if (FIsFlipRightToLeft && !FBitmap.IsEmpty())
        SetMirrored(!Mirrored());
    else
        SetSrc(FSrcLeft);
}

// The reload is what clears the mirroring. It also restarts the loop count if the animation is
// playing.
void TXMoveAnimateImage::BeginMoveToRight() {
    // Without mirroring, a fish that turned to SrcLeft turns back to SrcRight.
    if (!FIsFlipRightToLeft && !FSrcRight.isEmpty() && FSrcRight != Src())
        SetSrc(FSrcRight);
    else
        ReloadFrames();
}
