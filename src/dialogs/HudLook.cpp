#include "dialogs/HudLook.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace hud {

QString StyleSheet() {
    // Everything hangs below the content area (#layRoot), so message boxes that are children
    // of a dialog keep the system look and stay readable.
    return QStringLiteral(R"(
#layRoot QLabel { color: #E0E0E0; background: transparent; }
#layRoot QCheckBox { color: #EEEEEE; spacing: 6px; background: transparent; }
#layRoot QCheckBox:disabled { color: #8A8A8A; }
#layRoot QPushButton {
    color: #E0E0E0; background: rgba(0, 0, 0, 130);
    border: 1px solid rgba(255, 255, 255, 128); border-radius: 3px; padding: 0 8px;
}
#layRoot QPushButton:hover { background: rgba(255, 255, 255, 34); color: #FFFFFF; }
#layRoot QPushButton:pressed { background: rgba(255, 255, 255, 70); }
#layRoot QPushButton:disabled { color: #7A7A7A; border-color: rgba(255, 255, 255, 50); }
#layRoot QTabWidget::pane {
    background: rgba(0, 0, 0, 130); border: 1px solid rgba(255, 255, 255, 128);
    border-radius: 3px; top: -1px;
}
#layRoot QTabBar::tab {
    color: #E0E0E0; background: rgba(0, 0, 0, 130);
    border: 1px solid rgba(255, 255, 255, 128); border-bottom: none;
    border-top-left-radius: 3px; border-top-right-radius: 3px;
    padding: 3px 14px; margin-right: 2px;
}
#layRoot QTabBar::tab:hover { background: rgba(255, 255, 255, 20); }
#layRoot QTabBar::tab:selected { background: rgba(255, 255, 255, 23); color: #FFFFFF; }
#layRoot QListWidget {
    color: #EEEEEE; background: rgba(0, 0, 0, 130);
    border: 1px solid rgba(255, 255, 255, 128); border-radius: 3px; outline: 0;
}
#layRoot QListWidget::item { color: #EEEEEE; border: 1px solid transparent; border-radius: 3px; }
#layRoot QListWidget::item:hover { background: rgba(255, 255, 255, 10); }
#layRoot QListWidget::item:selected {
    background: rgba(255, 255, 255, 23); border: 1px solid rgba(255, 255, 255, 96);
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

// Box blur of the alpha channel, `passes` times (three passes come close to a Gaussian).
void BlurAlpha(QImage& image, int radius, int passes) {
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * size_t(h)), scratch(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = qAlpha(image.pixel(x, y));
    auto blurLine = [radius](const int* in, int* out, int count, int stride) {
        for (int i = 0; i < count; ++i) {
            int sum = 0, n = 0;
            for (int k = std::max(0, i - radius); k <= std::min(count - 1, i + radius); ++k, ++n)
                sum += in[size_t(k) * stride];
            out[size_t(i) * stride] = sum / n;
        }
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) blurLine(&alpha[size_t(y) * w], &scratch[size_t(y) * w], w, 1);
        for (int x = 0; x < w; ++x) blurLine(&scratch[x], &alpha[x], h, w);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(0, 0, 0, alpha[size_t(y) * w + x]));
}

QImage MakeShadow() {
    QImage image(101, 78, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRectF body = QRectF(image.rect()).marginsRemoved(QMarginsF(ShadowOverhang));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(body.translated(0, 2), 9, 9);  // light from above: a little lower
    }
    BlurAlpha(image, 2, 3);
    // The middle stays clear: the shadow lies only around the window, never over it.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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
    tail.quadTo(11, 32, 6, 46);
    tail.closeSubpath();
    p.drawPath(tail);
    p.drawEllipse(QRectF(18, 17, 66, 30));
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(70, 27, 5, 5));
    return image;
}

}  // namespace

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
    const qreal half = rect.width() * 0.2;
    const QPointF c = rect.center();
    painter.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    painter.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    painter.restore();
}

THudStyle::THudStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void THudStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: {
            const bool hover = option->state & State_MouseOver;
            const bool enabled = option->state & State_Enabled;
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(hover ? QColor(255, 255, 255, 34)
                                    : QColor::fromRgba(ControlBackColor));
            painter->setPen(QColor(255, 255, 255, hover ? 200 : (enabled ? 128 : 60)));
            painter->drawRoundedRect(box, 2, 2);
            painter->restore();
            if (option->state & State_On)
                PaintCheckMark(*painter, box.adjusted(3, 3.5, -3, -3.5),
                               enabled ? QColor::fromRgba(ItemTextColor) : QColor(140, 140, 140),
                               1.8);
            return;
        }
        case PE_FrameFocusRect:
            return;  // no focus frames anywhere in the dialogs
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void THudStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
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
    for (int row = 0; row < 3; ++row)
        for (int col = 2 - row; col < 3; ++col)
            painter->drawEllipse(QRectF(r.right() - 12 + col * 4, r.bottom() - 12 + row * 4, 2, 2));
    painter->restore();
}

int THudStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 14;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TItemWidgetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

QStyle* Style() {
    static THudStyle* style = [] {
        auto* s = new THudStyle();
        s->setParent(qApp);  // freed with the application
        return s;
    }();
    return style;
}

}  // namespace hud
