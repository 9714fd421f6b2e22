// The one widget that carries the program's lightweight controls: it owns the top-level
// controls, paints those that meet the repainted area (back to front), and dispatches the
// mouse to the front-most control under the cursor, holding it while a button is held.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "controls/VisualControl.h"
#include "controls/XTimer.h"

class TControlHost : public QWidget, private TFrameListener {
    Q_OBJECT
public:
    explicit TControlHost(QWidget* parent = nullptr);
    // Frees the remaining top-level controls.
    ~TControlHost() override;

    // Takes ownership of `control` as the front-most top-level control.
    void AddControl(TVisualControl* control);
    // Gives the control up without freeing it.
    void RemoveControl(TVisualControl* control);
    // Top-level controls, back to front.
    const std::vector<TVisualControl*>& Controls() const { return FControls; }
    void BringToFront(TVisualControl* control);
    void SendToBack(TVisualControl* control);

    // The front-most visible, enabled, hit-testable control at a host point.
    TVisualControl* ControlAt(const QPointF& pos) const;
    // The control holding the mouse while a button is held.
    TVisualControl* Captured() const { return FCaptured.data(); }

    // Paints the controls meeting `rect` (host coordinates) into any painter, for snapshots.
    void PaintInto(QPainter& painter, const QRect& rect);
    // What a repaint does: the controls meeting each rectangle of `region` (host coordinates,
    // the painter's device), each rectangle under a rectangular clip of its own.
    void PaintRegion(QPainter& painter, const QRegion& region);

    // Where the mouse event being handled happened (or the last one), in screen coordinates:
    // a menu opened from a click opens there. Not the cursor's position as the window system
    // reports it, which may not follow the pointer over surfaces the toolkit does not own.
    static QPoint PointerPos() { return FPointerPos; }

    // The rectangles of the visible top-level controls that take the mouse (themselves or
    // through a child), back to front: where clicks must reach the program.
    std::vector<QRect> InputRects() const;
    // Their union.
    QRegion InputRegion() const;
    // Called (once the frame's changes are in, once per burst) when InputRects() changed.
    std::function<void(const std::vector<QRect>&)> OnInputRectsChanged;

    // Repaints a host rectangle; the controls call it with their old and new places. The
    // rectangles of one clock step are collected and handed to Qt together, so that a step
    // does not allocate for each of them.
    virtual void InvalidateRect(const QRectF& rect);
    // Repaints what a control painted and paints now (see CoverShapeChange).
    void InvalidateShapeChange(const TPaintedShape& before, const TPaintedShape& after);
    // A control moved, turned, showed another frame or was hidden: once the frame's steps
    // are done its top-level control is repainted from the shape last shown to the shape it
    // has then, in one change however many steps it took (the shapes between were never
    // shown).
    void QueueShapeChange(TVisualControl* control);
    // The controls call it when their shapes or visibility changed.
    void ShapeChanged();

    // Where a top-level host's pixels go when they bypass the toolkit's backing store: a
    // picture whose memory the output shares, used in two halves of rows by turns. The host
    // claims a half, paints each changed rectangle into a free place of it and puts it to its
    // place in the window, and releases the half; a half is painted again only after its
    // next Claim returned. Set before the first show; every repaint then goes this way.
    struct TDirectOutput {
        QImage Picture;  // premultiplied ARGB over the shared memory
        std::function<void(int half)> Claim;
        std::function<void(const QRect& source, const QPoint& target)> Put;
        std::function<void(int half)> Release;
    };
    void SetDirectOutput(TDirectOutput output);
    // Or every repaint goes to `sink` with the changed rectangles (host coordinates, the
    // overlapping ones merged), for an output that paints them with PaintInto itself. The
    // vector is reused: it lasts only for the call.
    void SetRepaintSink(std::function<void(const std::vector<QRect>&)> sink);
    bool HasDirectOutput() const { return static_cast<bool>(FDirect.Put); }
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TVisualControl;
    void ControlDestroyed(TVisualControl* control);
    // A top-level control leaves: what it showed is repainted, its queued change dropped.
    void ForgetShownShape(TVisualControl* control);
    void CoverQueuedShapes();
    // What a repaint paints, back to front: each visible control that paints something, with
    // its transform to host coordinates and the host rectangle it paints. Gathered once per
    // repaint, so that each rectangle only compares rectangles.
    struct TPaintEntry {
        TVisualControl* control;
        QTransform transform;
        QRect bounds;
    };
    void CollectPaintList();
    void CollectPaintEntries(TVisualControl* control, const QTransform& parentTransform);
    // Paints the entries meeting `dirty` (host coordinates); `base` maps host coordinates to
    // the painter's device.
    void PaintList(QPainter& painter, const QTransform& base, const QRect& dirty);
    // The same into the direct output's memory: a control drawn unscaled writes its pixels
    // itself (PaintPixels), the others are painted under the clip `target.clip`.
    // `painter` is begun on the output's picture when the first such control comes.
    void PaintListDirect(std::optional<QPainter>& painter,
                         const TVisualControl::TPixelTarget& target, const QTransform& base,
                         const QRect& dirty);
    TVisualControl* HitTestTree(TVisualControl* control, const QTransform& parentTransform,
                                const QPointF& pos) const;
    void Press(QMouseEvent* event, bool doubleClick);
    // Repaint areas and shape changes are handed on together: those made by the clock's
    // timers once their frame has run, others at the next event-loop pass.
    void ScheduleFlush();
    void FrameDone() override;
    void Flush();
    void FlushDirtyRects();
    void MergeDirtyRects();
    // Paints rectangles (host coordinates) into the direct output and puts them.
    template <typename Rects>
    void PaintDirect(const Rects& rects);
    // A place for a band in the claimed half; false when the half is full.
    bool PlaceBand(const QSize& size, QPoint& at);
    void BeginPass();
    void EndPass();
    void UpdateInputRegion();

    static inline QPoint FPointerPos;
    std::vector<TVisualControl*> FControls;
    QPointer<TVisualControl> FCaptured;
    bool FDoubleClickPress = false;
    bool FDestroying = false;
    void CollectInputRects(std::vector<QRect>& out) const;
    std::vector<QRect> FInputRects, FNewInputRects;  // reused: no allocation a frame
    std::vector<QRect> FDirtyRects;
    std::vector<TPaintEntry> FPaintList;       // reused: no allocation a frame
    std::vector<TVisualControl*> FShapeQueue;  // top-level controls whose shape changed
    bool FFlushPending = false;
    bool FShapeDirty = false;
    TDirectOutput FDirect;
    std::function<void(const std::vector<QRect>&)> FRepaintSink;
    int FHalf = 0;  // the half being painted, shelf by shelf
    QPoint FShelf;
    int FShelfHeight = 0;
};
