// Ringlova: the program entry. Answers --help, --version and --export before anything
// needs a display, builds the application, moves into the folder the program
// works in, makes the real parts the windows use (the system's clock, the
// sound server's player), creates the windows and runs the event loop until
// one of the exits ends it.
#include "app/check_modem.h"
#include "app/command_line.h"
#include "app/desktop_start.h"
#include "app/exits.h"
#include "app/export_command.h"
#include "app/platform_choice.h"
#include "app/program.h"
#include "app/session_end.h"
#include "core/clock.h"
#include "sound/pulse_media_player.h"
#include "ui/main_window.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/program_icon.h"

#include <QApplication>

#include <utility>

int main(int argc, char** argv) {
    ringlova::CommandLine commandLine = ringlova::ParseCommandLine(argc, argv);
    // The modem check needs no display either.
    if (commandLine.action == ringlova::CommandLine::Action::CheckModem) return ringlova::RunCheckModem(commandLine);
    if (commandLine.action == ringlova::CommandLine::Action::Export) return ringlova::RunExport(commandLine);
    if (commandLine.action != ringlova::CommandLine::Action::Run) return ringlova::Answer(commandLine);
    ringlova::ChoosePlatform(argc, argv);
    int qtArgc = static_cast<int>(commandLine.qtArguments.size());
    QApplication app(qtArgc, commandLine.qtArguments.data());
    if (QApplication::arguments().size() > 1) {
        return ringlova::Answer(ringlova::UnknownArgument(QApplication::arguments().at(1).toStdString()));
    }
    // The program ends only through its exits; a window closing ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Ringlova"));
    QApplication::setDesktopFileName(QStringLiteral("ringlova"));
    ringlova::LoadQtTranslations(app);
    QApplication::setWindowIcon(ringlova::ProgramIcon());
    ringlova::InstallErrorReporter();
    ringlova::StartupErrors startupErrors;
    if (!ringlova::PrepareDataFolder(commandLine, startupErrors)) return 1;

    ringlova::SystemClock clock;
    ringlova::PulseMediaPlayer player;
    ringlova::Program program(clock, player, std::move(startupErrors));
    ringlova::TForm2& window = program.Main();
    ringlova::SessionEnd sessionEnd([&window] { ringlova::ExitOnSessionEnd(window); });
    window.show();
    return QApplication::exec();
}
