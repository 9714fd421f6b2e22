/*
 * Builds a two-page settings dialog whose check boxes mirror global option variables. The
 * constructor creates the controls, has RefreshLang fill in the texts, copies the globals into the
 * boxes and only then connects the signals. From there each toggle runs one handler that updates
 * the global, writes it under "Root" and saves the settings; some handlers also tell the rest of
 * the program through DialogHooks. The About page takes its link addresses from the same hooks.
 */
#include "dialogs/FrmOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/Dialogs.h"
#include "dialogs/HudLinkLabel.h"
#include "platform/Platform.h"
#include "support/Settings.h"

namespace {

// The box gets no text here; RefreshLang supplies it, so a change of language needs no new
// controls. The tab page owns the box.
QCheckBox* MakeCheckBox(QWidget* tab, int x, int y, int w, int h) {
    auto* box = new QCheckBox(tab);
    box->setGeometry(x, y, w, h);
    return box;
}

}  // namespace

TfrmOptions::TfrmOptions(QWidget* owner) : TfrmHudBase(owner) {
    setObjectName(QStringLiteral("frmOptions"));
    resize(596, 409);
    // Both sizes include the shadow margin. ApplySurface reduces the two together when the window
    // turns opaque.
    setMinimumSize(596, 409);
    SetRootMargins(QMargins(25, 45, 25, 25));

    // These 8 pixels come on top of the root margins: across, 596 - 2 * 25 - 2 * 8 leaves 530 for
    // the tab widget.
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
    // addTab makes the tab widget the owner of the page. The title is set later by index, so
    // "Common" must stay the first tab added and "About" the second.
    tcOption->addTab(tabCommon, QString());

    tabAbout = new QWidget();
    auto* aboutLayout = new QVBoxLayout(tabAbout);
    aboutLayout->setContentsMargins(0, 0, 0, 0);
    aboutLayout->setSpacing(0);
    txtAppName = new QLabel(tabAbout);
    txtAppName->setFixedHeight(81);
    txtAppName->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont big = txtAppName->font();
    big.setPixelSize(36);  // device-independent pixels, as every length of the look
    txtAppName->setFont(big);
    txtAppName->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    Text1 = new QLabel(QStringLiteral("Ver 2.1"), tabAbout);  // the same whatever the build
    Text1->setFixedHeight(32);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    // The user guide and, when one is set, the home page: one clickable line each, as wide
    // as its text.
    auto makeLink = [this](void (TfrmOptions::*click)()) {
        auto* label = new THudLinkLabel(tabAbout);
        label->setFixedHeight(24);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(false);
        label->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
        connect(label, &THudLinkLabel::clicked, this, click);
        return label;
    };
    lblGuide = makeLink(&TfrmOptions::lblGuideClick);
    Label1 = makeLink(&TfrmOptions::Label1Click);
    aboutLayout->addWidget(txtAppName);
    aboutLayout->addWidget(Text1);
    aboutLayout->addSpacing(12);
    // The alignment keeps the label at its own width. Without it the layout would stretch the
    // label across the page, and the blank space beside the text would be part of the link.
    aboutLayout->addWidget(lblGuide, 0, Qt::AlignHCenter);
    aboutLayout->addWidget(Label1, 0, Qt::AlignHCenter);
    aboutLayout->addStretch(1);
    tcOption->addTab(tabAbout, QString());

    // Needs each control and both tabs to exist, since it uses them without a null check. Called
    // from this constructor, it runs this class's version and not that of a class derived from it.
    RefreshLang();
    tcOption->setCurrentIndex(0);
    // Reading the values fires the change handlers, which do nothing before the first show.
    chkAutorun->setChecked(AutoRun);
    chkDblClickShowHide->setChecked(IsDblClickShowHide);
    chkHighPerformanceMode->setChecked(IsHighPerformanceMode);
    chbDisplayDesktopIcons->setChecked(IsDisplayDesktopIcons);
    chkSlowerOnBattery->setChecked(IsSlowerOnBattery);

    // Connected only after the values are in place, so filling the boxes reaches no handler and
    // writes nothing back. The IsShowing() tests in the handlers cover a change made later but
    // before the first show.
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
    // The object is deleted on close, so the reference kept to it has to go with it.
    ClearDialogReference(TDialogKind::Options, this);
}

void TfrmOptions::RefreshLang() {
    TfrmHudBase::RefreshLang();
    setWindowTitle(getlang(QStringLiteral("Options")));
    txtAppName->setText(getlang(QStringLiteral("Finnwick")));
    tcOption->setTabText(0, getlang(QStringLiteral("Common")));
    tcOption->setTabText(1, getlang(QStringLiteral("About")));
    // What this system calls it ("Start with the session" on Linux); the setting is the same.
    chkAutorun->setText(getlang(QString::fromLatin1(platform::AutoRunOptionText())));
    chkDblClickShowHide->setText(getlang(QStringLiteral("DoubleClick Desktop to Show/Hide")));
    // Options this desktop cannot honour stay visible, disabled, with the reason.
    if (const char* reason = platform::DesktopDoubleClickUnseenReason()) {
        // Only the box is disabled: it still shows the stored value, and nothing is written. No
        // branch here enables it again, so the reason is taken to hold for the life of the dialog.
        chkDblClickShowHide->setEnabled(false);
        chkDblClickShowHide->setToolTip(getlang(QString::fromLatin1(reason)));
    }
    if (platform::SessionNeedsIconsCovered()) {
        chbDisplayDesktopIcons->setEnabled(false);
        chbDisplayDesktopIcons->setToolTip(
            getlang(QStringLiteral("On this desktop the aquarium always covers the icons.")));
    }
    chkHighPerformanceMode->setText(
        getlang(QStringLiteral("HighPerformance Mode (Uses More Memory)")));
    chbDisplayDesktopIcons->setText(getlang(QStringLiteral("Display Desktop Icons (Need Reload)")));
    chkSlowerOnBattery->setText(getlang(QStringLiteral("Slower animation on battery")));
    lblGuide->setText(getlang(QStringLiteral("User guide")));
    // Until a home page is set it is the user guide, which has its line already.
    const QString home = DialogHooks().HomePageUrl();
    Label1->setText(getlang(QStringLiteral("HomePage:")) + QLatin1Char(' ') + home);
    // Compared on each call, so the line appears or goes when the texts are refreshed after the
    // address has changed.
    Label1->setVisible(home != DialogHooks().UserGuideUrl());
}

// The box is the source of the new value: it is copied to the global, handed to the hook that
// applies it to the system, then written and saved. The result of the hook is not looked at, so
// the setting is stored whatever happened there.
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
    // Saved at once, as there is no OK button that could do it later.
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
    // This hook may be unset and is therefore tested first. It is called last, when the global
    // already holds the new pace.
    if (DialogHooks().AnimationPaceChanged) DialogHooks().AnimationPaceChanged();
}

void TfrmOptions::chbDisplayDesktopIconsChange() {
    if (!IsShowing()) return;
    IsDisplayDesktopIcons = chbDisplayDesktopIcons->isChecked();
    WriteSettingBool(QStringLiteral("Root"), QStringLiteral("IsDisplayDesktopIcons"),
                     IsDisplayDesktopIcons);
    // Stored before the question is asked, so a refusal keeps the choice for the next start and an
    // immediate reload finds it already saved. Refusing does not turn the box back.
    SaveSettings();
    // The host window changes its mode only when the program starts again.
    if (DialogHooks().Confirm(
            this, getlang(QStringLiteral("It will take effect after the reload, reload now?")),
            true))
        DialogHooks().Reload();
}

// The address is asked for at the click and not taken from the label, whose text also carries the
// translated caption.
void TfrmOptions::Label1Click() {
    DialogHooks().OpenUrl(DialogHooks().HomePageUrl());
}

void TfrmOptions::lblGuideClick() {
    DialogHooks().OpenUrl(DialogHooks().UserGuideUrl());
}
