/*
 * Keeps a tree of controls, each placed and scaled within its parent, and tells the host which
 * pixels a change affects. A parent owns its children, and a control finds its host by walking up
 * to the top one. Moving, resizing, scaling, hiding or showing a control queues its shape for a
 * later repaint, while a change of opacity invalidates at once. Painted areas are gathered from a
 * control down through its children. A new size calls Resize and then Realign, which fits Client
 * children and so works its way down the tree.
 */
#include "controls/VisualControl.h"

#include <QPainter>

#include <algorithm>

#include "controls/ControlHost.h"

TVisualControl::TVisualControl() = default;

TVisualControl::~TVisualControl() {
    // Set first, so that Realign does nothing from here on.
    FDestroying = true;
    while (!FChildren.empty()) delete FChildren.back();
    // Must come before DetachFromParent, after which neither the host nor the place in the window
    // can be found. The children have already reported their own areas, each while still attached.
    if (TControlHost* host = Host()) {
        host->InvalidateRect(PaintedBounds());
        host->QueueShapeChange(this);  // the parent's shape as shown held this one's
        host->ControlDestroyed(this);
    }
    DetachFromParent();
}

// ---- tree -------------------------------------------------------------------------------

TControlHost* TVisualControl::Host() const {
    const TVisualControl* top = this;
    while (top->FParent) top = top->FParent;
    return top->FHost;
}

// Unlinks from the parent or, for a top control, from the host. The destructor's loop over
// FChildren ends only because each deleted child removes itself here.
void TVisualControl::DetachFromParent() {
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        FParent = nullptr;
    } else if (FHost) {
        TControlHost* host = FHost;
        host->ForgetShownShape(this);
        FHost = nullptr;
        auto& controls = host->FControls;
        controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
        host->ShapeChanged();
    }
}

// Passing nullptr takes a child out of the tree without deleting it, so the caller then owns it;
// on a control placed directly on a host it changes nothing.
void TVisualControl::SetParent(TVisualControl* parent) {
    if (parent == FParent || parent == this) return;
    // Walks up from the new parent. If A holds B and B holds C, giving A the parent C meets A
    // again and is refused; otherwise Host() would never reach a top.
    for (TVisualControl* p = parent; p; p = p->FParent)
        if (p == this) return;  // would make a cycle
    // The old host is told while the control is still attached, as PaintedBounds needs the old
    // parents to find the place being left.
    if (TControlHost* host = Host()) {
        host->InvalidateRect(PaintedBounds());
        host->QueueShapeChange(this);
    }
    NotifyHostShapeChanged();
    DetachFromParent();
    if (parent) {
        parent->FChildren.push_back(this);
        FParent = parent;
        if (FAlign == TAlignLayout::Client) FitToParent();
        Repaint();
        if (TControlHost* host = Host()) host->QueueShapeChange(this);
        NotifyHostShapeChanged();
    }
}

void TVisualControl::BringToFront() {
    if (FParent) {
        auto& siblings = FParent->FChildren;
        // The last sibling is the front one. The list cannot be empty, since it holds this
        // control.
        if (siblings.back() == this) return;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        siblings.push_back(this);
        Repaint();
    } else if (FHost) {
        FHost->BringToFront(this);
    }
}

void TVisualControl::SendToBack() {
    if (FParent) {
        auto& siblings = FParent->FChildren;
        if (siblings.front() == this) return;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        siblings.insert(siblings.begin(), this);
        Repaint();
    } else if (FHost) {
        FHost->SendToBack(this);
    }
}

// ---- geometry ---------------------------------------------------------------------------

QTransform TVisualControl::LocalTransform() const {
    // Scales first, then moves: with scale 2 and position 10, local x = 5 lands at 20 in the
    // parent.
    return QTransform(FScale.x(), 0, 0, FScale.y(), FPosition.x(), FPosition.y());
}

QTransform TVisualControl::AbsoluteTransform() const {
    QTransform t = LocalTransform();
    // QTransform applies the left factor first, so the child's step comes before its parent's. A
    // child at x = 5 in a parent at 10 with scale 2 maps its own x = 3 to 8, then to 26.
    for (const TVisualControl* p = FParent; p; p = p->FParent) t *= p->LocalTransform();
    return t;
}

QPointF TVisualControl::AbsoluteToLocal(const QPointF& p) const {
    bool invertible = false;
    const QTransform inverse = AbsoluteTransform().inverted(&invertible);
    // A scale of 0 has no inverse; the far negative point then fails PointInObject.
    return invertible ? inverse.map(p) : QPointF(-1e30, -1e30);
}

bool TVisualControl::IsVisibleInTree() const {
    for (const TVisualControl* c = this; c; c = c->FParent)
        if (!c->FVisible) return false;
    return true;
}

void TVisualControl::AccumulateBounds(const QTransform& parentTransform, QRectF& bounds) const {
    // A hidden control hides its whole subtree, whereas one without width or height still lets its
    // children count.
    if (!FVisible) return;
    const QTransform t = LocalTransform() * parentTransform;
    if (FWidth > 0 && FHeight > 0) {
        const QRectF painted = PaintedRect();
        // QRectF's union skips only null rectangles, so one with height but no width would stretch
        // the bounds.
        if (!painted.isEmpty()) bounds |= t.mapRect(painted);
    }
    for (const TVisualControl* child : FChildren) child->AccumulateBounds(t, bounds);
}

int TVisualControl::PaintedBands(TPaintedBands& bands) const {
    bands[0] = PaintedRect();
    return bands[0].isEmpty() ? 0 : 1;
}

void TVisualControl::AccumulateShape(const QTransform& parentTransform,
                                     TPaintedShape& shape) const {
    if (!FVisible) return;
    const QTransform t = LocalTransform() * parentTransform;
    if (FWidth > 0 && FHeight > 0) {
        TPaintedBands bands;
        const int count = PaintedBands(bands);
        // Bands are added one by one to keep the gaps between them. Two children of four bands
        // each fill the eight places; a ninth rectangle leaves only the bounds.
        for (int i = 0; i < count; ++i) shape.Add(t.mapRect(bands[std::size_t(i)]));
    }
    for (const TVisualControl* child : FChildren) child->AccumulateShape(t, shape);
}

// Starts from the parent's transform because AccumulateShape multiplies in this control's own. It
// looks only downwards, so hidden ancestors are checked here, and give an empty shape.
TPaintedShape TVisualControl::PaintedShape() const {
    TPaintedShape shape;
    if (!FParent || FParent->IsVisibleInTree())
        AccumulateShape(FParent ? FParent->AbsoluteTransform() : QTransform(), shape);
    return shape;
}

QRectF TVisualControl::PaintedBounds() const {
    QRectF bounds;
    if (!FParent || FParent->IsVisibleInTree())
        AccumulateBounds(FParent ? FParent->AbsoluteTransform() : QTransform(), bounds);
    return bounds;
}

void TVisualControl::NotifyHostShapeChanged() const {
    if (TControlHost* host = Host()) host->ShapeChanged();
}

// The change must be made before the host is told. Without a host only the values change.
template <typename Change>
void TVisualControl::ChangeGeometry(Change&& change) {
    TControlHost* host = Host();
    if (!host) {
        change();
        return;
    }
    change();
    // Repainted once the frame's steps are done, from the place shown to the place then.
    host->QueueShapeChange(this);
    host->ShapeChanged();
}

void TVisualControl::SetPosition(const QPointF& value) {
    // QPointF compares with a tolerance, so a move the size of a rounding error is ignored.
    if (value == FPosition) return;
    ChangeGeometry([&] { FPosition = value; });
}

void TVisualControl::SetSize(float w, float h) {
    SetBounds(static_cast<float>(FPosition.x()), static_cast<float>(FPosition.y()), w, h);
}

void TVisualControl::SetBounds(float x, float y, float w, float h) {
    // A negative size becomes 0, and so does NaN, because it compares false and max then returns
    // its first argument.
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    const bool resized = w != FWidth || h != FHeight;
    if (!resized && QPointF(x, y) == FPosition) return;
    ChangeGeometry([&] {
        FPosition = QPointF(x, y);
        FWidth = w;
        FHeight = h;
    });
    // Runs after the new values are stored, so OnResize sees them. A mere move calls neither.
    if (resized) {
        Resize();
        Realign();
    }
}

void TVisualControl::SetScale(const QPointF& value) {
    if (value == FScale) return;
    ChangeGeometry([&] { FScale = value; });
}

void TVisualControl::SetAlign(TAlignLayout value) {
    if (value == FAlign) return;
    FAlign = value;
    // Leaving Client keeps the bounds last fitted.
    if (FAlign == TAlignLayout::Client) FitToParent();
}

QSizeF TVisualControl::ParentClientSize() const {
    // The parent's size is taken unscaled, since a child's coordinates lie inside the parent's
    // transform.
    if (FParent) return QSizeF(FParent->FWidth, FParent->FHeight);
    if (FHost) return QSizeF(FHost->size());
    return QSizeF(FWidth, FHeight);
}

void TVisualControl::FitToParent() {
    const QSizeF size = ParentClientSize();
    SetBounds(0, 0, static_cast<float>(size.width()), static_cast<float>(size.height()));
}

// ---- state ------------------------------------------------------------------------------

void TVisualControl::SetVisible(bool value) {
    if (value == FVisible) return;
    TControlHost* host = Host();
    if (!host) {
        FVisible = value;
        return;
    }
    FVisible = value;
    // Repaint would do nothing for a control just hidden; the queued change also covers the place
    // it leaves.
    host->QueueShapeChange(this);
    host->ShapeChanged();
}

void TVisualControl::SetOpacity(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == FOpacity) return;
    FOpacity = value;
    // Takes in the children too, because AbsoluteOpacity multiplies down the tree: 0.5 in a parent
    // of 0.5 gives 0.25.
    if (TControlHost* host = Host()) host->InvalidateRect(PaintedBounds());
}

float TVisualControl::AbsoluteOpacity() const {
    float opacity = FOpacity;
    for (const TVisualControl* p = FParent; p; p = p->FParent) opacity *= p->FOpacity;
    return opacity;
}

void TVisualControl::SetHitTest(bool value) {
    if (value == FHitTest) return;
    FHitTest = value;
    NotifyHostShapeChanged();
}

void TVisualControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    NotifyHostShapeChanged();
}

// ---- painting and layout ----------------------------------------------------------------

void TVisualControl::Paint(QPainter&) {}

bool TVisualControl::PaintPixels(const TPixelTarget&) {
    return false;
}

void TVisualControl::Repaint() {
    if (!FVisible) return;
    if (TControlHost* host = Host()) {
        if (!IsVisibleInTree()) return;
        // Covers this control's own rectangle only, without its children.
        host->InvalidateRect(AbsoluteTransform().mapRect(PaintedRect()));
    }
}

void TVisualControl::Realign() {
    if (FDisableAlign || FDestroying) return;
    DoRealign();
}

void TVisualControl::DoRealign() {
    // Fitting a child can run its OnResize, which may resize this control again; the flag stops
    // that nested Realign. The loop walks FChildren itself, so such a handler must not add or
    // remove children here.
    FDisableAlign = true;
    for (TVisualControl* child : FChildren)
        if (child->FAlign == TAlignLayout::Client) child->FitToParent();
    FDisableAlign = false;
}

void TVisualControl::Resize() {
    if (OnResize) OnResize(this);
}

// ---- mouse ------------------------------------------------------------------------------

void TVisualControl::MouseDown(Qt::MouseButton Button, float X, float Y) {
    // The handler gets the coordinates as they came in; with none set, the event ends here.
    if (OnMouseDown) OnMouseDown(this, Button, X, Y);
}

void TVisualControl::MouseMove(float X, float Y) {
    if (OnMouseMove) OnMouseMove(this, X, Y);
}

void TVisualControl::MouseUp(Qt::MouseButton Button, float X, float Y) {
    if (OnMouseUp) OnMouseUp(this, Button, X, Y);
}

void TVisualControl::Click() {
    if (OnClick) OnClick(this);
}

void TVisualControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

bool TVisualControl::PointInObject(const QPointF& local) const {
    // Tests in unscaled local units, with the right and bottom edges left out: at width 10, x = 0
    // is inside and x = 10 is not. A control of zero size is never hit.
    return local.x() >= 0 && local.y() >= 0 && local.x() < FWidth && local.y() < FHeight;
}
