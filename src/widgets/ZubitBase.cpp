/*
 * Gives a fish its place, its zoom and its menu, whether it lives as a root layout inside a host
 * or in a window of its own. IsWindow selects the target of each geometry call: the window in
 * window mode, otherwise the root. Zoom is read from and written to the root in both modes. Host,
 * root and window are held by QPointer, so each method checks for null and does nothing once its
 * target is gone. The menu is built once in the constructor, and its clicks end in SetZoom() or in
 * calls to the aquarium.
 */
#include "widgets/ZubitBase.h"

#include <QAction>
#include <QMenu>

#include <cmath>

#include "app/Aquarium.h"
#include "controls/ControlHost.h"
#include "support/LanguageTable.h"

TZubitBase::TZubitBase(TControlHost* AOwner, bool AIsWindow) : FOwner(AOwner) {
    IsWindow = AIsWindow;
    InitPopupMenu();
    FRoot = new TXLayout();
    if (IsWindow) {
        // Created without a parent, so this widget has to free the window itself, which Close()
        // does.
        FWidgetForm = new TControlHost(nullptr);
        FWidgetForm->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        FWidgetForm->setAttribute(Qt::WA_TranslucentBackground);
        FWidgetForm->AddControl(FRoot);
        FRoot->SetAlign(TAlignLayout::Client);
    } else if (FOwner) {
        FOwner->AddControl(FRoot);
    }
}

// Close() may have run already: the guarded pointers are null by then, and deleting null does
// nothing. Deleting the menu also frees the actions that belong to it.
TZubitBase::~TZubitBase() {
    Close();
    delete FRoot.data();  // a root that never found a host
    delete pm;
}

// ---- geometry -------------------------------------------------------------------------

int TZubitBase::Left() const {
    if (IsWindow) return FWidgetForm ? FWidgetForm->x() : 0;
    return FRoot ? static_cast<int>(FRoot->X()) : 0;
}

int TZubitBase::Top() const {
    if (IsWindow) return FWidgetForm ? FWidgetForm->y() : 0;
    return FRoot ? static_cast<int>(FRoot->Y()) : 0;
}

int TZubitBase::Width() const {
    if (IsWindow) return FWidgetForm ? FWidgetForm->width() : 0;
    return FRoot ? static_cast<int>(FRoot->Width()) : 0;
}

int TZubitBase::Height() const {
    if (IsWindow) return FWidgetForm ? FWidgetForm->height() : 0;
    return FRoot ? static_cast<int>(FRoot->Height()) : 0;
}

void TZubitBase::SetLeft(int value) {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->move(value, FWidgetForm->y());
    } else if (FRoot) {
        FRoot->SetX(static_cast<float>(value));
    }
}

void TZubitBase::SetTop(int value) {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->move(FWidgetForm->x(), value);
    } else if (FRoot) {
        FRoot->SetY(static_cast<float>(value));
    }
}

void TZubitBase::SetWidth(int value) {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->resize(value, FWidgetForm->height());
    } else if (FRoot) {
        FRoot->SetWidth(static_cast<float>(value));
    }
}

void TZubitBase::SetHeight(int value) {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->resize(FWidgetForm->width(), value);
    } else if (FRoot) {
        FRoot->SetHeight(static_cast<float>(value));
    }
}

void TZubitBase::setBounds(int l, int t, int w, int h) {
    if (IsWindow) {
        // Moves and resizes in one call, so the window does not pass through a state with the new
        // position and the old size.
        if (FWidgetForm) FWidgetForm->setGeometry(l, t, w, h);
    } else if (FRoot) {
        FRoot->SetBounds(static_cast<float>(l), static_cast<float>(t), static_cast<float>(w),
                         static_cast<float>(h));
    }
}

void TZubitBase::show() {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->show();
    } else if (FRoot) {
        FRoot->SetVisible(true);
    }
}

void TZubitBase::Hide() {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->hide();
    } else if (FRoot) {
        FRoot->SetVisible(false);
    }
}

void TZubitBase::BringTofront() {
    if (IsWindow) {
        if (FWidgetForm) FWidgetForm->raise();
    } else if (FRoot) {
        FRoot->BringToFront();
    }
}

void TZubitBase::Close() {
    if (IsWindow) {
        delete FWidgetForm.data();  // takes the root with it
    } else {
        delete FRoot.data();  // takes every picture with it
    }
}

float TZubitBase::Zoom() const {
    return FRoot ? static_cast<float>(FRoot->Scale().x()) : 1.0f;
}

void TZubitBase::SetZoom(float value) {
    // The comparison is exact, so even a tiny difference counts as a change. When the scale
    // already equals `value`, wi.zoom is left as it was.
    if (!FRoot || static_cast<float>(FRoot->Scale().x()) == value) return;
    wi.zoom = value;
    FRoot->SetScale(value, value);
}

// ---- menu -----------------------------------------------------------------------------

void TZubitBase::InitPopupMenu() {
    pm = new QMenu();
    connect(pm, &QMenu::aboutToShow, this, [this] { PmOnPopup(pm); });

    QMenu* zoomMenu = pm->addMenu(TranslateText(QStringLiteral("Zoom")));
    miZoom = zoomMenu->menuAction();
    miZoom->setData(0);
    for (int i = 0; i < ZoomItemCount; ++i) {
        // Runs from 200 for i = 0 down to 200 - 180 = 20 for i = 18. ZoomItemCount and this
        // formula have to change together.
        const int percent = 200 - 10 * i;
        QAction* item = zoomMenu->addAction(QString::number(percent) + QLatin1Char('%'));
        item->setData(percent);
        item->setCheckable(true);
        // The item is captured because ZoomMenuClick() reads the percentage from its data, not
        // from its translated or formatted text.
        connect(item, &QAction::triggered, this, [this, item] { ZoomMenuClick(item); });
        FZoomItems[static_cast<std::size_t>(i)] = item;
    }
    miClone = pm->addAction(TranslateText(QStringLiteral("Clone")));
    connect(miClone, &QAction::triggered, this, [this] { CloneMenuOnClick(miClone); });
    miClose = pm->addAction(TranslateText(QStringLiteral("Close")));
    connect(miClose, &QAction::triggered, this, [this] { CloseMenuOnClick(miClose); });
}

void TZubitBase::DoPopupMenu() {
    // Not modal: the menu's clicks arrive from the event loop after the press has returned.
    if (pm) pm->popup(TControlHost::PointerPos());
}

void TZubitBase::PmOnPopup(QObject*) {
    if (!FRoot) return;
    // Rounding is needed because most of these zooms have no exact float: 0.7f times 100 is
    // slightly below 70 and would be cut to 69, leaving no item checked. A zoom of 1.25 gives 125,
    // which matches no item.
    const long percent = std::lround(static_cast<double>(Zoom()) * 100.0);
    // A click toggles a checkable item, so the marks are set anew at each opening. setChecked()
    // does not emit triggered, hence no zoom change results from it.
    for (QAction* item : FZoomItems) item->setChecked(item->data().toInt() == percent);
}

void TZubitBase::ZoomMenuClick(QAction* sender) {
    if (!sender) return;
    SetZoom(static_cast<float>(sender->data().toInt()) / 100.0f);
}

void TZubitBase::CloneMenuOnClick(QObject*) {
    // The explicit copy keeps the new fish's data separate from this one's `wi`.
    if (Aquarium) Aquarium->AddWidget(TWidgetInfo(wi));
}

void TZubitBase::CloseMenuOnClick(QObject*) {
    if (Aquarium) Aquarium->CloseWidgetThread(this);
}
