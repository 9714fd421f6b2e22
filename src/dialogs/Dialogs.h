// Opening the four dialogs. Each exists at most once: the first request creates it (the
// Themes dialog owned by the main window, the others without owner), stores it in the main
// window's reference for its kind and shows it modelessly in front; a later request while it
// exists only shows it and brings it to the front. A dialog frees itself when closed and its
// destructor clears the reference, so the next request creates a fresh one.
#pragma once

#include <QPointer>
#include <QWidget>

enum class TDialogKind { Themes, AddFish, WidgetMgr, Options };

// The tray menu's four entries (and the first run, which opens Options).
void ShowThemesDialog();
void ShowAddFishDialog();
void ShowWidgetMgrDialog();
void ShowOptionsDialog();

// The main window calls it after a fish was added: the fish manager, if open, lists it.
void UpdateWidgetMgrList();

// The reference of a kind: the main window's member, or one of this module's own while
// there is no main window.
QPointer<QWidget>& DialogReference(TDialogKind kind);
// The open dialog of a kind, or null (a closed one waiting to be freed counts as none).
QWidget* FindDialog(TDialogKind kind);
// Called by each dialog's destructor: empties the reference when it still names `dialog`.
void ClearDialogReference(TDialogKind kind, QWidget* dialog);
