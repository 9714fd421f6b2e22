/*
 * Runs a frameless window that paints its own back, shadow, caption and title and handles its own
 * dragging and closing. The first show asks THudSurface whether translucency works and hands the
 * answer to ApplySurface, which sets FInset, the margin that painting, child placement and input
 * shapes all read; later translucency changes take the same path. Hover on the close button and
 * activation of the window each drive a short animation that stores a level from 0 to 1 and asks
 * for a repaint, and the paint code blends its colours by that level.
 */
#include "dialogs/FrmHudBase.h"

#include <qdrawutil.h>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSizeGrip>
#include <QTabBar>
#include <QUrl>

#include "dialogs/HudLinkLabel.h"
#include "dialogs/HudLook.h"
#include "dialogs/HudSurface.h"
#include "support/LanguageTable.h"

namespace {

constexpr int AnimationMs = 100;

// Blends each channel, alpha included, on its own. Adding 0.5 before the cut to int rounds to
// nearest: alpha 0x60 (96) to 0xD2 (210) at t = 0.5 gives 153.5, so 153. `t` must stay within 0 to
// 1, or a channel can leave the range QColor accepts.
QColor Mix(QRgb from, QRgb to, qreal t) {
    auto lerp = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(lerp(qRed(from), qRed(to)), lerp(qGreen(from), qGreen(to)),
                  lerp(qBlue(from), qBlue(to)), lerp(qAlpha(from), qAlpha(to)));
}

// The caption's four gradient stops, inactive and active.
struct TStop {
    qreal at;
    QRgb color;
};
// The four colours are equal, so the inactive caption is flat. The positions still matter:
// paintEvent blends entry i of this table with entry i of ActiveStops, so both need the same count
// and order.
constexpr TStop InactiveStops[4] = {
    {0.0, 0x601F1F1F}, {0.428, 0x601F1F1F}, {0.5036, 0x601F1F1F}, {1.0, 0x601F1F1F}};
constexpr TStop ActiveStops[4] = {
    {0.0, 0xD2535353}, {0.49, 0xEF424242}, {0.5036, 0xDC353535}, {1.0, 0xDC353535}};

}  // namespace

// ---- close button ----------------------------------------------------------------------

THudCloseButton::THudCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(hud::CloseButtonSize, hud::CloseButtonSize);
    // A click on the button leaves the keyboard focus with the dialog's control that had it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    FAnimation.setDuration(AnimationMs);
    connect(&FAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        FHover = value.toReal();
        update();
    });
}

QSize THudCloseButton::sizeHint() const {
    return QSize(hud::CloseButtonSize, hud::CloseButtonSize);
}

// Starts from the present level, not from 0 or 1, so a pointer that leaves halfway causes no jump:
// at 0.4 the disc fades from 0.4 to 0, still over the full 100 ms.
void THudCloseButton::AnimateTo(qreal target) {
    FAnimation.stop();
    FAnimation.setStartValue(FHover);
    FAnimation.setEndValue(target);
    FAnimation.start();
}

void THudCloseButton::enterEvent(QEnterEvent* event) {
    AnimateTo(1.0);
    QAbstractButton::enterEvent(event);
}

void THudCloseButton::leaveEvent(QEvent* event) {
    AnimateTo(0.0);
    QAbstractButton::leaveEvent(event);
}

void THudCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(hud::CloseDiscColor, 0xFFFFFFFF, FHover));
    // Half a pixel in on each side keeps the antialiased rim of the disc from being cut by the
    // widget's edge.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawEllipse(disc);
    hud::PaintCloseCross(p, disc, QColor(0x2A, 0x2A, 0x2A));
}

// ---- window ----------------------------------------------------------------------------

TfrmHudBase::TfrmHudBase(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), layRoot(new QWidget(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // An accepted close also deletes the object, so a pointer kept elsewhere must be dropped by
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    layRoot->setObjectName(QStringLiteral("layRoot"));
    // The proxy style first: the style sheet wraps it and hands it what it does not draw.
    setStyle(hud::Style());
    setStyleSheet(hud::StyleSheet());

    FCloseButton = new THudCloseButton(this);
    connect(FCloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    FSizeGrip = new QSizeGrip(this);
    FSizeGrip->setFixedSize(15, 17);

    FCaptionAnimation.setDuration(AnimationMs);
    connect(&FCaptionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                FCaptionLevel = value.toReal();
                // Only the caption strip depends on the level. The extra pixel covers the line
                // drawn along the caption's lower edge.
                update(QRect(0, 0, width(), FInset + hud::CaptionHeight + 1));
            });
    connect(THudSurface::Instance(), &THudSurface::translucencyChanged, this,
            [this](bool translucent) {
                // Before the first show a change can be ignored, because showEvent asks for the
                // current state itself.
                if (FSurfaceApplied) ApplySurface(translucent);
            });
    resize(640, 480);
}

TfrmHudBase::~TfrmHudBase() = default;

void TfrmHudBase::RefreshLang() {}

QString TfrmHudBase::getlang(const QString& text) {
    return TranslateText(text, QStringLiteral("Lang"));
}

void TfrmHudBase::SetRootMargins(const QMargins& margins) {
    if (margins == FRootMargins) return;
    FRootMargins = margins;
    PlaceChildren();
}

void TfrmHudBase::PlaceChildren() {
    // Root margins are stated for the translucent window, so the part that was meant for the
    // shadow is taken off again. If FrameInset were 12, a left margin of 20 would become 8 while
    // opaque; while translucent `unused` is 0.
    const int unused = hud::FrameInset - FInset;  // the margin the window lacks while opaque
    layRoot->setGeometry(
        rect().marginsRemoved(FRootMargins - QMargins(unused, unused, unused, unused)));
    FCloseButton->move(FInset + 5, FInset + 3);
    FSizeGrip->move(width() - FInset - 2 - FSizeGrip->width(),
                    height() - FInset - 2 - FSizeGrip->height());
    FCloseButton->raise();
    FSizeGrip->raise();
}

void TfrmHudBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
    UpdateShapes();
}

// Switches between the window with a shadow margin and the bare frame. A positive `change` shrinks
// the window on each side; a negative one makes marginsRemoved and shrunkBy enlarge instead. With
// a change of 12, a minimum of 596 x 409 becomes 572 x 385. When the inset is unchanged only the
// shapes are renewed.
void TfrmHudBase::ApplySurface(bool translucent) {
    FSurfaceApplied = true;
    const int inset = translucent ? hud::FrameInset : 0;
    const int change = FInset - inset;  // > 0: the window loses its margin
    if (change) {
        const QMargins by(change, change, change, change);
        const QSize minimum = minimumSize();
        const bool hasMinimum = !minimum.isNull();
        // Set before the geometry changes, since the resize event that follows places children and
        // shapes by FInset.
        FInset = inset;
        // The frame stays where it is on screen; a minimum never holds the window back.
        if (change > 0 && hasMinimum) setMinimumSize(minimum.shrunkBy(by));
        setGeometry(geometry().marginsRemoved(by));
        // When growing, the minimum follows the geometry. Raised first, it would enlarge the
        // window by itself before setGeometry had moved the corner outwards.
        if (change < 0 && hasMinimum) setMinimumSize(minimum.shrunkBy(by));
        PlaceChildren();
        update();
    }
    UpdateShapes();
}

void TfrmHudBase::UpdateShapes() {
    // Until ApplySurface has run, FInset is just its initial value and says nothing about the real
    // surface.
    if (!FSurfaceApplied) return;
    if (FInset > 0) {
        // Translucent: the shadow's margin lets clicks through.
        clearMask();
        THudSurface::Instance()->SetInputArea(
            this, QRegion(rect().marginsRemoved(QMargins(FInset, FInset, FInset, FInset))));
        return;
    }
    // Opaque: the window is the frame, its rounded corners cut off (this also limits input).
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 9, 9);
    // A mask has no partial pixels, so the rounded path is reduced to a polygon with whole
    // coordinates.
    setMask(QRegion(frame.toFillPolygon().toPolygon()));
    THudSurface::Instance()->SetInputArea(this, QRegion());
}

void TfrmHudBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inset = QRectF(rect()).adjusted(FInset, FInset, -FInset, -FInset);

    if (FInset > 0) {
        // Back rectangle.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(hud::BackColor));
        p.drawRoundedRect(inset, 9, 9);

        // Shadow, nine slices around the back rectangle.
        static const QPixmap shadow = QPixmap::fromImage(hud::ShadowImage());
        p.setOpacity(0.9);
        qDrawBorderPixmap(&p, inset.toRect().marginsAdded(hud::ShadowOverhang), hud::ShadowSlices,
                          shadow);
        // Back to full opacity, or the caption, the lines and the title below would be drawn at
        // 0.9 as well.
        p.setOpacity(1.0);
    } else {
        // Opaque back; the window's shape rounds its corners.
        p.fillRect(rect(), QColor(QColor::fromRgba(hud::BackColor).rgb()));
    }

    // Caption bar: top corners rounded, gradient between the inactive and active looks.
    const qreal radius = 7;
    // The half-pixel offsets put the centre of the 1-pixel pen in the middle of a pixel, so
    // straight edges come out sharp despite antialiasing.
    const QRectF caption(inset.left() + 0.5, inset.top() + 0.5, inset.width() - 1,
                         hud::CaptionHeight);
    QPainterPath outline;  // left, top and right edges
    outline.moveTo(caption.bottomLeft());
    outline.lineTo(caption.left(), caption.top() + radius);
    // Qt counts arc angles counter-clockwise from three o'clock: from 180, a sweep of -90 runs
    // clockwise from the left edge to the top. The bottom corners further down use +90, because
    // that path runs the other way round.
    outline.arcTo(QRectF(caption.topLeft(), QSizeF(2 * radius, 2 * radius)), 180, -90);
    outline.lineTo(caption.right() - radius, caption.top());
    outline.arcTo(QRectF(caption.right() - 2 * radius, caption.top(), 2 * radius, 2 * radius), 90,
                  -90);
    outline.lineTo(caption.bottomRight());
    QLinearGradient gradient(caption.topLeft(), caption.bottomLeft());
    // Position and colour move together. At level 0.5 the second stop lies at 0.428 + 0.062 * 0.5
    // = 0.459, with alpha 168 and grey 49.
    for (int i = 0; i < 4; ++i)
        gradient.setColorAt(
            InactiveStops[i].at + (ActiveStops[i].at - InactiveStops[i].at) * FCaptionLevel,
            Mix(InactiveStops[i].color, ActiveStops[i].color, FCaptionLevel));
    // Only the filled copy is closed. `outline` stays open at the bottom, as the closed body path
    // draws that shared line; closing both would draw it twice.
    QPainterPath filled = outline;
    filled.closeSubpath();
    p.fillPath(filled, gradient);
    const QPen line(QColor::fromRgba(hud::FrameLineColor), 1);
    p.strokePath(outline, line);

    // Body outline under the caption, bottom corners rounded.
    const QRectF body(caption.left(), caption.bottom(), caption.width(),
                      inset.bottom() - 0.5 - caption.bottom());
    QPainterPath bodyPath;
    bodyPath.moveTo(body.topLeft());
    bodyPath.lineTo(body.left(), body.bottom() - radius);
    bodyPath.arcTo(QRectF(body.left(), body.bottom() - 2 * radius, 2 * radius, 2 * radius), 180,
                   90);
    bodyPath.lineTo(body.right() - radius, body.bottom());
    bodyPath.arcTo(
        QRectF(body.right() - 2 * radius, body.bottom() - 2 * radius, 2 * radius, 2 * radius), 270,
        90);
    bodyPath.lineTo(body.topRight());
    bodyPath.closeSubpath();
    p.strokePath(bodyPath, line);

    // Title: bold, white, one line, clipped.
    const int left = FInset + 5 + hud::CloseButtonSize + 5 + 12;
    const QRect title(left, FInset + 1, width() - FInset - 12 - left, hud::CaptionHeight - 1);
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // A title too long for the bar is cut at this rectangle rather than shortened with dots.
    p.setClipRect(title);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
}

void TfrmHudBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing. They must
    // neither place the window again nor run FormShow again.
    if (event->spontaneous()) return;
    ApplySurface(THudSurface::Instance()->IsTranslucent());
    if (!FWasPlaced) {
        // Centred over the desktop (the main window covers the whole screen).
        FWasPlaced = true;
        QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            // ApplySurface has already settled the size, so the centre is right for either
            // surface. On an available area of 1920 x 1040 at the origin, a 640 x 480 window lands
            // at (640, 280).
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Set before FormShow, which may rely on IsShowing(). Nothing sets it back, so it stays true
    // after a hide.
    FIsShowing = true;
    FormShow();
}

void TfrmHudBase::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // An override or filter that ignores the event keeps the window open, and then it must not
    // count as closed.
    if (event->isAccepted()) FIsClosed = true;
}

void TfrmHudBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        SetActive(isActiveWindow());
    else if (event->type() == QEvent::WindowTitleChange)
        update();
}

// Repeated reports of the same state return early and leave a running animation alone. A real
// change starts from the present level, so quick switching does not make the caption jump.
void TfrmHudBase::SetActive(bool active) {
    if (active == FIsActive) return;
    FIsActive = active;
    FCaptionAnimation.stop();
    FCaptionAnimation.setStartValue(FCaptionLevel);
    FCaptionAnimation.setEndValue(active ? 1.0 : 0.0);
    FCaptionAnimation.start();
}

void TfrmHudBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A control under the point, also one that let its press pass (disabled, or beside a check
// box's text).
bool TfrmHudBase::IsControlAt(const QPoint& pos) const {
    // childAt gives the deepest child, such as the viewport inside a scroll area, so the walk goes
    // up through the parents until a listed type turns up. Plain labels and tab pages are not
    // listed and therefore drag the window.
    for (QWidget* w = childAt(pos); w && w != this; w = w->parentWidget())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QTabBar*>(w) ||
            qobject_cast<QSizeGrip*>(w) || qobject_cast<THudLinkLabel*>(w))
            return true;
    return false;
}

// Presses on the caption, the frame or empty content start moving the window, whichever
// button it is; a press on a control never does.
void TfrmHudBase::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (IsControlAt(event->position().toPoint())) return;
    FDragging = true;
    // Keeps the grip point under the pointer: pressed at (500, 300) with the window at (420, 260),
    // the offset is (80, 40), and a move to (510, 305) puts the window at (430, 265).
    FDragOffset = event->globalPosition().toPoint() - pos();
}

void TfrmHudBase::mouseMoveEvent(QMouseEvent* event) {
    // The button test stops the window from trailing the pointer when a release never arrived.
    if (FDragging && event->buttons() != Qt::NoButton)
        move(event->globalPosition().toPoint() - FDragOffset);
    event->accept();
}

void TfrmHudBase::mouseReleaseEvent(QMouseEvent* event) {
    // buttons() no longer holds the one just released, so with two buttons down the drag lasts
    // until the second is up.
    if (event->buttons() == Qt::NoButton) FDragging = false;
    event->accept();
}

// Measures the text the button has now, so call it after setText. A text 120 wide needs 120 + 16 +
// 2 = 138 and beats a design width of 100; one of 70 needs 88 and keeps 100.
void TfrmHudBase::FitButton(QAbstractButton* button, int designWidth) {
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * 8 + 2;
    button->setFixedWidth(qMax(designWidth, needed));
}

QString TfrmHudBase::DraggedPath(const QMimeData* data) {
    if (!data) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    const QString text = data->text().trimmed();
    const QUrl url(text);
    return url.isLocalFile() ? url.toLocalFile() : text;
}

// The length test refuses a name that is nothing but the extension: "a.FWWP" passes for ".fwwp",
// while ".fwwp" alone does not.
bool TfrmHudBase::HasExtension(const QString& path, const QString& extension) {
    return !path.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive) &&
           path.size() > extension.size();
}
