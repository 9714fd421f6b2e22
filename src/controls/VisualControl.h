// The program's lightweight visual control. The whole aquarium is one host widget
// (TControlHost) that paints a tree of these: a control has a position and size in its
// parent's coordinates, a scale applied about its own top-left corner (children are drawn
// and hit-tested in the scaled space), visibility, opacity and mouse handling.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <functional>
#include <vector>

#include "controls/PaintedShape.h"

class QPainter;
class TControlHost;
class TVisualControl;

using TNotifyEvent = std::function<void(TVisualControl* Sender)>;
using TMouseEvent =
    std::function<void(TVisualControl* Sender, Qt::MouseButton Button, float X, float Y)>;

enum class TAlignLayout { None, Client };

class TVisualControl : public QObject {
    Q_OBJECT
public:
    TVisualControl();
    // Frees the children, then leaves the parent (or the host) and repaints the place.
    ~TVisualControl() override;

    // ---- tree ------------------------------------------------------------------------------
    TVisualControl* Parent() const { return FParent; }
    // Moves the control into `parent` as its front child; nullptr detaches it.
    void SetParent(TVisualControl* parent);
    // The host the control (or its top ancestor) lives in; nullptr when detached.
    TControlHost* Host() const;
    // Children, back to front (the last one is drawn on top).
    const std::vector<TVisualControl*>& Children() const { return FChildren; }
    void BringToFront();
    void SendToBack();

    // ---- geometry (parent coordinates; Width/Height unscaled) ------------------------------
    QPointF Position() const { return FPosition; }
    void SetPosition(const QPointF& value);
    void SetPosition(float x, float y) { SetPosition(QPointF(x, y)); }
    float X() const { return static_cast<float>(FPosition.x()); }
    float Y() const { return static_cast<float>(FPosition.y()); }
    void SetX(float value) { SetPosition(QPointF(value, FPosition.y())); }
    void SetY(float value) { SetPosition(QPointF(FPosition.x(), value)); }
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    void SetWidth(float value) { SetSize(value, FHeight); }
    void SetHeight(float value) { SetSize(FWidth, value); }
    void SetSize(float w, float h);
    // Position and size in one change (one repaint, one resize notification).
    void SetBounds(float x, float y, float w, float h);
    // Scale about the control's top-left corner, which stays in place.
    QPointF Scale() const { return FScale; }
    void SetScale(const QPointF& value);
    void SetScale(float sx, float sy) { SetScale(QPointF(sx, sy)); }
    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout value);

    // (0, 0, Width, Height)
    QRectF LocalRect() const { return QRectF(0, 0, FWidth, FHeight); }
    // Local to parent: translate by Position after scaling by Scale.
    QTransform LocalTransform() const;
    // Local to host coordinates.
    QTransform AbsoluteTransform() const;
    QPointF LocalToAbsolute(const QPointF& p) const { return AbsoluteTransform().map(p); }
    QPointF AbsoluteToLocal(const QPointF& p) const;
    // The control's rectangle in host coordinates.
    QRectF AbsoluteRect() const { return AbsoluteTransform().mapRect(LocalRect()); }

    // ---- state -----------------------------------------------------------------------------
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Visible, and every ancestor visible too.
    bool IsVisibleInTree() const;
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value);
    float AbsoluteOpacity() const;
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool IsDestroying() const { return FDestroying; }

    qintptr Tag = 0;
    void* TagObject = nullptr;

    // ---- painting --------------------------------------------------------------------------
    // Draws the control in local coordinates; the painter already carries the absolute
    // transform. Controls apply AbsoluteOpacity() themselves.
    virtual void Paint(QPainter& painter);
    // Memory the host paints into directly: 32-bit premultiplied ARGB rows, the control drawn
    // unscaled with its local (0, 0) at `origin` (device pixels), and nothing written outside
    // `clip`.
    struct TPixelTarget {
        quint32* bits = nullptr;
        qsizetype stride = 0;  // pixels from one row to the next
        QRect clip;
        QPointF origin;
    };
    // Draws the control into `target` as Paint would through a painter translated to
    // `origin`, pixel for pixel; false when the control needs the painter (the host then
    // calls Paint), as by default.
    virtual bool PaintPixels(const TPixelTarget& target);
    // Asks the host to repaint what the control paints.
    void Repaint();
    // The part of LocalRect() the control paints on; the host repaints and gives clicks only
    // there. A picture with transparent borders (a fish's frame) paints less than its rectangle.
    virtual QRectF PaintedRect() const { return LocalRect(); }
    // The same as up to kMaxPaintedBands bands of rows, each as wide as what its rows paint
    // (PaintedRect() by default): what a moving fish repaints. Returns the count written.
    static constexpr int kMaxPaintedBands = 4;
    using TPaintedBands = std::array<QRectF, kMaxPaintedBands>;
    virtual int PaintedBands(TPaintedBands& bands) const;

    // ---- layout ----------------------------------------------------------------------------
    // Lays out the children (Client-aligned ones fill the control) unless a layout or an
    // adjustment is already under way (the align-disabled guard).
    void Realign();
    bool IsAlignDisabled() const { return FDisableAlign; }

    // ---- mouse (local coordinates, unscaled) -----------------------------------------------
    virtual void MouseDown(Qt::MouseButton Button, float X, float Y);
    virtual void MouseMove(float X, float Y);
    virtual void MouseUp(Qt::MouseButton Button, float X, float Y);
    virtual void Click();
    virtual void DblClick();
    // Whether the local point hits the control (its rectangle by default).
    virtual bool PointInObject(const QPointF& local) const;

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    std::function<void(TVisualControl* Sender, float X, float Y)> OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;

protected:
    // The realign step: places Client-aligned children. Overrides call the base first.
    virtual void DoRealign();
    // Called after the size changed.
    virtual void Resize();

    // Set while the control lays out or adjusts itself; see Realign().
    bool FDisableAlign = false;

private:
    friend class TControlHost;

    // Applies a change of position, size, scale or visibility, repainting the old and the
    // new place of the control and its children.
    template <typename Change>
    void ChangeGeometry(Change&& change);
    // Host rectangle covered by the control and its visible children; empty when hidden.
    QRectF PaintedBounds() const;
    void AccumulateBounds(const QTransform& parentTransform, QRectF& bounds) const;
    // The painted bands of the control and its visible children, in host coordinates.
    TPaintedShape PaintedShape() const;
    void AccumulateShape(const QTransform& parentTransform, TPaintedShape& shape) const;
    void DetachFromParent();
    void NotifyHostShapeChanged() const;
    void FitToParent();
    QSizeF ParentClientSize() const;

    TVisualControl* FParent = nullptr;
    TControlHost* FHost = nullptr;  // set on top-level controls only
    // A top-level control's painted shape as last repainted (what the window shows of it),
    // and whether a change waits to be repainted (see TControlHost::QueueShapeChange).
    TPaintedShape FShownShape;
    bool FShapeQueued = false;
    std::vector<TVisualControl*> FChildren;
    QPointF FPosition;
    float FWidth = 0;
    float FHeight = 0;
    QPointF FScale{1, 1};
    TAlignLayout FAlign = TAlignLayout::None;
    float FOpacity = 1;
    bool FVisible = true;
    bool FHitTest = true;
    bool FEnabled = true;
    bool FDestroying = false;
};
