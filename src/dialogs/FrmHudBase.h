// The common window of the four dialogs: frameless and per-pixel translucent, with a dark
// rounded frame, a soft shadow, a caption bar that dims while the window is inactive, a round
// close button at the left, the bold title and a size grip. Dialogs put their controls into
// `layRoot`. Any mouse button dragged on the caption, the frame or an empty part of the
// content moves the window; the close button or Escape closes it and it frees itself.
// The shadow lies in a margin around the frame that lets clicks through to the windows
// below. Where translucent pixels would come out black (no compositor), the window is the
// opaque frame alone, its corners cut by a shape; it follows a compositor coming or going.
#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "dialogs/HudLook.h"

class QMimeData;
class QSizeGrip;

// The round close button of the caption; turns white in 0.1 s while the pointer is over it.
class THudCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit THudCloseButton(QWidget* parent);
    QSize sizeHint() const override;
    qreal HoverLevel() const { return FHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void AnimateTo(qreal target);
    QVariantAnimation FAnimation;
    qreal FHover = 0;
};

class TfrmHudBase : public QWidget {
    Q_OBJECT
public:
    // `owner` (may be null) keeps the dialog as a transient window of its own.
    explicit TfrmHudBase(QWidget* owner = nullptr);
    ~TfrmHudBase() override;

    // False from creation until the window has been shown.
    bool IsShowing() const { return FIsShowing; }
    // True while the window is the active window (the caption shows its active look).
    bool IsActive() const { return FIsActive; }
    // True once the window was closed and waits to be freed: a new request makes a new one.
    bool IsClosed() const { return FIsClosed; }
    // 0 = inactive caption look, 1 = active; moves in 0.1 s when the activation changes.
    qreal CaptionLevel() const { return FCaptionLevel; }

    // Sets the caption and control texts through getlang; every dialog calls it at the end
    // of its constructor (and overrides it, calling the base first).
    virtual void RefreshLang();
    static QString getlang(const QString& text);

    THudCloseButton* CloseButton() const { return FCloseButton; }
    QSizeGrip* SizeGrip() const { return FSizeGrip; }

    // The content area: margins left 20, top 40, right 20, bottom 20 unless a dialog sets others.
    QWidget* const layRoot;
    void SetRootMargins(const QMargins& margins);
    QMargins RootMargins() const { return FRootMargins; }

    // The margin between the window's edge and the frame: the shadow's room while
    // translucent, 0 while opaque. Sizes and root margins are given with the margin; the
    // window is that much smaller on each side while opaque.
    int FrameMargin() const { return FInset; }

    // Gives a button with a translated text its design width, or more when the text needs it
    // (padding and outline of the look included).
    static void FitButton(QAbstractButton* button, int designWidth);

protected:
    // Runs at every (non-spontaneous) show, after IsShowing became true.
    virtual void FormShow() {}

    // The path carried by a drag: the first local file, else the text.
    static QString DraggedPath(const QMimeData* data);
    // `path` ends with `extension` (".fwwp"), ignoring letter case.
    static bool HasExtension(const QString& path, const QString& extension);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetActive(bool active);
    bool IsControlAt(const QPoint& pos) const;
    void PlaceChildren();
    void ApplySurface(bool translucent);
    void UpdateShapes();

    THudCloseButton* FCloseButton;
    QSizeGrip* FSizeGrip;
    QMargins FRootMargins{20, 40, 20, 20};
    int FInset = hud::FrameInset;  // see FrameMargin()
    bool FSurfaceApplied = false;
    QVariantAnimation FCaptionAnimation;
    qreal FCaptionLevel = 0;
    bool FIsShowing = false;
    bool FIsActive = false;
    bool FIsClosed = false;
    bool FWasPlaced = false;
    bool FDragging = false;
    QPoint FDragOffset;
};
