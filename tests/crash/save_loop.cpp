// The program as the kill test runs it: the real start-up, main window and dialogs (offscreen),
// with a scripted user who switches between two themes in the Themes dialog and changes one
// option in the Options dialog, round after round, as fast as the saves allow, until killed.
//   finnwick_save_loop FIRST_ROUND
// Before each round it appends "round K FROM TO OPTS_BEFORE OPTS_AFTER" to the file named by
// FINNWICK_SAVE_LOG, and "done K" after it; OPTS are the three switches as 0/1 digits in the
// order double click, high performance, slower on battery. Every fish is moved to x = K before
// the switch, so the document of the theme left in round K holds x = K for each of its fish.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <cstdlib>

#include "app/AppConfig.h"
#include "app/Aquarium.h"
#include "app/FrmFinnwick.h"
#include "controls/XTimer.h"
#include "dialogs/Dialogs.h"
#include "dialogs/FrmOptions.h"
#include "dialogs/FrmThemes.h"
#include "support/Paths.h"
#include "widgets/ZubitBase.h"

namespace {

int LogFd = -1;

// One write per line: a kill never leaves half a line behind.
void Log(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(LogFd, bytes.constData(), size_t(bytes.size())) != bytes.size()) std::abort();
}

QString Options() {
    return QString::number(int(IsDblClickShowHide)) + QString::number(int(IsHighPerformanceMode)) +
           QString::number(int(IsSlowerOnBattery));
}

class TScriptedUser {
public:
    explicit TScriptedUser(long firstRound) : FRound(firstRound) {}

    void Round() {
        const QString from = ThemeName;
        const QString to =
            from == QLatin1String("Default") ? QStringLiteral("Other") : QStringLiteral("Default");
        const QString before = Options();
        QString after = before;
        const int option = int(FRound % 3);
        after[option] = after[option] == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
        Log(QStringLiteral("round %1 %2 %3 %4 %5").arg(FRound).arg(from, to, before, after));

        for (TZubitBase* fish : RunningWidgets) fish->SetLeft(int(FRound));
        ShowThemesDialog();
        auto* themes = qobject_cast<TFrmThemes*>(FindDialog(TDialogKind::Themes));
        if (!themes) std::abort();
        themes->ChangeTheme(to);

        ShowOptionsDialog();
        auto* options = qobject_cast<TfrmOptions*>(FindDialog(TDialogKind::Options));
        if (!options) std::abort();
        QCheckBox* boxes[] = {options->chkDblClickShowHide, options->chkHighPerformanceMode,
                              options->chkSlowerOnBattery};
        boxes[option]->click();
        if (ThemeName != to || Options() != after) std::abort();

        Log(QStringLiteral("done %1").arg(FRound));
        ++FRound;
        QTimer::singleShot(0, [this] { Round(); });
    }

private:
    long FRound;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    LogFd = ::open(qgetenv("FINNWICK_SAVE_LOG").constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (LogFd < 0) return 2;

    InitSystemFolders();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InitConfig();
    TAniThreadScope clock;
    TfrmFinnwick mainWindow;
    mainWindow.show();
    // Hidden, the aquarium's clock stands still: only the script moves the fish.
    mainWindow.HideDesk();
    Log(QStringLiteral("start %1 %2").arg(ThemeName, Options()));

    TScriptedUser user(std::strtol(argv[1], nullptr, 10));
    QTimer::singleShot(0, [&user] { user.Round(); });
    return QApplication::exec();
}
