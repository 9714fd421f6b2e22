#include "dialogs/FrmOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/Dialogs.h"
#include "support/Settings.h"

namespace {

QCheckBox* MakeCheckBox(QWidget* tab, int x, int y, int w, int h) {
    auto* box = new QCheckBox(tab);
    box->setGeometry(x, y, w, h);
    return box;
}

}  // namespace

TfrmOptions::TfrmOptions(QWidget* owner) : TfrmHudBase(owner) {
    setObjectName(QStringLiteral("frmOptions"));
    resize(596, 409);
    setMinimumSize(596, 409);
    SetRootMargins(QMargins(25, 45, 25, 25));

    auto* rootLayout = new QVBoxLayout(layRoot);
    rootLayout->setContentsMargins(8, 8, 8, 8);
    tcOption = new QTabWidget(layRoot);
    rootLayout->addWidget(tcOption);

    tabCommon = new QWidget();
    chkAutorun = MakeCheckBox(tabCommon, 32, 32, 465, 19);
    chkDblClickShowHide = MakeCheckBox(tabCommon, 32, 63, 449, 19);
    chkHighPerformanceMode = MakeCheckBox(tabCommon, 32, 94, 449, 19);
    chbDisplayDesktopIcons = MakeCheckBox(tabCommon, 33, 125, 400, 19);
    chkSlowerOnBattery = MakeCheckBox(tabCommon, 32, 156, 449, 19);
    tcOption->addTab(tabCommon, QString());

    tabAbout = new QWidget();
    auto* aboutLayout = new QVBoxLayout(tabAbout);
    aboutLayout->setContentsMargins(0, 0, 0, 0);
    aboutLayout->setSpacing(0);
    txtAppName = new QLabel(tabAbout);
    txtAppName->setFixedHeight(81);
    txtAppName->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont big = txtAppName->font();
    big.setPointSize(36);
    txtAppName->setFont(big);
    txtAppName->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    Text1 = new QLabel(QStringLiteral("Ver 2.1"), tabAbout);  // the same whatever the build
    Text1->setFixedHeight(32);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    Label1 = new QLabel(tabAbout);
    Label1->setFixedHeight(96);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(false);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    Label1->installEventFilter(this);
    aboutLayout->addWidget(txtAppName);
    aboutLayout->addWidget(Text1);
    aboutLayout->addWidget(Label1);
    aboutLayout->addStretch(1);
    tcOption->addTab(tabAbout, QString());

    RefreshLang();
    tcOption->setCurrentIndex(0);
    // Reading the values fires the change handlers, which do nothing before the first show.
    chkAutorun->setChecked(AutoRun);
    chkDblClickShowHide->setChecked(IsDblClickShowHide);
    chkHighPerformanceMode->setChecked(IsHighPerformanceMode);
    chbDisplayDesktopIcons->setChecked(IsDisplayDesktopIcons);
    chkSlowerOnBattery->setChecked(IsSlowerOnBattery);

    connect(chkAutorun, &QCheckBox::toggled, this, &TfrmOptions::chkAutorunChange);
    connect(chkDblClickShowHide, &QCheckBox::toggled, this,
            &TfrmOptions::chkDblClickShowHideChange);
    connect(chkHighPerformanceMode, &QCheckBox::toggled, this,
            &TfrmOptions::chkHighPerformanceModeChange);
    connect(chbDisplayDesktopIcons, &QCheckBox::toggled, this,
            &TfrmOptions::chbDisplayDesktopIconsChange);
    connect(chkSlowerOnBattery, &QCheckBox::toggled, this, &TfrmOptions::chkSlowerOnBatteryChange);
}

TfrmOptions::~TfrmOptions() {
    ClearDialogReference(TDialogKind::Options, this);
}

QString TfrmOptions::ContactAddress() {
    return QStringLiteral("finnwick@example.org");
}

void TfrmOptions::RefreshLang() {
    TfrmHudBase::RefreshLang();
    setWindowTitle(getlang(QStringLiteral("Options")));
    txtAppName->setText(getlang(QStringLiteral("Finnwick")));
    tcOption->setTabText(0, getlang(QStringLiteral("Common")));
    tcOption->setTabText(1, getlang(QStringLiteral("About")));
    chkAutorun->setText(getlang(QStringLiteral("AutoRun With Windows")));
    chkDblClickShowHide->setText(getlang(QStringLiteral("DoubleClick Desktop to Show/Hide")));
    chkHighPerformanceMode->setText(
        getlang(QStringLiteral("HighPerformance Mode (Uses More Memory)")));
    chbDisplayDesktopIcons->setText(getlang(QStringLiteral("Display Desktop Icons (Need Reload)")));
    chkSlowerOnBattery->setText(getlang(QStringLiteral("Slower animation on battery")));
    Label1->setText(getlang(QStringLiteral("HomePage:")) + QLatin1Char(' ') +
                    DialogHooks().HomePageUrl() + QLatin1Char('\n') +
                    getlang(QStringLiteral("Email:")) + QLatin1Char(' ') + ContactAddress());
}

void TfrmOptions::chkAutorunChange() {
    if (!IsShowing()) return;
    AutoRun = chkAutorun->isChecked();
    DialogHooks().SetAutoRun(AutoRun);
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("AutoRun"), AutoRun);
    SaveSettings();
}

void TfrmOptions::chkDblClickShowHideChange() {
    if (!IsShowing()) return;
    IsDblClickShowHide = chkDblClickShowHide->isChecked();
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("IsDblClickShowHide"),
                     IsDblClickShowHide);
    SaveSettings();
}

void TfrmOptions::chkHighPerformanceModeChange() {
    if (!IsShowing()) return;
    IsHighPerformanceMode = chkHighPerformanceMode->isChecked();
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("IsHighPerformanceMode"),
                     IsHighPerformanceMode);
    SaveSettings();
}

void TfrmOptions::chkSlowerOnBatteryChange() {
    if (!IsShowing()) return;
    IsSlowerOnBattery = chkSlowerOnBattery->isChecked();
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("IsSlowerOnBattery"),
                     IsSlowerOnBattery);
    SaveSettings();
    if (DialogHooks().AnimationPaceChanged) DialogHooks().AnimationPaceChanged();
}

void TfrmOptions::chbDisplayDesktopIconsChange() {
    if (!IsShowing()) return;
    IsDisplayDesktopIcons = chbDisplayDesktopIcons->isChecked();
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("IsDisplayDesktopIcons"),
                     IsDisplayDesktopIcons);
    SaveSettings();
    // The host window changes its mode only when the program starts again.
    if (DialogHooks().Confirm(
            this, getlang(QStringLiteral("It will take effect after the reload, reload now?")),
            true))
        DialogHooks().Reload();
}

void TfrmOptions::Label1Click() {
    DialogHooks().OpenUrl(DialogHooks().HomePageUrl());
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label1Click();
        return true;
    }
    return TfrmHudBase::eventFilter(watched, event);
}
