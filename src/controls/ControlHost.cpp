#include "controls/ControlHost.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {
// Whether two rectangles that are not empty share a pixel (QRect::intersects, inlined: a
// frame asks it of every rectangle and control).
inline bool Meet(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}
}  // namespace

TControlHost::TControlHost(QWidget* parent) : QWidget(parent) {
    FDirtyRects.reserve(256);
    FInputRects.reserve(256);
    FNewInputRects.reserve(256);
    FPaintList.reserve(256);
    FShapeQueue.reserve(256);
}

TControlHost::~TControlHost() {
    // Cancelled first, so that the clock does not call FrameDone on a host being destroyed.
    // FDestroying then turns the repaints and shape changes of dying controls into nothing. The
    // loop relies on each control's destructor taking it out of FControls.
    if (AniThread) AniThread->CancelFrameDone(this);
    FDestroying = true;
    while (!FControls.empty()) delete FControls.back();
}

// ---- top-level controls -----------------------------------------------------------------

void TControlHost::AddControl(TVisualControl* control) {
    if (!control || (control->FHost == this && !control->FParent)) return;
    control->SetParent(nullptr);
    if (control->FHost) control->FHost->RemoveControl(control);
    FControls.push_back(control);
    control->FHost = this;
    control->FShownShape = TPaintedShape();  // nothing of it shown yet
    if (control->FAlign == TAlignLayout::Client) control->FitToParent();
    QueueShapeChange(control);
    ShapeChanged();
}

void TControlHost::RemoveControl(TVisualControl* control) {
    if (!control || control->FHost != this) return;
    InvalidateRect(control->PaintedBounds());  // (and what it showed: DetachFromParent)
    control->DetachFromParent();
    for (TVisualControl* c = FCaptured; c; c = c->Parent())
        if (c == control) FCaptured = nullptr;
}

void TControlHost::BringToFront(TVisualControl* control) {
    auto it = std::find(FControls.begin(), FControls.end(), control);
    // Already at the front: nothing to repaint.
    if (it == FControls.end() || it + 1 == FControls.end()) return;
    FControls.erase(it);
    FControls.push_back(control);
    InvalidateRect(control->PaintedBounds());
}

void TControlHost::SendToBack(TVisualControl* control) {
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end() || it == FControls.begin()) return;
    FControls.erase(it);
    FControls.insert(FControls.begin(), control);
    InvalidateRect(control->PaintedBounds());
}

void TControlHost::ControlDestroyed(TVisualControl* control) {
    if (FCaptured == control) FCaptured = nullptr;
}

void TControlHost::ForgetShownShape(TVisualControl* control) {
    InvalidateRect(control->FShownShape.bounds);
    control->FShownShape = TPaintedShape();
    if (!control->FShapeQueued) return;
    control->FShapeQueued = false;
    FShapeQueue.erase(std::remove(FShapeQueue.begin(), FShapeQueue.end(), control),
                      FShapeQueue.end());
}

void TControlHost::QueueShapeChange(TVisualControl* control) {
    if (FDestroying) return;
    TVisualControl* top = control;
    while (top->FParent) top = top->FParent;
    if (top->FHost != this || top->FShapeQueued || top->FDestroying) return;
    top->FShapeQueued = true;
    FShapeQueue.push_back(top);
    ScheduleFlush();
}

void TControlHost::CoverQueuedShapes() {
    for (TVisualControl* top : FShapeQueue) {
        top->FShapeQueued = false;
        const TPaintedShape now = top->PaintedShape();
        InvalidateShapeChange(top->FShownShape, now);
        top->FShownShape = now;
    }
    FShapeQueue.clear();
}

void TControlHost::InvalidateRect(const QRectF& rect) {
    if (FDestroying || rect.isEmpty() || !isVisible()) return;  // shown widgets paint whole
    // Rounded outwards, so that partly covered pixels are repainted: x from 10.4 to 30.4 becomes
    // columns 10 to 30, 21 pixels for a width of 20.
    FDirtyRects.push_back(rect.toAlignedRect());
    ScheduleFlush();
}

void TControlHost::InvalidateShapeChange(const TPaintedShape& before, const TPaintedShape& after) {
    std::array<QRect, kMaxShapeChangeRects> rects;
    const int count = CoverShapeChange(before, after, rects);
    for (int i = 0; i < count; ++i) InvalidateRect(rects[std::size_t(i)]);
}

void TControlHost::ScheduleFlush() {
    // One flush serves all changes until it runs. Outside a clock frame it is queued on this
    // object, and Qt drops the queued call if the host is destroyed first.
    if (FFlushPending) return;
    FFlushPending = true;
    // Every fish's changes of one frame go out in one repaint and one shape update.
    if (AniThread && AniThread->InFrame())
        AniThread->RequestFrameDone(this);
    else
        QMetaObject::invokeMethod(this, &TControlHost::Flush, Qt::QueuedConnection);
}

void TControlHost::FrameDone() {
    Flush();
}

void TControlHost::Flush() {
    CoverQueuedShapes();  // (its repaint areas join this flush)
    FFlushPending = false;
    FlushDirtyRects();
    if (FShapeDirty) {
        FShapeDirty = false;
        UpdateInputRegion();
    }
}

void TControlHost::MergeDirtyRects() {
    // Every pixel painted costs here, in the display server and in the compositor: overlapping
    // rectangles are painted once each pixel and no wider than they are. A moving fish's old
    // and new place become one rectangle (it adds a corner or two); of two fish crossing, the
    // later rectangle is cut to what the earlier leaves uncovered. (The vector keeps its
    // capacity from frame to frame: no allocation here.)
    // Sorted by their tops, each rectangle is compared only with those that begin above its
    // bottom, and with the pieces cut off since (kept after the sorted ones); a rectangle
    // taken away is left empty until the end, so that the order holds.
    std::vector<QRect>& rects = FDirtyRects;
    std::sort(rects.begin(), rects.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    const std::size_t sorted = rects.size();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].isNull()) continue;
        for (std::size_t j = i + 1; j < rects.size();) {
            if (j < sorted && rects[j].top() > rects[i].bottom()) {
                j = std::max(j, sorted);  // none of the sorted ones further down meets it
                continue;
            }
            const QRect a = rects[i], b = rects[j];
            if (b.isNull() || !Meet(a, b)) {
                ++j;
                continue;
            }
            const QRect bound = a | b;
            const qint64 joined = RectArea(a) + RectArea(b) - RectArea(a & b);
            rects[j] = QRect();
            if (RectArea(bound) - joined <= joined / 8) {
                rects[i] = bound;
                j = i + 1;  // the larger rectangle may meet those already passed
                continue;
            }
            // b without a: the bands above and below a, and the pieces beside it.
            if (b.top() < a.top())
                rects.push_back(QRect(QPoint(b.left(), b.top()), QPoint(b.right(), a.top() - 1)));
            if (b.bottom() > a.bottom())
                rects.push_back(
                    QRect(QPoint(b.left(), a.bottom() + 1), QPoint(b.right(), b.bottom())));
            const int top = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
            if (b.left() < a.left())
                rects.push_back(QRect(QPoint(b.left(), top), QPoint(a.left() - 1, bottom)));
            if (b.right() > a.right())
                rects.push_back(QRect(QPoint(a.right() + 1, top), QPoint(b.right(), bottom)));
            ++j;
        }
    }
    std::erase_if(rects, [](const QRect& r) { return r.isNull(); });
}

void TControlHost::FlushDirtyRects() {
    if (FDirtyRects.empty()) return;
    MergeDirtyRects();
    if (FRepaintSink) {
        FRepaintSink(FDirtyRects);
        FDirtyRects.clear();
        return;
    }
    if (HasDirectOutput()) {
        // Tallest first: each shelf of the half then holds rectangles of about its height.
        std::sort(FDirtyRects.begin(), FDirtyRects.end(),
                  [](const QRect& a, const QRect& b) { return a.height() > b.height(); });
        PaintDirect(FDirtyRects);
        FDirtyRects.clear();
        return;
    }
    // update() only posts a paint event; the painting itself happens in paintEvent. clear() keeps
    // the vector's capacity.
    QRegion region;
    for (const QRect& r : FDirtyRects) region += r;
    FDirtyRects.clear();
    update(region);
}

// ---- direct output ----------------------------------------------------------------------

void TControlHost::SetDirectOutput(TDirectOutput output) {
    // Stored before HasDirectOutput() is asked, since that looks at FDirect.Put.
    FDirect = std::move(output);
    const bool direct = HasDirectOutput();
    // No backing store: the toolkit sends every repaint (exposures too) to paintEvent.
    setAttribute(Qt::WA_PaintOnScreen, direct);
    setAttribute(Qt::WA_NoSystemBackground, direct);
}

void TControlHost::SetRepaintSink(std::function<void(const std::vector<QRect>&)> sink) {
    FRepaintSink = std::move(sink);
    // As with a direct output: no backing store (a full-screen one would be memory for nothing).
    const bool sunk = static_cast<bool>(FRepaintSink);
    setAttribute(Qt::WA_PaintOnScreen, sunk);
    setAttribute(Qt::WA_NoSystemBackground, sunk);
}

// Qt expects a null engine from a widget that paints on screen by itself. paintEvent returns
// before opening a QPainter on the widget in both of these modes.
QPaintEngine* TControlHost::paintEngine() const {
    return HasDirectOutput() || FRepaintSink ? nullptr : QWidget::paintEngine();
}

// The half must be claimed before anything is painted into it. The shelf then starts at its first
// row: with a picture 1024 rows high, row 0 for half 0 and row 512 for half 1.
void TControlHost::BeginPass() {
    FDirect.Claim(FHalf);
    FShelf = QPoint(0, FHalf * (FDirect.Picture.height() / 2));
    FShelfHeight = 0;
}

void TControlHost::EndPass() {
    // Released under its own number, and only then does the next pass turn to the other half.
    FDirect.Release(FHalf);
    FHalf ^= 1;
}

// Bands are placed from left to right on a shelf as high as its tallest band; when the width runs
// out, a new shelf starts below it. The shelf may already have moved down when false is returned,
// which does no harm because the caller begins a new pass.
bool TControlHost::PlaceBand(const QSize& size, QPoint& at) {
    const int halfRows = FDirect.Picture.height() / 2;
    if (FShelf.x() + size.width() > FDirect.Picture.width()) {
        FShelf = QPoint(0, FShelf.y() + FShelfHeight);
        FShelfHeight = 0;
    }
    // The end of the claimed half, not of the picture: the other half may still be in use by the
    // output.
    if (FShelf.y() + size.height() > (FHalf + 1) * halfRows) return false;
    at = FShelf;
    FShelf.rx() += size.width();
    FShelfHeight = std::max(FShelfHeight, size.height());
    return true;
}

template <typename Rects>
void TControlHost::PaintDirect(const Rects& rects) {
    const QRect window = rect();
    const int bandWidth = FDirect.Picture.width(), bandRows = FDirect.Picture.height() / 2;
    if (bandWidth <= 0 || bandRows <= 0) return;
    CollectPaintList();
    // The memory is the output's own (never shared), so this does not copy it.
    TVisualControl::TPixelTarget target;
    target.bits = reinterpret_cast<quint32*>(FDirect.Picture.bits());
    target.stride = FDirect.Picture.bytesPerLine() / 4;
    std::optional<QPainter> painter;  // begun only for a control that needs one
    BeginPass();
    for (const QRect& dirty : rects) {
        const QRect r = dirty & window;
        if (r.isEmpty()) continue;
        // Rectangles larger than a half go in bands.
        for (int top = r.top(); top <= r.bottom(); top += bandRows) {
            for (int left = r.left(); left <= r.right(); left += bandWidth) {
                const QRect band(left, top, std::min(bandWidth, r.right() + 1 - left),
                                 std::min(bandRows, r.bottom() + 1 - top));
                QPoint at;
                if (!PlaceBand(band.size(), at)) {
                    EndPass();
                    BeginPass();
                    PlaceBand(band.size(), at);
                }
                const QRect place(at, band.size());
                for (int y = place.top(); y <= place.bottom(); ++y)
                    std::fill_n(target.bits + qsizetype(y) * target.stride + place.left(),
                                place.width(), 0u);
                target.clip = place;
                PaintListDirect(
                    painter, target,
                    QTransform::fromTranslate(at.x() - band.left(), at.y() - band.top()), band);
                FDirect.Put(place, band.topLeft());
            }
        }
    }
    painter.reset();
    EndPass();
}

// ---- painting ---------------------------------------------------------------------------

void TControlHost::CollectPaintList() {
    FPaintList.clear();
    for (std::size_t i = 0; i < FControls.size(); ++i)
        CollectPaintEntries(FControls[i], QTransform());
}

void TControlHost::CollectPaintEntries(TVisualControl* control, const QTransform& parentTransform) {
    if (!control->FVisible) return;
    const QTransform transform = control->LocalTransform() * parentTransform;
    const QRect bounds = transform.mapRect(control->PaintedRect()).toAlignedRect();
    if (!bounds.isEmpty()) FPaintList.push_back({control, transform, bounds});
    // Children may stand outside their parent, so they are visited whatever the parent's place.
    for (std::size_t i = 0; i < control->FChildren.size(); ++i)
        CollectPaintEntries(control->FChildren[i], transform);
}

void TControlHost::PaintList(QPainter& painter, const QTransform& base, const QRect& dirty) {
    for (const TPaintEntry& entry : FPaintList) {
        if (!Meet(dirty, entry.bounds)) continue;
        painter.setTransform(entry.transform * base);
        painter.setOpacity(1);
        entry.control->Paint(painter);
    }
}

void TControlHost::PaintListDirect(std::optional<QPainter>& painter,
                                   const TVisualControl::TPixelTarget& pixels,
                                   const QTransform& base, const QRect& dirty) {
    TVisualControl::TPixelTarget target = pixels;
    bool painterReady = false;
    for (const TPaintEntry& entry : FPaintList) {
        if (!Meet(dirty, entry.bounds)) continue;
        QTransform transform = entry.transform * base;
        if (transform.type() <= QTransform::TxTranslate) {
            // A place between two pixels is rounded where the window would round it: the
            // painter rounds halves away from zero, so rounded in the band's own coordinates
            // (negative left of the band) a fish across two bands would tear by a pixel.
            transform = QTransform::fromTranslate(qRound(entry.transform.dx()) + base.dx(),
                                                  qRound(entry.transform.dy()) + base.dy());
            target.origin = QPointF(transform.dx(), transform.dy());
            if (entry.control->PaintPixels(target)) continue;
        }
        if (!painterReady) {  // the painter's state is set only for a band that needs it
            painterReady = true;
            if (!painter) painter.emplace(&FDirect.Picture);
            painter->resetTransform();
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->setClipRect(target.clip);
        }
        painter->setTransform(transform);
        painter->setOpacity(1);
        entry.control->Paint(*painter);
    }
}

void TControlHost::PaintInto(QPainter& painter, const QRect& rect) {
    painter.save();
    const QTransform base = painter.transform();
    painter.setClipRect(rect, Qt::IntersectClip);
    CollectPaintList();
    PaintList(painter, base, rect);
    painter.restore();
}

void TControlHost::PaintRegion(QPainter& painter, const QRegion& region) {
    // One rectangle at a time, each under a clip of its own: under a clip of several
    // rectangles the raster engine blends span by span instead of copying, and hands every
    // taller image to its thread pool while this thread waits. Two fish far apart make two
    // rectangles; whatever lies between them is not painted.
    CollectPaintList();
    for (const QRect& rect : region) {
        // the clip is given in the painter's current coordinates: the window's, not those of
        // the control painted last
        painter.resetTransform();
        painter.setClipRect(rect);
        PaintList(painter, QTransform(), rect);
    }
}

void TControlHost::paintEvent(QPaintEvent* event) {
    if (FRepaintSink) {
        // Exposed areas join the rectangles still waiting and all go to the sink at once; a flush
        // already scheduled then finds nothing left to repaint.
        for (const QRect& r : event->region()) FDirtyRects.push_back(r);
        FlushDirtyRects();
        return;
    }
    if (HasDirectOutput()) {
        PaintDirect(event->region());
        return;
    }
    QPainter painter(this);
    PaintRegion(painter, event->region());
}

void TControlHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (TVisualControl* control : FControls)
        if (control->FAlign == TAlignLayout::Client) control->FitToParent();
}

// ---- input shape ------------------------------------------------------------------------

namespace {
// A hidden or disabled control rules out its whole subtree, as in HitTestTree. One that takes no
// hits itself still counts through a child that does.
bool TakesMouse(const TVisualControl* control) {
    if (!control->Visible() || !control->Enabled()) return false;
    if (control->HitTest()) return true;
    for (const TVisualControl* child : control->Children())
        if (TakesMouse(child)) return true;
    return false;
}
}  // namespace

void TControlHost::CollectInputRects(std::vector<QRect>& out) const {
    out.clear();
    // The rectangle is the top-level control's painted bounds, even when only a child takes the
    // mouse.
    for (const TVisualControl* control : FControls)
        if (TakesMouse(control)) out.push_back(control->PaintedBounds().toAlignedRect());
}

std::vector<QRect> TControlHost::InputRects() const {
    std::vector<QRect> rects;
    CollectInputRects(rects);
    return rects;
}

QRegion TControlHost::InputRegion() const {
    QRegion region;
    for (const QRect& r : InputRects()) region += r;
    return region;
}

void TControlHost::ShapeChanged() {
    // Without a listener nothing is recorded, so one set later hears nothing until the next shape
    // change.
    if (FDestroying || !OnInputRectsChanged) return;
    FShapeDirty = true;
    ScheduleFlush();
}

void TControlHost::UpdateInputRegion() {
    CollectInputRects(FNewInputRects);
    // FInputRects holds what was last reported, and an equal list, order included, is not reported
    // again. The swap keeps the memory of both vectors for the next comparison.
    if (FNewInputRects == FInputRects) return;
    FInputRects.swap(FNewInputRects);
    if (OnInputRectsChanged) OnInputRectsChanged(FInputRects);
}

// ---- mouse ------------------------------------------------------------------------------

TVisualControl* TControlHost::HitTestTree(TVisualControl* control,
                                          const QTransform& parentTransform,
                                          const QPointF& pos) const {
    if (!control->FVisible || !control->FEnabled) return nullptr;
    const QTransform transform = control->LocalTransform() * parentTransform;
    // Children are painted after their parent and the last one on top, so they are asked first and
    // in reverse. They are asked even when the point misses the parent, since they may stand
    // outside it.
    for (auto it = control->FChildren.rbegin(); it != control->FChildren.rend(); ++it)
        if (TVisualControl* hit = HitTestTree(*it, transform, pos)) return hit;
    if (!control->FHitTest) return nullptr;
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    // A transform without an inverse, such as a scale of 0, leaves no area to hit.
    if (invertible && control->PointInObject(inverse.map(pos))) return control;
    return nullptr;
}

TVisualControl* TControlHost::ControlAt(const QPointF& pos) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (TVisualControl* hit = HitTestTree(*it, QTransform(), pos)) return hit;
    return nullptr;
}

void TControlHost::Press(QMouseEvent* event, bool doubleClick) {
    // While a control holds the mouse, a further button goes to it wherever the pointer is.
    // QPointer matters here because MouseDown may delete the control, and it is checked again
    // before DblClick.
    QPointer<TVisualControl> target = FCaptured;
    if (!target) target = ControlAt(event->position());
    // Set before MouseDown runs, so that the handler already sees itself as captured; null when
    // the press hits nothing.
    FCaptured = target;
    FDoubleClickPress = doubleClick;
    if (!target) return;
    const QPointF local = target->AbsoluteToLocal(event->position());
    target->MouseDown(event->button(), static_cast<float>(local.x()),
                      static_cast<float>(local.y()));
    if (doubleClick && target) target->DblClick();
}

void TControlHost::mousePressEvent(QMouseEvent* event) {
    // Stored before any handler runs, so that a menu opened from one finds this event's position.
    FPointerPos = event->globalPosition().toPoint();
    // A capture whose release was lost (a modal loop ran meanwhile) ends with a new press
    // of the only button held.
    if (FCaptured && event->buttons() == event->button()) FCaptured = nullptr;
    Press(event, false);
}

void TControlHost::mouseDoubleClickEvent(QMouseEvent* event) {
    FPointerPos = event->globalPosition().toPoint();
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so a
    // stale capture has to be dropped here too. With left held and right pressed, buttons() holds
    // both and differs from button(), so the capture stays.
    if (FCaptured && event->buttons() == event->button()) FCaptured = nullptr;
    Press(event, true);
}

void TControlHost::mouseMoveEvent(QMouseEvent* event) {
    FPointerPos = event->globalPosition().toPoint();
    TVisualControl* target = FCaptured;
    if (target && event->buttons() == Qt::NoButton) {
        FCaptured = nullptr;  // the release went elsewhere
        target = nullptr;
    }
    // Without a capture, the move goes to the control under the pointer.
    if (!target) target = ControlAt(event->position());
    if (!target) return;
    const QPointF local = target->AbsoluteToLocal(event->position());
    target->MouseMove(static_cast<float>(local.x()), static_cast<float>(local.y()));
}

void TControlHost::mouseReleaseEvent(QMouseEvent* event) {
    FPointerPos = event->globalPosition().toPoint();
    QPointer<TVisualControl> target = FCaptured;
    // On a release, buttons() no longer includes the button let go, so the capture ends with the
    // last one. It ends before MouseUp, so that a handler running a modal loop leaves no capture
    // behind.
    if (event->buttons() == Qt::NoButton) FCaptured = nullptr;
    if (!target) return;
    const QPointF local = target->AbsoluteToLocal(event->position());
    const float x = static_cast<float>(local.x());
    const float y = static_cast<float>(local.y());
    target->MouseUp(event->button(), x, y);
    // A click needs the left button let go over the control, which must have outlived MouseUp and
    // still be visible. `local` dates from before MouseUp, so a control moved by its handler is
    // still judged by where the button went up. The release that ends a double click gives no
    // second Click.
    if (target && event->button() == Qt::LeftButton && !FDoubleClickPress &&
        target->PointInObject(local) && target->IsVisibleInTree())
        target->Click();
    // The early return above may leave the flag set; Press sets it anew each time.
    if (event->buttons() == Qt::NoButton) FDoubleClickPress = false;
}
