/*
 * Moves a root control by mouse dragging and paints one bitmap, either laid out afresh or from a
 * cached copy. A plain paint runs DrawBitmap, which turns margins, monitors or the wrap mode into
 * source and target pieces. When prescaled, ScaledCopy runs the same DrawBitmap into an image,
 * which Paint and PaintPixels then reuse until its key no longer matches. The setters therefore
 * mostly just ask for a repaint, and the key decides whether the copy is rebuilt.
 */
#include "controls/XSimpleImage.h"

#include <QPainter>

#include <algorithm>

#include "controls/PixelBlend.h"

// ---- TXControl --------------------------------------------------------------------------

TXControl::TXControl(IWidgetIntf* AOwner) : FIWdg(AOwner) {}

QPointF TXControl::MapToRootParent(const QPointF& local) const {
    // Chain of local transforms from this control up to Root, so that a zoomed fish follows
    // the cursor exactly: the grabbed point stays under the mouse whatever the scale.
    QTransform t;
    for (const TVisualControl* c = this; c; c = c->Parent()) {
        // Qt applies the left factor first, so each parent's transform is appended after its
        // child's. Root's own transform is included before the return, which puts the result in
        // the coordinates of Root's Position().
        t *= c->LocalTransform();
        if (c == FRoot) return t.map(local);
    }
    return local;  // Root is not above this control: plain local offsets
}

void TXControl::MouseDown(Qt::MouseButton Button, float X, float Y) {
    // The base handler may end up deleting this control; the guarded pointer then turns null and
    // no member is touched afterwards.
    QPointer<TXControl> self(this);
    TVisualControl::MouseDown(Button, X, Y);
    if (!self) return;
    if (Button == Qt::RightButton) {
        if (FRoot) FRoot->BringToFront();
        if (FIWdg) {
            try {
                FIWdg->DoPopupMenu();
            } catch (...) {
            }
        }
    } else if (Button == Qt::LeftButton && FIsAllowDrag && FRoot) {
        FIsDown = true;
        FPtDown = QPointF(X, Y);
        FRoot->BringToFront();
    }
}

void TXControl::MouseMove(float X, float Y) {
    QPointer<TXControl> self(this);
    TVisualControl::MouseMove(X, Y);
    if (!self || !FIsDown || !FIsAllowDrag || !FRoot) return;
    // FPtDown stays in local coordinates and is mapped again on each move. If this control is Root
    // at scale 2, pressed at x 10 with the cursor now at 13, Root moves by 6; the cursor is then
    // over local 10 again and the next delta is 0.
    const QPointF delta = MapToRootParent(QPointF(X, Y)) - MapToRootParent(FPtDown);
    FRoot->SetPosition(FRoot->Position() + delta);
}

void TXControl::MouseUp(Qt::MouseButton Button, float X, float Y) {
    QPointer<TXControl> self(this);
    TVisualControl::MouseUp(Button, X, Y);
    if (!self) return;
    if (FIsDown) FPtDown = QPointF(0, 0);
    FIsDown = false;
}

// ---- TBitmapMargins ---------------------------------------------------------------------

void TBitmapMargins::Set(const TMarginsF& value) {
    if (value == FValue) return;
    FValue = value;
    if (FImage) FImage->DoChanged();
}

// ---- TXSimpleImage ----------------------------------------------------------------------

TXSimpleImage::TXSimpleImage(IWidgetIntf* AOwner) : TXControl(AOwner) {
    FBitmap.OnChange = [this] { BitmapChanged(); };
    FIsAllowDrag = true;
}

TXSimpleImage::~TXSimpleImage() {
    // Members are destroyed after this body, so the callback holding `this` is cut first and
    // cannot run on a half-destroyed control.
    FBitmap.OnChange = nullptr;
}

void TXSimpleImage::SetAutosize(bool value) {
    if (value == FAutosize) return;
    FAutosize = value;
    Realign();
}

void TXSimpleImage::SetHighSpeed(bool value) {
    if (value == FHighSpeed) return;
    FHighSpeed = value;
    Repaint();
}

void TXSimpleImage::SetMarginWrapMode(TImageWrapMode value) {
    if (value == FMarginWrapMode) return;
    FMarginWrapMode = value;
    Repaint();
}

void TXSimpleImage::SetWrapMode(TImageWrapMode value) {
    if (value == FWrapMode) return;
    FWrapMode = value;
    Repaint();
}

void TXSimpleImage::DoChanged() {
    Repaint();
}

void TXSimpleImage::BitmapChanged() {
    // With a reader set, the copy does not come from FBitmap, so emptying the bitmap leaves it
    // valid.
    if (!hasBitmap(&FBitmap) && !FSourceReader) {  // no picture: no copy held either
        FScaled = QImage();
        FScaledValid = false;
    }
    AdjustSize();
    DoChanged();
}

void TXSimpleImage::AdjustSize() {
    if (!FAutosize || IsDestroying() || FDisableAlign || !hasBitmap(&FBitmap)) return;
    try {
        // SetBounds and the parent's Realign can lead back here through Resize or DoRealign; the
        // flag stops that recursion. Exceptions are swallowed below so that the flag is cleared on
        // every path.
        FDisableAlign = true;
        SetBounds(X(), Y(), static_cast<float>(FBitmap.Width()),
                  static_cast<float>(FBitmap.Height()));
        if (Parent()) Parent()->Realign();
    } catch (...) {
    }
    FDisableAlign = false;
}

void TXSimpleImage::DoRealign() {
    TXControl::DoRealign();
    AdjustSize();
}

void TXSimpleImage::Resize() {
    TXControl::Resize();
    AdjustSize();
}

void TXSimpleImage::DrawBitmap(QPainter& canvas, const QRectF& rect, const QImage& bitmap,
                               float opacity) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) return;
    FPieces.clear();
    // Margins take precedence: a nine-slice picture ignores the monitor list and is laid out once
    // over `rect`.
    if (!FBitmapMargins.IsEmpty())
        NineSlicePieces(bitmap.width(), bitmap.height(), FBitmapMargins.Value(), rect,
                        FMarginWrapMode, FWrapMode, FPieces);
    else if (!FMonitors.empty())
        MonitorWrapRects(FWrapMode, bitmap.width(), bitmap.height(), FMonitors, FPieces,
                         FHighSpeed);
    else
        WrapModeRects(FWrapMode, bitmap.width(), bitmap.height(), rect, FPieces,
                      bitmap.devicePixelRatio(), FHighSpeed);
    // Opacity and the smoothing hint stay set on the canvas, so a caller that goes on using it
    // must save and restore it, as Paint does.
    canvas.setOpacity(opacity);
    for (const TDrawPiece& piece : FPieces) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform, piece.smooth);
        canvas.drawImage(piece.dst, bitmap, piece.src);
    }
}

void TXSimpleImage::SetPrescaled(bool value) {
    if (value == FPrescaled) return;
    FPrescaled = value;
    FScaled = QImage();
    FScaledValid = false;
    DoChanged();
}

void TXSimpleImage::SetPrescaledSource(std::function<QImage()> reader) {
    FSourceReader = std::move(reader);
    // Readers cannot be compared, so each gets a new number. ScaledCopy negates it to keep it
    // apart from bitmap cache keys.
    ++FSourceId;
    FScaled = QImage();
    FScaledValid = false;
    DoChanged();
}

void TXSimpleImage::SetMonitors(std::vector<QRectF> monitors) {
    if (monitors == FMonitors) return;
    FMonitors = std::move(monitors);
    ++FMonitorsVersion;
    DoChanged();
}

const QImage& TXSimpleImage::ScaledCopy(qreal ratio) {
    const QRect target = LocalRect().toAlignedRect();
    // a picture given by its reader is known by the reader's number
    const qint64 source = FSourceReader ? -FSourceId : FBitmap.Image().cacheKey();
    const TPrescaledKey key{
        source,     target.size(),    FWrapMode, FMarginWrapMode, FBitmapMargins.Value(),
        FHighSpeed, FMonitorsVersion, ratio};
    // Only one copy is held, so asking for another ratio replaces it.
    if (!FScaledValid || !(key == FScaledKey)) {
        // The key is stored before the picture is read, so a null result is remembered too and a
        // failing reader is not called again on every paint.
        FScaledKey = key;
        FScaledValid = true;
        FScaled = QImage();
        const QImage picture = FSourceReader ? FSourceReader() : FBitmap.Image();
        if (picture.isNull() || target.isEmpty()) return FScaled;
        // An opaque picture stays opaque: copying it needs no blending.
        FScaled = QImage(
            (QSizeF(target.size()) * ratio).toSize(),
            picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // The painter below now works in control units: at ratio 1.5, an 800 x 600 target has 1200
        // x 900 pixels but is still drawn as 800 x 600.
        FScaled.setDevicePixelRatio(ratio);
        // A new QImage has uninitialised pixels, and the pieces need not cover them all.
        FScaled.fill(Qt::transparent);
        QPainter p(&FScaled);
        p.translate(-target.topLeft());
        // Full opacity here, because PaintPrescaled applies the control's opacity when it draws
        // the copy.
        DrawBitmap(p, LocalRect(), picture, 1);
    }
    return FScaled;
}

void TXSimpleImage::PaintPrescaled(QPainter& painter) {
    // Laid out at the device's own resolution: on a screen of ratio 2 the picture is scaled
    // once to the screen's pixels, not to half of them and then enlarged (blurred twice).
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage& scaled = ScaledCopy(ratio);
    if (scaled.isNull()) return;
    painter.setOpacity(AbsoluteOpacity());
    painter.drawImage(LocalRect().toAlignedRect().topLeft(), scaled);
}

bool TXSimpleImage::PaintPixels(const TPixelTarget& target) {
    if (!FPrescaled || !(FSourceReader || hasBitmap(&FBitmap))) {
        if (hasBitmap(&FBitmap)) return false;  // laid out through the painter
        FScaled = QImage();                     // nothing is drawn (as Paint)
        FScaledValid = false;
        return true;
    }
    // The row loop below has no step for a control-wide opacity, so such a picture is left to the
    // painter.
    if (AbsoluteOpacity() != 1.0f) return false;
    // The host's memory is the window's own pixels, one a unit.
    const QImage& scaled = ScaledCopy(1);
    if (scaled.isNull()) return true;
    const bool opaque = scaled.format() == QImage::Format_RGB32;
    if (!opaque && scaled.format() != QImage::Format_ARGB32_Premultiplied) return false;
    const QPoint at = LocalRect().toAlignedRect().topLeft() +
                      QPoint(qRound(target.origin.x()), qRound(target.origin.y()));
    // Clipping keeps both reads and writes in range. With at.y() at -10 and a clip starting at 0,
    // the first row read is 10. An empty intersection has its bottom above its top, so the loop
    // does not run.
    const QRect on = QRect(at, scaled.size()) & target.clip;
    for (int y = on.top(); y <= on.bottom(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(scaled.constScanLine(y - at.y())) +
                           (on.left() - at.x());
        // The stride counts pixels, not bytes, since `bits` points to 32-bit values.
        quint32* to = target.bits + qsizetype(y) * target.stride + on.left();
        if (opaque)  // as the painter draws an opaque picture: a copy
            std::copy_n(from, on.width(), to);
        else
            PixelBlend::Over(to, from, on.width());
    }
    return true;
}

void TXSimpleImage::Paint(QPainter& painter) {
    if (FPrescaled && (FSourceReader || hasBitmap(&FBitmap))) {
        PaintPrescaled(painter);
        return;
    }
    if (!hasBitmap(&FBitmap)) {  // nothing would be drawn
        FScaled = QImage();
        FScaledValid = false;
        return;
    }
    painter.save();
    // Intersecting keeps a narrower clip the host has already set, while pieces reaching past the
    // control are cut off.
    painter.setClipRect(LocalRect(), Qt::IntersectClip);
    DrawBitmap(painter, LocalRect(), FBitmap.Image(), AbsoluteOpacity());
    painter.restore();
}
