// The fish manager: one row per fish swimming now. Unchecking a row takes that fish off the
// desktop 100 ms later (after the check box's own event has returned) unless the row was
// checked again meanwhile; "Close All" empties the desktop without asking.
#pragma once

#include <QListWidget>
#include <QPointer>

#include "dialogs/FrmHudBase.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TZubitBase;

// One row: check box, the fish's picture and its name; stands for one running fish.
class TWidgetMgrRow : public QWidget {
    Q_OBJECT
public:
    TWidgetMgrRow(TZubitBase* fish, const QString& name, const QString& picture);
    TZubitBase* Fish() const;
    QCheckBox* check;
    QLabel* img;
    QLabel* text;

private:
    QPointer<TZubitBase> FFish;  // empty once the fish was freed, however that happened
};

class TfrmWidgetMgr : public TfrmHudBase {
    Q_OBJECT
public:
    explicit TfrmWidgetMgr(QWidget* owner = nullptr);
    ~TfrmWidgetMgr() override;  // clears the main window's reference

    void RefreshLang() override;
    // Rebuilds the rows from the running fish, in their order.
    void UpdateWidgetList();
    TWidgetMgrRow* AddItem(TZubitBase* fish);

    QListWidget* lboxRunning;
    QWidget* Layout1;
    QPushButton* btCloseAll;

    int RowCount() const { return lboxRunning->count(); }
    TWidgetMgrRow* Row(int index) const;

protected:
    void FormShow() override;

private:
    void lboxRunningChangeCheck(TWidgetMgrRow* row, bool checked);
    void tmcheckTimer(TWidgetMgrRow* row);
    void btCloseAllClick();
};
