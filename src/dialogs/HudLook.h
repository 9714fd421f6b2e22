// The dialogs' one look: a style sheet for the standard controls (colours, outlines, hover and
// press states) and a small proxy style that draws the pictures a style sheet cannot: the
// check mark of check boxes and the size grip. The frame itself is painted by TfrmHudBase.
#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QProxyStyle>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;
class QTabWidget;

namespace hud {

// Colours of the look.
inline constexpr QRgb BackColor = 0xE61F1F1F;       // back rectangle, 1F1F1F at 0.9
inline constexpr QRgb FrameLineColor = 0xDF424242;  // caption and body outlines
inline constexpr QRgb CloseDiscColor = 0xF3B5B5B5;  // close button at rest
inline constexpr QRgb ControlBackColor = 0x82000000;
inline constexpr QRgb ControlLineColor = 0x80FFFFFF;
inline constexpr QRgb TextColor = 0xFFE0E0E0;
inline constexpr QRgb ItemTextColor = 0xFFEEEEEE;

// Geometry of the frame, in device-independent pixels.
inline constexpr int FrameInset = 12;     // the back rectangle lies this far inside the window
inline constexpr int CaptionHeight = 19;  // caption bar and caption row
inline constexpr int CloseButtonSize = 14;
inline constexpr QMargins ShadowOverhang{8, 11, 9, 11};  // shadow past the inset area
inline constexpr QMargins ShadowSlices{16, 20, 16, 18};  // nine-slice margins of the shadow

// The style sheet shared by every dialog; its rules apply below the content area only, so
// message boxes opened over a dialog keep the system look.
QString StyleSheet();

// The soft shadow picture (101 x 78), made once: a blurred dark rounded rectangle with a
// clear middle, drawn as nine slices around the back rectangle.
const QImage& ShadowImage();
// Our check mark, drawn into `rect` (a tick of two strokes).
void PaintCheckMark(QPainter& painter, const QRectF& rect, const QColor& color, qreal width);
// The close button's cross, centred in `rect`.
void PaintCloseCross(QPainter& painter, const QRectF& rect, const QColor& color);
// The current-theme mark of a theme tile: a green disc with a white tick, 30 x 30.
const QImage& CurrentThemeMark();
// A plain fish outline for fish folders without their own "Default.png".
const QImage& FallbackFishPicture();

// Draws what the style sheet leaves to its base style: check-box indicators and the size grip,
// and, inside the content area, buttons, tabs with their page and list rows, whose colours
// fade (THudFades).
class THudStyle : public QProxyStyle {
    Q_OBJECT
public:
    THudStyle();
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;

private:
    void DrawButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void DrawTab(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void DrawTabPage(QPainter* painter, const QTabWidget* tabs) const;
};

// For lists whose rows or tiles are widgets: each widget covers its whole item (the plain
// delegate would fit it into the item's text area).
class TItemWidgetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

// The one style object of all dialogs (made on first use, lives as long as the application).
QStyle* Style();

}  // namespace hud
