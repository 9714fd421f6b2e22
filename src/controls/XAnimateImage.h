// The frame-animated image: a strip of equally sized frames cut out of one picture (or built
// from one picture per frame), played forwards or backwards on the shared clock; and the
// moving variant that turns a fish by mirroring its frames.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "controls/StripCache.h"
#include "controls/XSimpleImage.h"
#include "controls/XTimer.h"

// How frames lie in the strip.
enum TvxDirection { xdHorz = 0, xdVert = 1 };
// Where the strip comes from: one picture of all frames, or one picture per frame.
enum TvxAniImageStyle { xpsSerial = 0, xpsFilesList = 1 };

class TXAnimateImage : public TXSimpleImage {
    Q_OBJECT
public:
    explicit TXAnimateImage(IWidgetIntf* AOwner = nullptr);
    ~TXAnimateImage() override;

    QString Src() const { return FSrc; }
    void SetSrc(const QString& value);
    TvxAniImageStyle Style() const { return Fstyle; }
    void SetStyle(TvxAniImageStyle value);
    TvxDirection Direction() const { return FDirection; }
    void SetDirection(TvxDirection value);
    // The frames in use: the count asked for, but at most one frame per pixel of the strip
    // along Direction (a strip of at most one pixel, a missing picture's stand-in, limits
    // nothing). A wider strip loaded later gets back up to the count asked for.
    int FrameCount() const { return FFrameCount; }
    void SetFrameCount(int value);
    int FrameIndex() const { return FFrameIndex; }
    void SetFrameIndex(int value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);
    int LoopCount() const { return FLoopCount; }
    void SetLoopCount(int value);
    int LoopIndex() const { return FLoopIndex; }
    bool Play() const { return FTimer.Enabled(); }
    void SetPlay(bool value);
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    bool InverseOnFinish() const { return FInverseOnFinish; }
    void SetInverseOnFinish(bool value) { FInverseOnFinish = value; }
    bool HideOnFinish() const { return FHideOnFinish; }
    void SetHideOnFinish(bool value) { FHideOnFinish = value; }
    bool BitmapStored() const { return FBitmapStored; }
    void SetBitmapStored(bool value) { FBitmapStored = value; }

    // The frame strip (the inherited picture stays reachable as TXSimpleImage::Bitmap()).
    TBitmap& Bitmap() { return FBitmap; }
    const TBitmap& Bitmap() const { return FBitmap; }
    // Copies `value` into the strip and shows its first frame.
    void SetBitmap(const QImage& value);
    // Each frame drawn mirrored left to right (a fish facing the other way); the strip itself
    // stays as stored. A new strip is drawn as stored.
    bool Mirrored() const { return FMirrored; }
    void SetMirrored(bool value);

    bool CanAnimate() const { return GetCanAnimate(); }
    bool isRunning() const { return Play(); }
    TXTimer& FrameTimer() { return FTimer; }

    // Joins RootPath and `path`; throws std::invalid_argument for characters that cannot
    // stand in a path (the callers abandon what they were doing).
    QString FullPath(const QString& path) const;
    // Rebuilds the strip from Src.
    void ReloadFrames();
    // Builds `strip` from picture files, one frame per name, side by side.
    void BuildFrameStrip(TBitmap& strip, const QStringList& names);
    // One frame step now, if CanAnimate.
    void UpdateFrames();
    virtual void NextFrame();

    void Paint(QPainter& painter) override;
    // The shown frame, unscaled and at full opacity (a fish at its own size): its drawn bands
    // blended straight into the host's memory, mirrored as they are read for a fish facing
    // left, with no mirrored copy of the frame and none of a painter's work per call.
    bool PaintPixels(const TPixelTarget& target) override;
    // The shown frame's drawn pixels (mirrored with the frame): fish pictures have transparent
    // borders, and what lies there needs no repaint when the fish moves, nor takes its clicks.
    QRectF PaintedRect() const override;
    // The shown frame's drawn pixels as bands of rows (see StripCache::FrameShape).
    int PaintedBands(TPaintedBands& bands) const override;
    void AdjustSize() override;

    TNotifyEvent OnFrameChanged;   // a frame step is about to happen
    TNotifyEvent OnBitmapChanged;  // the strip changed
    TNotifyEvent OnFinish;         // play has ended
    QString RootPath;              // folder against which relative names are resolved

protected:
    virtual bool GetCanAnimate() const;
    void FrameTick();
    void RealignIfAutosize();
    void StripChanged();
    // Has the frame's drawn pixels repainted as they were last shown and as they are now: a
    // change of frame, strip or mirroring moves them within the control.
    void RepaintFrame();
    // FFrameCount := FRequestedFrameCount within the strip; FFrameIndex within the frames.
    void FitFrameCountToStrip();

    TBitmap FBitmap;  // the frame strip

private:
    // The shown frame mirrored, for a fish facing left: copied once per frame step, it is drawn
    // as plainly as an unmirrored frame (a mirroring transform sends every pixel of every
    // repaint through the toolkit's scaling path, about three times the cost of a copy).
    const QImage& MirroredFrame(const QImage& strip, const QRect& source);

    bool FMirrored = false;
    QImage FMirroredFrame;
    qint64 FMirroredStripKey = 0;  // the strip and the frame FMirroredFrame holds
    QRect FMirroredSource;
    // The shown frame's shape, nullptr when nothing is drawn; `frame` in the frame's pixels
    // as a rectangle of the control.
    const StripCache::FrameShape* ShownFrameShape() const;
    QRectF FrameToLocal(const QRect& frame) const;

    std::shared_ptr<const std::vector<StripCache::FrameShape>> FFrameShapes;  // per frame
    QString FSrc;
    TvxDirection FDirection = xdHorz;
    TXTimer FTimer;
    int FInterval = 50;
    int FLoopCount = 0;
    int FLoopIndex = 0;
    int FFrameCount = 1;
    int FRequestedFrameCount = 1;
    int FFrameIndex = 0;
    bool FHideOnFinish = false;
    bool FInverseOnFinish = false;
    TvxAniImageStyle Fstyle = xpsSerial;
    bool FInverse = false;
    bool FBitmapStored = false;
};

class TXMoveAnimateImage : public TXAnimateImage {
    Q_OBJECT
public:
    explicit TXMoveAnimateImage(IWidgetIntf* AOwner = nullptr);

    QString SrcRight() const { return FSrcRight; }
    void SetSrcRight(const QString& value) { FSrcRight = value.trimmed(); }
    QString SrcLeft() const { return FSrcLeft; }
    void SetSrcLeft(const QString& value) { FSrcLeft = value.trimmed(); }
    bool IsFlipRightToLeft() const { return FIsFlipRightToLeft; }
    void SetIsFlipRightToLeft(bool value) { FIsFlipRightToLeft = value; }

    // Mirrors every frame of `bmp` in place, keeping the frames' order.
    void FlipBitmap(TBitmap& bmp);
    // Turns the fish to face left (drawing its frames mirrored, or switching to SrcLeft). A
    // turned fish shares its kind's strip and keeps only the frame it shows mirrored: no
    // second copy of every strip (half the memory of a tank of mixed fish).
    void BeginMoveToLeft();
    // Turns the fish to face right: the strip as stored (SrcRight when set without mirroring).
    void BeginMoveToRight();

private:
    QString FSrcRight;
    QString FSrcLeft;
    bool FIsFlipRightToLeft = true;
};

// Mirrors each of `frameCount` frames of a horizontal strip in place, keeping their order.
// Frames are at least one pixel wide: a larger count mirrors one-pixel frames.
QImage FlipFrames(const QImage& strip, int frameCount);
