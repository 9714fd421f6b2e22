/*
 * Lists the running fish as rows in a window and closes the fish of an unchecked row after a short
 * delay. UpdateWidgetList asks DialogHooks() for the running fish and AddItem builds a row for
 * each, wiring its check box to lboxRunningChangeCheck. That handler starts a tick of
 * CloseDelayMs, and tmcheckTimer then looks at the box again, closes the fish if it still runs and
 * removes the row. Rows refer to fish through a guarded pointer, so a fish may be freed while its
 * row is still listed.
 */
#include "dialogs/FrmWidgetMgr.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/Dialogs.h"
#include "dialogs/HudLook.h"
#include "widgets/ZubitBase.h"

namespace {
constexpr int RowHeight = 60;
constexpr int CloseDelayMs = 100;
}  // namespace

TWidgetMgrRow::TWidgetMgrRow(TZubitBase* fish, const QString& name, const QString& picture)
    : FFish(fish) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->setSpacing(0);
    check = new QCheckBox(this);
    check->setFixedWidth(24);
    // Checked before AddItem connects the toggled signal, so building a row sets off no handler.
    check->setChecked(true);
    check->setFocusPolicy(Qt::NoFocus);
    img = new QLabel(this);
    img->setFixedSize(64, RowHeight);
    img->setAlignment(Qt::AlignCenter);
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap pixmap(picture);
    // A picture that can't be loaded leaves the label blank but still 64 wide, so the names stay
    // aligned. A 128 x 64 picture becomes 64 x 32.
    if (!pixmap.isNull())
        img->setPixmap(pixmap.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    text = new QLabel(name, this);
    text->setContentsMargins(3, 1, 3, 1);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    text->setWordWrap(false);
    layout->addWidget(check);
    layout->addWidget(img);
    layout->addWidget(text, 1);
}

TZubitBase* TWidgetMgrRow::Fish() const {
    return FFish.data();
}

TfrmWidgetMgr::TfrmWidgetMgr(QWidget* owner) : TfrmHudBase(owner) {
    setObjectName(QStringLiteral("frmWidgetMgr"));
    resize(353, 442);
    setMinimumSize(353, 442);

    auto* layout = new QVBoxLayout(layRoot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lboxRunning = new QListWidget(layRoot);
    lboxRunning->setFocusPolicy(Qt::NoFocus);
    // The delegate gives each row widget the item's full rectangle. A view does not own its
    // delegate, so the list is made its parent here.
    lboxRunning->setItemDelegate(new hud::TItemWidgetDelegate(lboxRunning));
    lboxRunning->setSelectionMode(QAbstractItemView::SingleSelection);
    lboxRunning->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lboxRunning->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Layout1 = new QWidget(layRoot);
    Layout1->setFixedHeight(35);
    auto* bar = new QHBoxLayout(Layout1);
    bar->setContentsMargins(0, 2, 0, 0);  // centred below a 2 px gap under the list
    btCloseAll = new QPushButton(Layout1);
    btCloseAll->setFixedSize(121, 22);
    btCloseAll->setFocusPolicy(Qt::NoFocus);
    bar->addStretch(1);
    bar->addWidget(btCloseAll, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    layout->addWidget(lboxRunning, 1);
    layout->addWidget(Layout1);
    connect(btCloseAll, &QPushButton::clicked, this, &TfrmWidgetMgr::btCloseAllClick);

    // Runs last because it sets the text of btCloseAll, which must exist by then.
    RefreshLang();
}

TfrmWidgetMgr::~TfrmWidgetMgr() {
    ClearDialogReference(TDialogKind::WidgetMgr, this);
}

void TfrmWidgetMgr::RefreshLang() {
    TfrmHudBase::RefreshLang();
    btCloseAll->setText(getlang(QStringLiteral("Close All")));
    FitButton(btCloseAll, 121);
    setWindowTitle(getlang(QStringLiteral("Manage Fishes")));
}

void TfrmWidgetMgr::FormShow() {
    UpdateWidgetList();
}

TWidgetMgrRow* TfrmWidgetMgr::Row(int index) const {
    // An index outside the list yields no item, hence no widget, and the result is null.
    return qobject_cast<TWidgetMgrRow*>(lboxRunning->itemWidget(lboxRunning->item(index)));
}

void TfrmWidgetMgr::UpdateWidgetList() {
    lboxRunning->clear();
    for (TZubitBase* fish : DialogHooks().RunningFish()) AddItem(fish);
}

TWidgetMgrRow* TfrmWidgetMgr::AddItem(TZubitBase* fish) {
    const TWidgetInfo wi = DialogHooks().FishInfo(fish);
    // The row widget shows the name; the item keeps it for accessibility only.
    auto* item = new QListWidgetItem(lboxRunning);
    // Only the height counts: a vertical list stretches its rows to the viewport's width.
    item->setSizeHint(QSize(0, RowHeight));
    item->setData(Qt::AccessibleTextRole, wi.name);
    auto* row = new TWidgetMgrRow(fish, wi.name, GetWidgetDir(wi.folder) + "Default.png");
    lboxRunning->setItemWidget(item, row);
    connect(row->check, &QCheckBox::toggled, this,
            [this, row](bool checked) { lboxRunningChangeCheck(row, checked); });
    return row;
}

void TfrmWidgetMgr::lboxRunningChangeCheck(TWidgetMgrRow* row, bool checked) {
    if (checked) return;  // the pending tick sees the box checked again and keeps the fish
    // The fish goes after the check box's event has returned; each row has its own tick, so
    // unchecking several rows quickly closes every one of them.
    QTimer::singleShot(CloseDelayMs, row, [this, row] { tmcheckTimer(row); });
}

void TfrmWidgetMgr::tmcheckTimer(TWidgetMgrRow* row) {
    if (row->check->isChecked()) return;
    // A fish closed meanwhile from its own menu or by a theme switch is not acted on: its
    // row only goes.
    TZubitBase* fish = row->Fish();
    // Two checks, since a fish can be freed (the pointer is null) or still exist without being
    // among the running ones.
    if (fish && DialogHooks().RunningFish().contains(fish)) DialogHooks().CloseWidget(fish);
    for (int i = 0; i < lboxRunning->count(); ++i) {
        // The row is looked up by its widget, because rows removed since the tick began shift the
        // indexes.
        QListWidgetItem* item = lboxRunning->item(i);
        if (lboxRunning->itemWidget(item) != row) continue;
        // Hidden at once, as the widget outlives its item briefly and would stay visible. takeItem
        // hands the item to the caller, hence the delete.
        row->hide();
        delete lboxRunning->takeItem(i);  // the view frees the row widget a moment later
        break;
    }
}

void TfrmWidgetMgr::btCloseAllClick() {
    lboxRunning->clear();
    DialogHooks().CloseTheme();
    // Comes after CloseTheme, so the save sees what closing left behind.
    DialogHooks().SaveTheme();
}
