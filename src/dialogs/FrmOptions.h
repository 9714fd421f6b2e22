// The Options dialog: the program's four switches on "Common", each written the moment it
// is clicked (no OK or Cancel), and the product name, version, user guide and home page on
// "About".
#pragma once

#include "dialogs/FrmHudBase.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class THudLinkLabel;

class TfrmOptions : public TfrmHudBase {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* owner = nullptr);
    ~TfrmOptions() override;  // clears the main window's reference

    void RefreshLang() override;

    QTabWidget* tcOption;
    QWidget* tabCommon;
    QWidget* tabAbout;
    QCheckBox* chkAutorun;
    QCheckBox* chkDblClickShowHide;
    QCheckBox* chkHighPerformanceMode;
    QCheckBox* chkSlowerOnBattery;
    QCheckBox* chbDisplayDesktopIcons;
    QLabel* txtAppName;
    QLabel* Text1;
    THudLinkLabel* lblGuide;  // opens the user guide
    THudLinkLabel* Label1;    // opens the home page; hidden while that is the user guide

private:
    void chkAutorunChange();
    void chkDblClickShowHideChange();
    void chkHighPerformanceModeChange();
    void chkSlowerOnBatteryChange();
    void chbDisplayDesktopIconsChange();
    void Label1Click();
    void lblGuideClick();
};
