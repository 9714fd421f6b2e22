// The Add Fish dialog: every installed fish as a tile (newest first). Adds one more fish of
// the selected kind to the desktop, removes an installed fish from the disk, packs one into a
// fish package, opens the download page, and installs fish packages dropped on the window.
#pragma once

#include <QListWidget>
#include <optional>

#include "dialogs/FrmHudBase.h"
#include "support/SharedTypes.h"

class QPushButton;

class TfrmAddFish : public TfrmHudBase {
    Q_OBJECT
public:
    explicit TfrmAddFish(QWidget* owner = nullptr);
    ~TfrmAddFish() override;  // clears the main window's reference

    void RefreshLang() override;
    // Rescans the installed fish and rebuilds the tiles; the first tile is selected.
    void UpdateList();
    QListWidgetItem* AddItem(const TWidgetInfo& entry);
    // One more fish of the tile's kind on the desktop; the dialog stays open.
    void AddFish(QListWidgetItem* AItem);
    // The catalogue entry a tile carries (its tag, JSON text); none when unreadable.
    static std::optional<TWidgetInfo> TileEntry(const QListWidgetItem* tile);

    QListWidget* lboxAddWdg;
    QWidget* layBottom;
    QPushButton* btAdd;
    QPushButton* btdel;
    QPushButton* btPack;
    QPushButton* btMore;

    void btAddClick();
    void btdelClick();
    void btPackClick();
    void btMoreClick();

protected:
    void FormShow() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
