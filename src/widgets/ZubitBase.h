// One fish on the desktop as a widget: a transparent root layout that carries the fish's
// pictures inside the aquarium window, where it stands and how much it is zoomed, and the
// fish's own pop-up menu (Zoom, Clone, Close) opened by a right press on a picture.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

#include "controls/ControlHost.h"
#include "controls/XSimpleImage.h"
#include "support/SharedTypes.h"
#include "widgets/XLayout.h"

class QAction;
class QMenu;

class TZubitBase : public QObject, public IWidgetIntf {
    Q_OBJECT
public:
    // Zoom items of the menu, 200% down to 20% in steps of 10.
    static constexpr int ZoomItemCount = 19;

    // The root goes into `AOwner` as a top-level control, or, in window mode, into a
    // frameless window of its own. The widget is not a Qt child of `AOwner`: the list of
    // running fish owns it alone, and the references to host and root are guarded, so
    // freeing the host first leaves the widget without a host rather than dangling.
    TZubitBase(TControlHost* AOwner, bool AIsWindow);
    ~TZubitBase() override;

    QMenu* pm = nullptr;        // the fish's menu, owned
    QAction* miZoom = nullptr;  // the "Zoom" submenu item, owned by pm
    QAction* miClone = nullptr;
    QAction* miClose = nullptr;
    TWidgetInfo wi;  // what the fish was made from; zoom follows Zoom, x/y follow saves
    bool IsWindow = false;
    QString name;  // left empty

    TXLayout* Root() const { return FRoot.data(); }
    TControlHost* Owner() const { return FOwner.data(); }
    TControlHost* WidgetForm() const { return FWidgetForm.data(); }
    // The items of the Zoom submenu, largest first; their data() is the percentage.
    const std::array<QAction*, ZoomItemCount>& ZoomItems() const { return FZoomItems; }

    // ---- geometry (do nothing, read 0, without a host) ---------------------------------
    // Whole pixels, truncated toward zero: a root at x = -12.7 reads -12.
    int Left() const;
    int Top() const;
    // Unscaled size; on screen the fish covers Width × Zoom by Height × Zoom.
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void setBounds(int l, int t, int w, int h);
    void show();
    void Hide();
    void BringTofront();
    // Frees the host (the root with every picture, or the own window) and forgets it.
    void Close();

    // The root's scale, applied about its top-left corner; 1.0 without a root. Writing a
    // different value also records it in wi.zoom.
    float Zoom() const;
    void SetZoom(float value);

    // ---- menu --------------------------------------------------------------------------
    void InitPopupMenu();
    // Shows the menu at the mouse cursor (called by the pictures on a right press).
    void DoPopupMenu() override;
    // Checks the zoom item that matches the current zoom (none when no item does).
    void PmOnPopup(QObject* Sender);
    void ZoomMenuClick(QAction* sender);
    // Adds a copy of wi: the place of the last save or load, not the current one.
    void CloneMenuOnClick(QObject* sender);
    // Hides the fish now and frees it once the menu's click handling is over.
    void CloseMenuOnClick(QObject* sender);

private:
    QPointer<TControlHost> FOwner;
    QPointer<TXLayout> FRoot;
    QPointer<TControlHost> FWidgetForm;
    std::array<QAction*, ZoomItemCount> FZoomItems{};
};
