// Ringlova: the program entry. Builds the application, makes the real parts the
// windows use (the system's clock, the sound server's player), creates the
// windows and runs the event loop until one of the exits ends it.
#include "app/program.h"
#include "app/session_end.h"
#include "core/clock.h"
#include "sound/pulse_media_player.h"
#include "ui/error_handler.h"
#include "ui/main_window.h"
#include "ui/program_icon.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends only through its exits; a window closing ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Ringlova"));
    QApplication::setWindowIcon(ringlova::ProgramIcon());
    ringlova::InstallErrorReporter();

    ringlova::SystemClock clock;
    ringlova::PulseMediaPlayer player;
    ringlova::Program program(clock, player);
    ringlova::TForm2& window = program.Main();
    ringlova::SessionEnd sessionEnd([&window] { window.FormCloseQuery(); });
    window.show();
    return QApplication::exec();
}
