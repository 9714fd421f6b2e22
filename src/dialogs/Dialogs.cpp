/*
 * Opens the four dialogs and keeps one reference slot for each kind. The show, find and clear
 * functions all reach their slot through one lookup, which picks the main window's member or a
 * local array. The slots are QPointers, so a destroyed dialog reads as null.
 */
#include "dialogs/Dialogs.h"

#include "app/FrmFinnwick.h"
#include "dialogs/FrmAddFish.h"
#include "dialogs/FrmOptions.h"
#include "dialogs/FrmThemes.h"
#include "dialogs/FrmWidgetMgr.h"

namespace {

// Indexed by the value of TDialogKind, so the size must grow with the enumeration.
QPointer<QWidget> OwnReferences[4];

template <class TForm>
void ShowDialog(TDialogKind kind, QWidget* owner) {
    QPointer<QWidget>& reference = DialogReference(kind);
    // FindDialog also empties the slot of a closed dialog. As `reference` is that same slot, the
    // new form is stored where later calls look.
    if (!FindDialog(kind)) reference = new TForm(owner);
    QWidget* dialog = reference.data();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

QPointer<QWidget>& DialogReference(TDialogKind kind) {
    if (frmFinnwick) {
        switch (kind) {
            case TDialogKind::Themes:
                return frmFinnwick->frmThemes;
            case TDialogKind::AddFish:
                return frmFinnwick->frmAddFish;
            case TDialogKind::WidgetMgr:
                return frmFinnwick->frmWidgetMgr;
            case TDialogKind::Options:
                return frmFinnwick->frmOptions;
        }
    }
    return OwnReferences[int(kind)];
}

QWidget* FindDialog(TDialogKind kind) {
    QPointer<QWidget>& reference = DialogReference(kind);
    // A dialog closed a moment ago is freed at the next turn of the event loop; it no longer
    // counts, so the next request makes a new one.
    if (auto* hud = qobject_cast<TfrmHudBase*>(reference.data()); hud && hud->IsClosed())
        reference = nullptr;
    return reference.data();
}

void ClearDialogReference(TDialogKind kind, QWidget* dialog) {
    QPointer<QWidget>& reference = DialogReference(kind);
    // A closed dialog may be destroyed after its successor took the slot; the comparison keeps the
    // successor's reference intact.
    if (reference.data() == dialog || reference.isNull()) reference = nullptr;
}

void ShowThemesDialog() {
    ShowDialog<TFrmThemes>(TDialogKind::Themes, frmFinnwick);
}
void ShowAddFishDialog() {
    ShowDialog<TfrmAddFish>(TDialogKind::AddFish, nullptr);
}
void ShowWidgetMgrDialog() {
    ShowDialog<TfrmWidgetMgr>(TDialogKind::WidgetMgr, nullptr);
}
void ShowOptionsDialog() {
    ShowDialog<TfrmOptions>(TDialogKind::Options, nullptr);
}

void UpdateWidgetMgrList() {
    // Goes through FindDialog, so an unopened manager is not created just to be refreshed.
    if (auto* manager = qobject_cast<TfrmWidgetMgr*>(FindDialog(TDialogKind::WidgetMgr)))
        manager->UpdateWidgetList();
}
