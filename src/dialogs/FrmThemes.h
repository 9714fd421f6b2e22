// The Themes dialog: every installed theme as a picture tile with the current one marked.
// Switches the desktop to a theme (refreshing that theme's preview picture from a snapshot
// of the desktop), makes a preview, packs a theme, deletes themes through each tile's check
// box, opens the download page, and installs theme packages dropped on the window.
#pragma once

#include <QImage>
#include <QListWidget>

#include "dialogs/FrmHudBase.h"
#include "support/SharedTypes.h"

class QCheckBox;
class QPushButton;

// One theme tile (at least 250 wide, 200 high): a faint back, the delete check box along the left
// edge, the picture, the name along the bottom and the current-theme mark at the lower right.
class TThemeTile : public QWidget {
    Q_OBJECT
public:
    TThemeTile(const TFWKThemeInfo& entry, QWidget* parent = nullptr);

    QString Name() const { return FName; }      // display name
    QString Folder() const { return FFolder; }  // the tile's tag: the theme's folder name
    bool IsCurrent() const { return FCurrent; }
    void SetCurrent(bool value);
    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& picture);
    // Loads preview.jpg, preview.png or wall.jpg from the theme folder, the first that exists.
    void LoadPicture();

    QCheckBox* check;
    // Set while the dialog checks the box again itself, so the change asks nothing.
    int checkTag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FName, FFolder;
    QImage FPicture;
    bool FCurrent = false;
};

class TFrmThemes : public TfrmHudBase {
    Q_OBJECT
public:
    explicit TFrmThemes(QWidget* owner = nullptr);
    ~TFrmThemes() override;  // clears the main window's reference

    void RefreshLang() override;
    void UpdateList();
    TThemeTile* AddItem(const TFWKThemeInfo& entry);
    void UpdateCurThemeFlag(const QString& aThemeName);
    TThemeTile* getCurThemeItem() const;
    // Switches the desktop to the theme and refreshes its preview; input is ignored meanwhile.
    void ChangeTheme(const QString& aThemeName);

    // False until the first list was built after showing.
    bool IsInited = false;

    QListWidget* lboxTheme;
    QWidget* Layout1;
    QPushButton* btLoad;
    QPushButton* btPack;
    QPushButton* btMakePreview;
    QPushButton* btMore;

    int TileCount() const { return lboxTheme->count(); }
    TThemeTile* Tile(int index) const;
    TThemeTile* SelectedTile() const;

    void btLoadClick();
    void btMakePreviewClick();
    void btPackClick();
    void btMoreClick();

protected:
    void FormShow() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollToCurrentTheme();
    void LayoutTiles();
    void lboxThemeChange();
    void lboxThemeChangeCheck(TThemeTile* tile, bool checked);
    void tmcheckTimer(TThemeTile* tile);
};
