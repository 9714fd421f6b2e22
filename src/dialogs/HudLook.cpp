/*
 * Gives the dialogs their dark look: a style sheet for labels, lists and scroll bars, a proxy
 * style that draws buttons, tabs, check boxes and list rows itself, and a few pictures painted in
 * code. InContent decides whether a widget wears the look, by searching its parents for the
 * content area. The drawing methods turn state flags into levels from THudFades and blend colours
 * with Mix, so a paint also drives the fade. polish prepares widgets for this by switching on
 * hover reports and by routing a tab widget's painting through eventFilter.
 */
#include "dialogs/HudLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "dialogs/HudFades.h"

namespace hud {

QString StyleSheet() {
    // Everything hangs below the content area (#layRoot), so message boxes that are children
    // of a dialog keep the system look and stay readable. Buttons, tabs and list rows are
    // drawn by THudStyle, which fades their colours.
    return QStringLiteral(R"(
#layRoot QLabel { color: #E0E0E0; background: transparent; }
#layRoot QCheckBox { color: #EEEEEE; spacing: 6px; background: transparent; }
#layRoot QCheckBox:disabled { color: #8A8A8A; }
#layRoot QListWidget {
    color: #EEEEEE; selection-color: #EEEEEE; background: rgba(0, 0, 0, 130);
    border: 1px solid rgba(255, 255, 255, 128); border-radius: 3px; outline: 0;
}
#layRoot QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
#layRoot QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
#layRoot QScrollBar::handle { background: rgba(255, 255, 255, 60); border-radius: 3px; }
#layRoot QScrollBar::handle:hover { background: rgba(255, 255, 255, 110); }
#layRoot QScrollBar::handle:vertical { min-height: 24px; }
#layRoot QScrollBar::handle:horizontal { min-width: 24px; }
#layRoot QScrollBar::add-line, #layRoot QScrollBar::sub-line { width: 0; height: 0; }
#layRoot QScrollBar::add-page, #layRoot QScrollBar::sub-page { background: transparent; }
)");
}

namespace {

// Blends each channel, alpha included, without premultiplying; t runs from 0 (from) to 1 (to).
// Adding 0.5 before the cut to int rounds to nearest: alpha 34 to 70 at t = 0.25 gives 43.5, so
// 43.
QColor Mix(QRgb from, QRgb to, qreal t) {
    auto lerp = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(lerp(qRed(from), qRed(to)), lerp(qGreen(from), qGreen(to)),
                  lerp(qBlue(from), qBlue(to)), lerp(qAlpha(from), qAlpha(to)));
}

// Colours of buttons, tabs and list rows at rest and in their hovered, pressed or selected
// looks; the fades run between them.
constexpr QRgb ButtonHoverBack = 0x22FFFFFF;
// The first byte is the alpha, here 0x46 = 70 of 255, so these colours are thin veils over
// whatever lies behind.
constexpr QRgb ButtonPressBack = 0x46FFFFFF;
constexpr QRgb DisabledTextColor = 0xFF7A7A7A;
constexpr QRgb DisabledLineColor = 0x32FFFFFF;
constexpr QRgb TabBack = 0x3C000000;  // the tabs behind: fainter than their page
constexpr QRgb TabHoverBack = 0x14FFFFFF;
constexpr QRgb RowHoverBack = 0x0AFFFFFF;
constexpr QRgb RowSelectedBack = 0x17FFFFFF;
constexpr QRgb RowSelectedLine = 0x60FFFFFF;

// Controls inside a dialog's content area wear the look; message boxes over a dialog do not.
bool InContent(const QWidget* widget) {
    // The widget itself is tested first, then its parents. A message box has the dialog as its
    // parent but is a window of its own, so the walk ends there with false. A null widget also
    // gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("layRoot")) return true;
        if (w->isWindow()) return false;
    }
    return false;
}

// Tab bars' parts are told apart from a widget's own (0) by their index.
qint64 TabPart(int index) {
    // The index is raised by one because callers use the negative number too: tab 2 fades its
    // hover as part 3 and its selection as part -3. Tab 0 would otherwise have 0 for both.
    return 1 + index;
}

// Box blur of the alpha channel, `passes` times (three passes come close to a Gaussian).
void BlurAlpha(QImage& image, int radius, int passes) {
    // The alpha is copied into plain integers, blurred there and written back at the end, so the
    // passes don't go through the image's pixels.
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * size_t(h)), scratch(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = qAlpha(image.pixel(x, y));
    // Averages each sample with its neighbours up to radius away. A stride of 1 walks along a row,
    // a stride of w down a column.
    auto blurLine = [radius](const int* in, int* out, int count, int stride) {
        for (int i = 0; i < count; ++i) {
            int sum = 0, n = 0;
            for (int k = std::max(0, i - radius); k <= std::min(count - 1, i + radius); ++k, ++n)
                sum += in[size_t(k) * stride];
            // Divided by the samples really taken: with radius 2 the first one averages just
            // three, so edges are not darkened or lightened by missing neighbours.
            out[size_t(i) * stride] = sum / n;
        }
    };
    // Rows go from alpha to scratch and columns back again, so the result of each pass ends in
    // alpha, ready for the next. Blurring in place would mix finished values into the averages.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) blurLine(&alpha[size_t(y) * w], &scratch[size_t(y) * w], w, 1);
        for (int x = 0; x < w; ++x) blurLine(&scratch[x], &alpha[x], h, w);
    }
    // The colour is written as black whatever it was; only the alpha survives.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(0, 0, 0, alpha[size_t(y) * w + x]));
}

QImage MakeShadow() {
    QImage image(101, 78, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The window's outline within the picture; the margin of ShadowOverhang around it is the room
    // the shadow has to spread.
    const QRectF body = QRectF(image.rect()).marginsRemoved(QMarginsF(ShadowOverhang));
    {
        // The inner block ends this painter before BlurAlpha changes the pixels, since an image
        // should not be altered directly while a painter is active on it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(body.translated(0, 2), 9, 9);  // light from above: a little lower
    }
    // Each pass carries the edge at most 2 pixels further, so three reach 6.
    BlurAlpha(image, 2, 3);
    // The middle stays clear: the shadow lies only around the window, never over it.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Clear mode erases where the shape is drawn, whatever the brush colour. The shape is the
    // unshifted body, so the strip that the shadow was moved down by stays visible below it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(body, 9, 9);
    return image;
}

QImage MakeCurrentThemeMark() {
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    p.setBrush(QColor(0x2E, 0xA0, 0x4C));
    // Inset by 1.5 so the 1.5 wide outline, which reaches 0.75 beyond the ellipse, is not cut off
    // at the picture's edge.
    p.drawEllipse(QRectF(1.5, 1.5, 27, 27));
    PaintCheckMark(p, QRectF(7, 8, 16, 14), Qt::white, 3.0);
    return image;
}

QImage MakeFallbackFish() {
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(0x9A, 0xB4, 0xC8, 200);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    p.setBrush(body);
    QPainterPath tail;
    tail.moveTo(22, 32);
    tail.lineTo(6, 18);
    // The curve bends inwards to make the notch of the tail fin: its middle lies at x = 8.5,
    // against 6 at both tips.
    tail.quadTo(11, 32, 6, 46);
    tail.closeSubpath();
    p.drawPath(tail);
    // Drawn after the tail, whose point at x = 22 reaches under the body's left end at x = 18, so
    // the two join without a gap.
    p.drawEllipse(QRectF(18, 17, 66, 30));
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(70, 27, 5, 5));
    return image;
}

}  // namespace

// Painted on the first call and kept, so callers share one picture and the blur runs once. The two
// functions below work the same way.
const QImage& ShadowImage() {
    static const QImage image = MakeShadow();
    return image;
}

const QImage& CurrentThemeMark() {
    static const QImage image = MakeCurrentThemeMark();
    return image;
}

const QImage& FallbackFishPicture() {
    static const QImage image = MakeFallbackFish();
    return image;
}

// The stroke falls from the left edge to the bottom and rises to the top right corner. In a
// rectangle at (7, 8) of 16 x 14 the points are (7, 15.7), (13.08, 22) and (23, 8). The painter's
// state is restored, so callers keep their own pen and brush.
void PaintCheckMark(QPainter& painter, const QRectF& r, const QColor& color, qreal width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {{r.left(), r.top() + r.height() * 0.55},
                              {r.left() + r.width() * 0.38, r.bottom()},
                              {r.right(), r.top()}};
    painter.drawPolyline(points, 3);
    painter.restore();
}

void PaintCloseCross(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The arm length comes from the width alone, which keeps the cross square in any rectangle: a
    // width of 20 gives 4 to each side of the centre.
    const qreal half = rect.width() * 0.2;
    const QPointF c = rect.center();
    painter.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    painter.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    painter.restore();
}

// Whatever this class does not draw itself is passed on to Fusion. The proxy takes ownership of
// that style.
THudStyle::THudStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void THudStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: {
            const bool enabled = option->state & State_Enabled;
            // Asking for the level is also what starts the fade and keeps the repaints coming.
            // Without a widget the level is simply the target, so nothing fades.
            const qreal hover = THudFades::Instance().Level(
                widget, 0, option->state & State_MouseOver ? 1 : 0, THudFades::HoverMs);
            // Half a pixel in on each side, so that a 1 pixel line fills whole pixels and stays
            // sharp. The other outlines here use the same inset.
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(Mix(ControlBackColor, ButtonHoverBack, hover));
            painter->setPen(hover > 0 ? Mix(ControlLineColor, 0xC8FFFFFF, hover)
                                      : QColor(255, 255, 255, enabled ? 128 : 60));
            painter->drawRoundedRect(box, 2, 2);
            painter->restore();
            // In a 14 pixel box the outline rectangle is 13 x 13, which leaves the tick 7 x 6.
            if (option->state & State_On)
                PaintCheckMark(*painter, box.adjusted(3, 3.5, -3, -3.5),
                               enabled ? QColor::fromRgba(ItemTextColor) : QColor(140, 140, 140),
                               1.8);
            return;
        }
        case PE_FrameFocusRect:
            return;  // no focus frames anywhere in the dialogs
        case PE_PanelItemViewItem:
            if (InContent(widget)) {
                const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                // Row 0 uses parts 4 and 5, row 3 uses 10 and 11. Without item data the row is -1,
                // giving parts 2 and 3, still apart from part 0 of the check box.
                const qint64 row = item ? item->index.row() : -1;
                auto& fades = THudFades::Instance();
                // Two parts a row, its hover and its selection, clear of the widget's own parts.
                const qreal hover =
                    fades.Level(widget, 2 * row + 4, option->state & State_MouseOver ? 1 : 0,
                                THudFades::HoverMs);
                const qreal selected =
                    fades.Level(widget, 2 * row + 5, option->state & State_Selected ? 1 : 0,
                                THudFades::HoverMs);
                // The rest colour is white with alpha 0, not black, so only the alpha changes
                // during the fade. Selection is mixed in last: at level 1 it replaces the hover
                // colour completely.
                const QColor back =
                    Mix(Mix(0x00FFFFFF, RowHoverBack, hover).rgba(), RowSelectedBack, selected);
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setBrush(back);
                painter->setPen(selected > 0 ? QPen(Mix(0x00FFFFFF, RowSelectedLine, selected), 1)
                                             : QPen(Qt::NoPen));
                painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
                painter->restore();
                return;
            }
            // Outside the content area the row is left to the base style below.
            break;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void THudStyle::DrawTabPage(QPainter* painter, const QTabWidget* tabs) const {
    // The page right under its tabs, with its outline; the top line leaves a gap where the
    // selected tab stands, so the tab and its page are one shape.
    QRect rect = tabs->rect();
    // bottom() is the bar's last pixel row, so with a bar over rows 0 to 24 the page begins at 25.
    rect.setTop(tabs->tabBar()->geometry().bottom() + 1);
    const QRectF page = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(ControlBackColor));
    painter->drawRoundedRect(QRectF(rect), 3, 3);  // whole pixels: no half-covered edge
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgba(ControlLineColor), 1));
    QRectF gap;
    // Without a current tab the gap stays empty and the outline is drawn whole.
    if (tabs->currentIndex() >= 0) {
        // tabRect counts from the tab bar's corner; the shift turns it into the tab widget's
        // coordinates, in which the page is drawn.
        const QRect tab = tabs->tabBar()
                              ->tabRect(tabs->currentIndex())
                              .translated(tabs->tabBar()->geometry().topLeft());
        // Matches the side lines of DrawTab: an 80 wide tab at 0 has them at 0.5 and 77.5, and the
        // gap runs from 1 to 77. Changing the inset there means changing these numbers too.
        gap = QRectF(tab.left() + 1, page.top() - 1, tab.width() - 4, 2);  // inside its sides
    }
    // An inner save, so the clip that cuts out the gap ends with the outline.
    painter->save();
    if (!gap.isEmpty()) {
        QRegion clip(rect);
        painter->setClipRegion(clip.subtracted(QRegion(gap.toAlignedRect())));
    }
    painter->drawRoundedRect(page, 3, 3);
    painter->restore();
    painter->restore();
}

void THudStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    // Buttons and tabs are taken over inside the content area; elsewhere they go to the base
    // style. The size grip further down is drawn here wherever it is.
    if (InContent(widget)) {
        if (element == CE_PushButton) {
            DrawButton(option, painter, widget);
            return;
        }
        if (element == CE_TabBarTabShape) {
            DrawTab(option, painter, widget);
            return;
        }
        if (element == CE_TabBarTabLabel) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                // The option is const, so the text colour is changed in a copy and the base style
                // still places and draws the label. The part number is the one DrawTab uses for
                // the selection, so text and shape follow a single fade.
                QStyleOptionTab copy(*tab);
                const qreal selected = THudFades::Instance().Level(
                    widget, -TabPart(tab->tabIndex), tab->state & State_Selected ? 1 : 0,
                    THudFades::HoverMs);
                copy.palette.setColor(QPalette::WindowText, Mix(TextColor, 0xFFFFFFFF, selected));
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
    }
    if (element != CE_SizeGrip) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Six dots in a triangle towards the lower right corner.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 110));
    const QRect r = option->rect;
    // Each row starts one column further left: column 2, then 1 and 2, then 0 to 2.
    for (int row = 0; row < 3; ++row)
        for (int col = 2 - row; col < 3; ++col)
            painter->drawEllipse(QRectF(r.right() - 12 + col * 4, r.bottom() - 12 + row * 4, 2, 2));
    painter->restore();
}

void THudStyle::DrawButton(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button) return;
    const bool enabled = option->state & State_Enabled;
    auto& fades = THudFades::Instance();
    // A disabled button heads for 0 in both fades, so one that is disabled under the pointer fades
    // back instead of keeping its hovered look.
    const qreal hover = fades.Level(widget, 0, enabled && (option->state & State_MouseOver) ? 1 : 0,
                                    THudFades::HoverMs);
    // Part 1, so that pressing has its own, shorter fade beside the hover.
    const qreal press = fades.Level(widget, 1, enabled && (option->state & State_Sunken) ? 1 : 0,
                                    THudFades::PressMs);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The press is mixed over the hover result, so at level 1 it hides the hover colour and on
    // release the button returns to it.
    painter->setBrush(
        Mix(Mix(ControlBackColor, ButtonHoverBack, hover).rgba(), ButtonPressBack, press));
    painter->setPen(QPen(QColor::fromRgba(enabled ? ControlLineColor : DisabledLineColor), 1));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->setPen(enabled ? Mix(TextColor, 0xFFFFFFFF, hover)
                            : QColor::fromRgba(DisabledTextColor));
    painter->setFont(widget ? widget->font() : painter->font());
    // Keeps 8 pixels free on both sides: a button 121 wide has 105 for its text.
    painter->drawText(option->rect.adjusted(8, 0, -8, 0),
                      Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, button->text);
    painter->restore();
}

void THudStyle::DrawTab(const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const {
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (!tab) return;
    auto& fades = THudFades::Instance();
    const qint64 part = TabPart(tab->tabIndex);
    const qreal hover =
        fades.Level(widget, part, option->state & State_MouseOver ? 1 : 0, THudFades::HoverMs);
    // The selected tab takes its page's colour and stands on it without a line between.
    const qreal selected =
        fades.Level(widget, -part, option->state & State_Selected ? 1 : 0, THudFades::HoverMs);
    // Three layers: rest, hover, then selection. Fully selected gives exactly ControlBackColor,
    // the colour DrawTabPage fills the page with.
    const QColor back = Mix(Mix(TabBack, TabHoverBack, hover).rgba(), ControlBackColor, selected);
    // The right side stays 2.5 short, which separates neighbours: an 80 wide tab has its line at
    // 77.5 and the next one starts at 80.5.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -2.5, 0.5);
    const qreal radius = 3;
    QPainterPath shape;  // left, top and right edges, the bottom open
    shape.moveTo(r.bottomLeft());
    shape.lineTo(r.left(), r.top() + radius);
    // Angles count anticlockwise from three o'clock, so 180 with a sweep of -90 goes from the left
    // side up to the top. The second corner continues from 90 to 0.
    shape.arcTo(QRectF(r.topLeft(), QSizeF(2 * radius, 2 * radius)), 180, -90);
    shape.lineTo(r.right() - radius, r.top());
    shape.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    shape.lineTo(r.bottomRight());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The fill uses a closed copy; closing the shape itself would also stroke a line along the
    // bottom, between the tab and its page.
    QPainterPath filled = shape;
    filled.closeSubpath();
    painter->fillPath(filled, back);
    painter->strokePath(shape, QPen(QColor::fromRgba(ControlLineColor), 1));
    painter->restore();
}

bool THudStyle::eventFilter(QObject* watched, QEvent* event) {
    // A tab widget paints nothing but its page: that is ours (the style sheet's page cannot
    // open under the selected tab).
    if (event->type() == QEvent::Paint)
        if (auto* tabs = qobject_cast<QTabWidget*>(watched)) {
            QPainter painter(tabs);
            DrawTabPage(&painter, tabs);
            // True keeps the event from the tab widget's own painting. The tab bar and the pages
            // are child widgets with paint events of their own and still appear.
            return true;
        }
    return QProxyStyle::eventFilter(watched, event);
}

void THudStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The parents are examined now and not again in eventFilter, so a tab widget must already
    // stand in the content area when it is polished.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget); tabs && InContent(tabs)) {
        tabs->removeEventFilter(this);  // polished again when its style changes
        tabs->installEventFilter(this);
    }
    // Rows and controls report the pointer over them, for their fades.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->viewport()->setAttribute(Qt::WA_Hover);
    else if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QTabBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

int THudStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
    // The size for check box indicators in both directions; the tick's insets in drawPrimitive are
    // chosen against it.
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 14;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TItemWidgetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    // Views place widgets set on their items through this call, as they do editors. The widget
    // gets the whole item, so a row's own layout decides where its parts go.
    editor->setGeometry(option.rect);
}

// One style shared by all callers, made on the first call. The application object must exist by
// then, and the pointer must not be used after the application is gone. Setting a style on a
// widget doesn't pass ownership, hence the parent.
QStyle* Style() {
    static THudStyle* style = [] {
        auto* s = new THudStyle();
        s->setParent(qApp);  // freed with the application
        return s;
    }();
    return style;
}

}  // namespace hud
