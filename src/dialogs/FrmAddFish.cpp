/*
 * Shows the installed fish as picture tiles and acts on the selected one. Each tile carries its
 * catalogue entry as JSON text, and the button handlers decode it again when they need the folder
 * or the whole description. Work outside the window goes through the dialog hooks, except for
 * deleting a fish's folder, which is done here. Any change to the installed fish, by removal or by
 * a dropped package, ends in a rescan that rebuilds all tiles.
 */
#include "dialogs/FrmAddFish.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/Dialogs.h"
#include "dialogs/HudLook.h"
#include "support/Paths.h"
#include "themes/Packages.h"
#include "themes/ThemeDocument.h"
#include "widgets/FishFolder.h"

namespace {

constexpr int TileSize = 120;
constexpr QSize PictureSize(120, 80);
constexpr int PictureTop = 10;
// Roles from Qt::UserRole upwards are free for application data, so the tag can't collide with the
// text, icon or size roles.
constexpr int TagRole = Qt::UserRole + 1;

// The tile's picture: the fish's icon fitted into 120 x 80, 10 pixels below the tile's top.
QPixmap TilePicture(const QString& file) {
    // A missing or unreadable file loads as a null image, which the fallback picture then
    // replaces.
    QImage picture(file);
    if (picture.isNull()) picture = hud::FallbackFishPicture();
    QPixmap canvas(PictureSize.width(), PictureSize.height() + PictureTop);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize fitted = picture.size();  // small icons keep their size, large ones shrink to fit
    if (fitted.width() > PictureSize.width() || fitted.height() > PictureSize.height())
        fitted.scale(PictureSize, Qt::KeepAspectRatio);
    // Centres the picture in the 120 x 80 area below the top margin. For example, a 240 x 80 icon
    // shrinks to 120 x 40 and lands at x = 0, y = 10 + (80 - 40) / 2 = 30.
    const QRect target(QPoint((PictureSize.width() - fitted.width()) / 2,
                              PictureTop + (PictureSize.height() - fitted.height()) / 2),
                       fitted);
    p.drawImage(target, picture);
    return canvas;
}

}  // namespace

TfrmAddFish::TfrmAddFish(QWidget* owner) : TfrmHudBase(owner) {
    setObjectName(QStringLiteral("frmAddFish"));
    resize(571, 360);
    setMinimumSize(571, 360);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(layRoot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lboxAddWdg = new QListWidget(layRoot);
    lboxAddWdg->setViewMode(QListView::IconMode);
    lboxAddWdg->setMovement(QListView::Static);  // no dragging tiles around
    lboxAddWdg->setResizeMode(QListView::Adjust);
    lboxAddWdg->setFlow(QListView::LeftToRight);
    lboxAddWdg->setWrapping(true);
    lboxAddWdg->setGridSize(QSize(TileSize, TileSize));
    lboxAddWdg->setIconSize(QSize(PictureSize.width(), PictureSize.height() + PictureTop));
    // Lets the view measure one item and reuse the result, which holds because AddItem gives every
    // tile the same size hint.
    lboxAddWdg->setUniformItemSizes(true);
    lboxAddWdg->setWordWrap(false);
    lboxAddWdg->setTextElideMode(Qt::ElideRight);
    lboxAddWdg->setFocusPolicy(Qt::NoFocus);
    lboxAddWdg->setSelectionMode(QAbstractItemView::SingleSelection);
    lboxAddWdg->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With the list refusing drops, a package dragged over the tiles is offered to the form, whose
    // own handlers take it.
    lboxAddWdg->setAcceptDrops(false);
    layBottom = new QWidget(layRoot);
    layBottom->setFixedHeight(50);
    auto* bar = new QHBoxLayout(layBottom);
    bar->setContentsMargins(0, 16, 0, 12);
    bar->setSpacing(7);
    auto makeButton = [this](int width) {
        auto* button = new QPushButton(layBottom);
        button->setFixedSize(width, 22);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    btAdd = makeButton(81);
    btdel = makeButton(81);
    btPack = makeButton(81);
    btMore = makeButton(184);
    bar->addWidget(btAdd);
    bar->addWidget(btdel);
    bar->addWidget(btPack);
    bar->addStretch(1);
    bar->addWidget(btMore);
    layout->addWidget(lboxAddWdg, 1);
    layout->addWidget(layBottom);

    // The lambda discards the clicked item; btAddClick works from the current selection, so a
    // double-click and the Add button take the same path.
    connect(lboxAddWdg, &QListWidget::itemDoubleClicked, this, [this] { btAddClick(); });
    connect(btAdd, &QPushButton::clicked, this, &TfrmAddFish::btAddClick);
    connect(btdel, &QPushButton::clicked, this, &TfrmAddFish::btdelClick);
    connect(btPack, &QPushButton::clicked, this, &TfrmAddFish::btPackClick);
    connect(btMore, &QPushButton::clicked, this, &TfrmAddFish::btMoreClick);

    // Must come after the buttons exist, since it sets their texts. Called from a constructor, it
    // runs this class's version even if a subclass overrides it.
    RefreshLang();
}

TfrmAddFish::~TfrmAddFish() {
    // Runs while the object is still a complete TfrmAddFish, before the base destructors, so the
    // slot can still be compared with this pointer.
    ClearDialogReference(TDialogKind::AddFish, this);
}

void TfrmAddFish::RefreshLang() {
    TfrmHudBase::RefreshLang();
    setWindowTitle(getlang(QStringLiteral("Add Fish")));
    btAdd->setText(getlang(QStringLiteral("Add")));
    btMore->setText(getlang(QStringLiteral("Download More Fishes")));
    btdel->setText(getlang(QStringLiteral("Remove")));
    btPack->setText(getlang(QStringLiteral("Pack")));
    FitButton(btAdd, 81);
    FitButton(btdel, 81);
    FitButton(btPack, 81);
    FitButton(btMore, 184);
}

void TfrmAddFish::FormShow() {
    // The constructor leaves the list empty; the tiles are first filled in here.
    UpdateList();
}

void TfrmAddFish::UpdateList() {
    const QList<TWidgetInfo> entries = DialogHooks().ScanWidgets();
    // Deletes every tile, so item pointers obtained before a call to UpdateList must not be used
    // after it.
    lboxAddWdg->clear();
    for (const TWidgetInfo& entry : entries) AddItem(entry);
    // Selecting the first tile gives the buttons something to act on. With no fish installed there
    // is no current item, and their handlers return without effect.
    if (lboxAddWdg->count() > 0) lboxAddWdg->setCurrentRow(0);
}

QListWidgetItem* TfrmAddFish::AddItem(const TWidgetInfo& entry) {
    // Passing the list as parent appends the tile and hands its ownership to the list.
    auto* tile = new QListWidgetItem(lboxAddWdg);
    tile->setText(entry.name);
    tile->setData(TagRole, QString::fromStdString(WidgetInfoToJson(entry).dump()));
    // The same picture when selected: the toolkit's generated "selected" picture is tinted,
    // and the list's highlight alone marks the selection.
    const QPixmap picture = TilePicture(GetWidgetDir(entry.folder) + QStringLiteral("Default.png"));
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    tile->setIcon(icon);
    tile->setSizeHint(QSize(TileSize, TileSize));
    tile->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return tile;
}

std::optional<TWidgetInfo> TfrmAddFish::TileEntry(const QListWidgetItem* tile) {
    if (!tile) return std::nullopt;
    // The last argument turns parse exceptions off. Bad text, including the empty string of a tile
    // without a tag, gives a discarded value that fails the is_object test, so the result is
    // nullopt.
    const TJsonDocument json =
        TJsonDocument::parse(tile->data(TagRole).toString().toStdString(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return WidgetInfoFromJson(json);
}

void TfrmAddFish::AddFish(QListWidgetItem* AItem) {
    if (const auto entry = TileEntry(AItem)) DialogHooks().AddWidget(*entry);
}

void TfrmAddFish::btAddClick() {
    // The current item can be unselected, for instance after a Ctrl+click on it, so both
    // conditions are needed before acting.
    if (QListWidgetItem* tile = lboxAddWdg->currentItem(); tile && tile->isSelected())
        AddFish(tile);
}

void TfrmAddFish::btdelClick() {
    QListWidgetItem* tile = lboxAddWdg->currentItem();
    if (!tile || !tile->isSelected()) return;
    // Translated with a placeholder, so the name never becomes part of the key.
    const QString question = getlang(QStringLiteral("Remove Fish \"%1\"?")).arg(tile->text());
    // Passing false makes No the default button, so pressing Enter by reflex deletes nothing.
    if (!DialogHooks().Confirm(this, question, false)) return;
    const auto entry = TileEntry(tile);
    // A blank or odd folder name would name WidgetsDir itself (or a folder beside it).
    if (!entry || !IsSafeFolderName(entry->folder)) return;
    // The swimming fish of this kind are closed before the folder they came from is removed. The
    // entry is a decoded copy, so it stays usable whatever happens to the tile.
    DialogHooks().CloseWidgetFolder(entry->folder);
    RemoveFolderOrLink(GetWidgetDir(entry->folder));  // a linked fish: the link only
    UpdateList();
}

void TfrmAddFish::btPackClick() {
    if (QListWidgetItem* tile = lboxAddWdg->currentItem(); tile && tile->isSelected())
        if (const auto entry = TileEntry(tile)) DialogHooks().PackWidget(entry->folder);
}

void TfrmAddFish::btMoreClick() {
    DialogHooks().OpenUrl(DialogHooks().DownloadPageUrl());
}

void TfrmAddFish::dragEnterEvent(QDragEnterEvent* event) {
    // Only a path with the fish package extension is accepted. The action is forced to copy so
    // that the drag's source is not told to remove its file, as a move would imply.
    if (HasExtension(DraggedPath(event->mimeData()), QString::fromLatin1(WidgetPackageExt))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmAddFish::dragMoveEvent(QDragMoveEvent* event) {
    // Qt asks again as the pointer moves, and the latest answer decides whether a drop is
    // possible, so the test matches the one on entry.
    if (HasExtension(DraggedPath(event->mimeData()), QString::fromLatin1(WidgetPackageExt))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmAddFish::dropEvent(QDropEvent* event) {
    const QString path = DraggedPath(event->mimeData());
    if (!HasExtension(path, QString::fromLatin1(WidgetPackageExt))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The result is the installed file's path, or "" or "false" when nothing was installed, which
    // is why it is checked to be a real file before its folder name is used.
    const QString result = DialogHooks().ImportWidgetPackage(path);
    // Rebuilds the tiles whether or not the import succeeded, and does so before the new fish is
    // added.
    UpdateList();
    // One fish of the new kind joins the desktop.
    if (!result.isEmpty() && QFileInfo(result).isFile())
        DialogHooks().AddWidgetFolder(ExtractFolderName(result));
}
