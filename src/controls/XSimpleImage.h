// The program's own controls: TXControl (drags a root control, opens the owner's menu on a
// right press) and TXSimpleImage (one bitmap in one of seven wrap modes or as a nine-slice
// picture). The wallpaper, every fish picture and the fish's layout derive from them.
#pragma once

#include <QPointer>

#include <functional>
#include <vector>

#include "controls/Bitmap.h"
#include "controls/ImageGeometry.h"
#include "controls/VisualControl.h"

// A fish widget as its pictures see it.
class IWidgetIntf {
public:
    virtual void DoPopupMenu() = 0;

protected:
    ~IWidgetIntf() = default;
};

class TXControl : public TVisualControl {
    Q_OBJECT
public:
    // `AOwner` is the owning widget's menu interface; nullptr when the owner has none.
    explicit TXControl(IWidgetIntf* AOwner = nullptr);

    bool IsAllowDrag() const { return FIsAllowDrag; }
    void SetIsAllowDrag(bool value) { FIsAllowDrag = value; }
    // The control that dragging moves and that a press brings to the front (not owned).
    TVisualControl* Root() const { return FRoot; }
    void SetRoot(TVisualControl* value) { FRoot = value; }
    bool IsDown() const { return FIsDown; }
    QPointF PtDown() const { return FPtDown; }
    IWidgetIntf* IWdg() const { return FIWdg; }

    // (X, Y, X + Width, Y + Height) in parent coordinates.
    QRectF ControlRect() const { return QRectF(Position(), QSizeF(Width(), Height())); }
    void SetControlRect(const QRectF& r) {
        SetBounds(static_cast<float>(r.left()), static_cast<float>(r.top()),
                  static_cast<float>(r.width()), static_cast<float>(r.height()));
    }
    QPointF _Scale() const { return Scale(); }
    void Set_Scale(const QPointF& value) { SetScale(value); }

    void MouseDown(Qt::MouseButton Button, float X, float Y) override;
    void MouseMove(float X, float Y) override;
    void MouseUp(Qt::MouseButton Button, float X, float Y) override;

protected:
    bool FIsAllowDrag = false;

private:
    // Maps a local point to the coordinates Root is positioned in.
    QPointF MapToRootParent(const QPointF& local) const;

    QPointer<TVisualControl> FRoot;
    QPointF FPtDown;
    bool FIsDown = false;
    IWidgetIntf* FIWdg = nullptr;
};

class TXSimpleImage;

// The four nine-slice margins of an image; every change repaints the image.
class TBitmapMargins {
public:
    explicit TBitmapMargins(TXSimpleImage* image) : FImage(image) {}

    float Left() const { return static_cast<float>(FValue.left); }
    float Top() const { return static_cast<float>(FValue.top); }
    float Right() const { return static_cast<float>(FValue.right); }
    float Bottom() const { return static_cast<float>(FValue.bottom); }
    void SetLeft(float value) { Set({value, FValue.top, FValue.right, FValue.bottom}); }
    void SetTop(float value) { Set({FValue.left, value, FValue.right, FValue.bottom}); }
    void SetRight(float value) { Set({FValue.left, FValue.top, value, FValue.bottom}); }
    void SetBottom(float value) { Set({FValue.left, FValue.top, FValue.right, value}); }
    void Set(const TMarginsF& value);
    void Assign(const TBitmapMargins& other) { Set(other.FValue); }
    const TMarginsF& Value() const { return FValue; }
    bool IsEmpty() const { return FValue.IsEmpty(); }

private:
    TXSimpleImage* FImage;
    TMarginsF FValue;
};

class TXSimpleImage : public TXControl {
    Q_OBJECT
public:
    explicit TXSimpleImage(IWidgetIntf* AOwner = nullptr);
    ~TXSimpleImage() override;

    bool Autosize() const { return FAutosize; }
    void SetAutosize(bool value);
    // The picture; loading, assigning or resizing it runs BitmapChanged.
    TBitmap& Bitmap() { return FBitmap; }
    const TBitmap& Bitmap() const { return FBitmap; }
    bool HighSpeed() const { return FHighSpeed; }
    void SetHighSpeed(bool value);
    TBitmapMargins& BitmapMargins() { return FBitmapMargins; }
    void SetBitmapMargins(const TMarginsF& value) { FBitmapMargins.Set(value); }
    TImageWrapMode MarginWrapMode() const { return FMarginWrapMode; }
    void SetMarginWrapMode(TImageWrapMode value);
    TImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TImageWrapMode value);

    // Draws `bitmap` into `rect` by the current margins and wrap modes.
    void DrawBitmap(QPainter& canvas, const QRectF& rect, const QImage& bitmap, float opacity);
    // Repaints the control.
    virtual void DoChanged();
    // The picture's change notification: AdjustSize, then DoChanged.
    void BitmapChanged();
    static bool hasBitmap(const TBitmap* bmp) { return bmp && !bmp->IsEmpty(); }
    // Sizes the control to its picture when Autosize is on.
    virtual void AdjustSize();

    // Prescaled: the picture is laid out once into a copy of the control's size (rebuilt when
    // the picture, the size, the margins or a wrap mode changes), so that each repaint is a
    // plain copy instead of a smooth scale. For a full-window wallpaper repainted piece by
    // piece under moving fish.
    bool Prescaled() const { return FPrescaled; }
    void SetPrescaled(bool value);
    // Prescaled, the picture can be given as where to read it instead of as the bitmap: it is
    // read whenever the copy is (re)built and not kept, so that only the copy of the control's
    // size stays in memory. An empty reader takes it away.
    void SetPrescaledSource(std::function<QImage()> reader);
    // The monitors the control spans, in its own coordinates: the picture is laid out on each
    // by the wrap mode, as a desktop lays out its wallpaper. None: once over the whole control.
    void SetMonitors(std::vector<QRectF> monitors);

    void Paint(QPainter& painter) override;
    // Prescaled at full opacity: the copy's rows copied straight into the host's memory (an
    // opaque wallpaper under the fish is a plain copy). Without a picture: nothing.
    bool PaintPixels(const TPixelTarget& target) override;

protected:
    void DoRealign() override;
    void Resize() override;

private:
    TBitmapMargins FBitmapMargins{this};
    TImageWrapMode FWrapMode = TImageWrapMode::FitMax;
    TImageWrapMode FMarginWrapMode = TImageWrapMode::Stretch;
    TBitmap FBitmap;
    bool FHighSpeed = false;
    bool FAutosize = false;
    std::vector<TDrawPiece> FPieces;  // reused between paints
    std::vector<QRectF> FMonitors;
    int FMonitorsVersion = 0;
    bool FPrescaled = false;
    // The prescaled copy and what it was made from.
    struct TPrescaledKey {
        qint64 source = 0;
        QSize size;
        TImageWrapMode wrap{}, marginWrap{};
        TMarginsF margins{};
        bool highSpeed = false;
        int monitors = 0;  // FMonitorsVersion (no copy of the list on every paint)
        qreal ratio = 1;   // the device's pixels per unit
        bool operator==(const TPrescaledKey&) const = default;
    };
    QImage FScaled;
    TPrescaledKey FScaledKey;
    bool FScaledValid = false;
    std::function<QImage()> FSourceReader;
    qint64 FSourceId = 0;
    void PaintPrescaled(QPainter& painter);
    // The prescaled copy for a device of `ratio` pixels a unit, made when it is out of date;
    // null when there is nothing to draw.
    const QImage& ScaledCopy(qreal ratio);
};
