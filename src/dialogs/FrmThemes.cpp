#include "dialogs/FrmThemes.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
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

constexpr QSize TileSize(250, 200);  // the narrowest tile; tiles widen to fill each row
constexpr int Padding = 5;
constexpr int CheckWidth = 20;
constexpr int TextHeight = 20;
constexpr int DeleteDelayMs = 100;
constexpr int PreviewWidth = 400;
// The theme every other one falls back to: it is never deleted.
const QString DefaultTheme = QStringLiteral("Default");

// Leaves the dialog enabled again however the work ends.
class TInputBlock {
public:
    explicit TInputBlock(QWidget* dialog) : FDialog(dialog) { FDialog->setEnabled(false); }
    ~TInputBlock() { FDialog->setEnabled(true); }

private:
    QWidget* FDialog;
};

}  // namespace

// ---- tile ------------------------------------------------------------------------------

TThemeTile::TThemeTile(const TFWKThemeInfo& entry, QWidget* parent)
    : QWidget(parent), FName(entry.name), FFolder(entry.folder) {
    setFixedSize(TileSize);  // the dialog widens it to share the list's rows
    check = new QCheckBox(this);
    check->setGeometry(Padding, Padding, CheckWidth, TileSize.height() - 2 * Padding);
    check->setChecked(true);
    check->setFocusPolicy(Qt::NoFocus);
}

void TThemeTile::SetCurrent(bool value) {
    if (value == FCurrent) return;
    FCurrent = value;
    update();
}

void TThemeTile::SetPicture(const QImage& picture) {
    FPicture = picture;
    update();
}

void TThemeTile::LoadPicture() {
    const QString folder = ThemesDir + FFolder + PathDelim;
    for (const char* name : {"preview.jpg", "preview.png", "wall.jpg"}) {
        const QString file = folder + QLatin1String(name);
        if (QFileInfo::exists(file)) {
            SetPicture(QImage(file));
            return;
        }
    }
    SetPicture(QImage());
}

void TThemeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect content = rect().adjusted(Padding, Padding, -Padding, -Padding);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x0ADFDFDF));
    p.drawRoundedRect(QRectF(content), 3, 3);

    const QRect text(content.left() + CheckWidth + 3, content.bottom() + 1 - TextHeight + 1,
                     content.width() - CheckWidth - 6, TextHeight - 2);
    const QRect picture(content.left() + CheckWidth + 2, content.top() + 2,
                        content.width() - CheckWidth - 4, content.height() - TextHeight - 2);
    if (!FPicture.isNull()) {
        const QSize fitted = FPicture.size().scaled(picture.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(picture.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FPicture);
    }
    p.setPen(QColor::fromRgba(hud::ItemTextColor));
    p.setFont(font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(FName, Qt::ElideRight, text.width()));
    if (FCurrent) {
        const QRect mark(content.right() + 1 - 35, content.bottom() + 1 - 37, 35, 37);
        p.drawImage(mark, hud::CurrentThemeMark());
    }
}

// ---- dialog ----------------------------------------------------------------------------

TFrmThemes::TFrmThemes(QWidget* owner) : TfrmHudBase(owner) {
    setObjectName(QStringLiteral("frmThemes"));
    resize(640, 480);
    setMinimumSize(640, 480);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(layRoot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lboxTheme = new QListWidget(layRoot);
    lboxTheme->setViewMode(QListView::IconMode);
    lboxTheme->setMovement(QListView::Static);
    lboxTheme->setResizeMode(QListView::Adjust);
    lboxTheme->setFlow(QListView::LeftToRight);
    lboxTheme->setWrapping(true);
    lboxTheme->setGridSize(TileSize);
    lboxTheme->setUniformItemSizes(true);
    lboxTheme->setFocusPolicy(Qt::NoFocus);
    lboxTheme->setItemDelegate(new hud::TItemWidgetDelegate(lboxTheme));
    lboxTheme->setSelectionMode(QAbstractItemView::SingleSelection);
    lboxTheme->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lboxTheme->setAcceptDrops(false);
    lboxTheme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar coming and going would change the rows' width and lay them out again.
    lboxTheme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lboxTheme->viewport()->installEventFilter(this);  // tiles follow the list's width
    Layout1 = new QWidget(layRoot);
    Layout1->setFixedHeight(36);
    auto* bar = new QHBoxLayout(Layout1);
    bar->setContentsMargins(0, 8, 1, 6);
    bar->setSpacing(8);
    auto makeButton = [this](int width) {
        auto* button = new QPushButton(Layout1);
        button->setFixedSize(width, 22);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    btLoad = makeButton(100);
    btPack = makeButton(100);
    btMakePreview = makeButton(100);
    btMore = makeButton(159);
    bar->addWidget(btLoad);
    bar->addWidget(btPack);
    bar->addWidget(btMakePreview);
    bar->addStretch(1);
    bar->addWidget(btMore);
    layout->addWidget(lboxTheme, 1);
    layout->addWidget(Layout1);

    connect(lboxTheme, &QListWidget::itemDoubleClicked, this, [this] { btLoadClick(); });
    connect(lboxTheme, &QListWidget::itemSelectionChanged, this, &TFrmThemes::lboxThemeChange);
    connect(btLoad, &QPushButton::clicked, this, &TFrmThemes::btLoadClick);
    connect(btPack, &QPushButton::clicked, this, &TFrmThemes::btPackClick);
    connect(btMakePreview, &QPushButton::clicked, this, &TFrmThemes::btMakePreviewClick);
    connect(btMore, &QPushButton::clicked, this, &TFrmThemes::btMoreClick);

    RefreshLang();
}

TFrmThemes::~TFrmThemes() {
    ClearDialogReference(TDialogKind::Themes, this);
}

void TFrmThemes::RefreshLang() {
    TfrmHudBase::RefreshLang();
    setWindowTitle(getlang(QStringLiteral("Themes")));
    btLoad->setText(getlang(QStringLiteral("Load Theme")));
    btMore->setText(getlang(QStringLiteral("Download More Themes")));
    btMakePreview->setText(getlang(QStringLiteral("Make Preview")));
    btPack->setText(getlang(QStringLiteral("Pack")));
    FitButton(btLoad, 100);
    FitButton(btPack, 100);
    FitButton(btMakePreview, 100);
    FitButton(btMore, 159);
}

void TFrmThemes::FormShow() {
    UpdateList();
    IsInited = true;
    // At the dialog's size only the first row shows whole: the current theme is brought into
    // view, its name and mark included.
    ScrollToCurrentTheme();
}

void TFrmThemes::ScrollToCurrentTheme() {
    for (int i = 0; i < lboxTheme->count(); ++i)
        if (Tile(i) == getCurThemeItem()) {
            lboxTheme->scrollToItem(lboxTheme->item(i), QAbstractItemView::EnsureVisible);
            return;
        }
}

void TFrmThemes::LayoutTiles() {
    // As many columns as tiles of the narrowest width fit, widened to share the whole row.
    // (The scroll bar stays, so the rows are laid out in the viewport's width; a row wraps
    // before an item would reach past its last pixel column.)
    const int width = lboxTheme->viewport()->width() - 1;
    const int columns = qMax(1, width / TileSize.width());
    const QSize size(qMax(TileSize.width(), width / columns), TileSize.height());
    if (lboxTheme->gridSize() == size) return;
    lboxTheme->setGridSize(size);
    for (int i = 0; i < lboxTheme->count(); ++i) {
        lboxTheme->item(i)->setSizeHint(size);
        if (TThemeTile* tile = Tile(i)) tile->setFixedSize(size);
    }
}

bool TFrmThemes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lboxTheme->viewport() && event->type() == QEvent::Resize) LayoutTiles();
    return TfrmHudBase::eventFilter(watched, event);
}

TThemeTile* TFrmThemes::Tile(int index) const {
    return qobject_cast<TThemeTile*>(lboxTheme->itemWidget(lboxTheme->item(index)));
}

TThemeTile* TFrmThemes::SelectedTile() const {
    QListWidgetItem* item = lboxTheme->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    return qobject_cast<TThemeTile*>(lboxTheme->itemWidget(item));
}

void TFrmThemes::UpdateList() {
    const QList<TFWKThemeInfo> entries = DialogHooks().ScanThemes();
    lboxTheme->clear();
    for (const TFWKThemeInfo& entry : entries) AddItem(entry);
    UpdateCurThemeFlag(ThemeName);
}

TThemeTile* TFrmThemes::AddItem(const TFWKThemeInfo& entry) {
    // The tile paints the name itself; the item keeps it for accessibility only.
    auto* item = new QListWidgetItem(lboxTheme);
    item->setSizeHint(lboxTheme->gridSize());
    item->setData(Qt::UserRole, entry.folder);
    item->setData(Qt::AccessibleTextRole, entry.name);
    auto* tile = new TThemeTile(entry);
    tile->setFixedSize(lboxTheme->gridSize());
    tile->SetCurrent(entry.folder == ThemeName);
    if (entry.folder == DefaultTheme) {
        // The theme a deletion falls back to stays.
        tile->check->setEnabled(false);
        tile->check->setToolTip(getlang(QStringLiteral("The default theme cannot be deleted.")));
    }
    tile->LoadPicture();
    lboxTheme->setItemWidget(item, tile);
    connect(tile->check, &QCheckBox::toggled, this,
            [this, tile](bool checked) { lboxThemeChangeCheck(tile, checked); });
    return tile;
}

void TFrmThemes::UpdateCurThemeFlag(const QString& aThemeName) {
    if (aThemeName.isEmpty()) return;
    for (int i = 0; i < lboxTheme->count(); ++i)
        if (TThemeTile* tile = Tile(i)) tile->SetCurrent(tile->Folder() == aThemeName);
}

TThemeTile* TFrmThemes::getCurThemeItem() const {
    for (int i = 0; i < lboxTheme->count(); ++i)
        if (TThemeTile* tile = Tile(i); tile && tile->Folder() == ThemeName) return tile;
    return nullptr;
}

void TFrmThemes::lboxThemeChange() {
    if (!IsInited) return;
    if (TThemeTile* tile = SelectedTile()) btMakePreview->setVisible(tile->Folder() == ThemeName);
}

void TFrmThemes::btLoadClick() {
    if (TThemeTile* tile = SelectedTile()) ChangeTheme(tile->Folder());
}

void TFrmThemes::ChangeTheme(const QString& aThemeName) {
    TInputBlock block(this);
    DialogHooks().SaveTheme();  // the places of the fish of the theme being left
    DialogHooks().LoadTheme(aThemeName, true);
    UpdateCurThemeFlag(aThemeName);
    btMakePreview->setVisible(aThemeName == ThemeName);
    // Every switch refreshes the preview of the theme now shown; a theme whose document went
    // away meanwhile did not load, and the previous theme's preview stays as it was.
    if (aThemeName == ThemeName) btMakePreviewClick();
}

void TFrmThemes::btMakePreviewClick() {
    TThemeTile* tile = getCurThemeItem();
    if (!tile) return;
    // Only the theme the desktop shows gets a picture of the desktop.
    const QString folder = ThemesDir + tile->Folder() + PathDelim;
    if (CurThemeDir != folder) return;
    const QString path = folder + QStringLiteral("preview.jpg");
    const QImage snapshot = DialogHooks().MakeSnap();
    if (!snapshot.isNull() && snapshot.width() > 0) {
        // 400 pixels wide in the desktop's proportions.
        const int height = int(double(PreviewWidth) / snapshot.width() * snapshot.height());
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded first and put in place whole: a save cut short (the program killed, a full
        // disk) keeps the previous picture instead of leaving half of one.
        if (snapshot
                .scaled(PreviewWidth, qMax(1, height), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation)
                .save(&buffer, "JPG"))
            WriteFileAtomically(path, jpeg);
    }
    if (QFileInfo::exists(path)) tile->SetPicture(QImage(path));
}

void TFrmThemes::btPackClick() {
    if (!IsInited) return;
    TThemeTile* tile = SelectedTile();
    if (!tile) return;
    TInputBlock block(this);
    DialogHooks().PackTheme(tile->Folder());
}

void TFrmThemes::btMoreClick() {
    DialogHooks().OpenUrl(DialogHooks().DownloadPageUrl());
}

void TFrmThemes::lboxThemeChangeCheck(TThemeTile* tile, bool checked) {
    if (checked || tile->checkTag == 1) return;
    // Translated with a placeholder, so the name never becomes part of the key.
    const QString question = getlang(QStringLiteral("Delete Theme \"%1\"?")).arg(tile->Name());
    if (tile->Folder() != DefaultTheme && DialogHooks().Confirm(this, question, false)) {
        // The tile owns the check box whose event is running: it goes one tick later.
        QTimer::singleShot(DeleteDelayMs, tile, [this, tile] { tmcheckTimer(tile); });
        return;
    }
    tile->checkTag = 1;
    tile->check->setChecked(true);
    tile->checkTag = 0;
}

void TFrmThemes::tmcheckTimer(TThemeTile* tile) {
    tile->hide();
    const QString folder = tile->Folder();
    // Whichever theme goes, the desktop shows "Default" afterwards; the places of the fish
    // swimming now are kept first.
    DialogHooks().SaveTheme();
    DialogHooks().LoadTheme(DefaultTheme, true);
    if (IsSafeFolderName(folder) && folder != DefaultTheme) DialogHooks().DeleteTheme(folder);
    for (int i = 0; i < lboxTheme->count(); ++i) {
        if (Tile(i) != tile) continue;
        delete lboxTheme->takeItem(i);  // the view frees the tile a moment later
        break;
    }
    // The mark follows the desktop, which now shows "Default".
    UpdateCurThemeFlag(ThemeName);
}

void TFrmThemes::dragEnterEvent(QDragEnterEvent* event) {
    if (HasExtension(DraggedPath(event->mimeData()), QString::fromLatin1(ThemePackageExt))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFrmThemes::dragMoveEvent(QDragMoveEvent* event) {
    if (HasExtension(DraggedPath(event->mimeData()), QString::fromLatin1(ThemePackageExt))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFrmThemes::dropEvent(QDropEvent* event) {
    const QString path = DraggedPath(event->mimeData());
    if (!HasExtension(path, QString::fromLatin1(ThemePackageExt))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString result = DialogHooks().ImportThemePackage(path);
    UpdateList();
    // The new theme is shown at once and gets its preview.
    if (!result.isEmpty() && QFileInfo(result).isFile()) ChangeTheme(ExtractFolderName(result));
}
