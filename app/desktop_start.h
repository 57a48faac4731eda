#pragma once
// The program's start as a desktop program, once the application object
// exists and before any window is made: Qt's own Swedish texts, the names the
// desktop knows it by, and the folder it works in with its shipped defaults.
// Thread: the user-interface thread.

#include "app/command_line.h"
#include "app/startup_errors.h"

class QCoreApplication;

namespace ringlova {

// Loads Qt's own Swedish translation (the text fields' "&Kopiera", "Klistra
// &in"), from Qt's translations folder. Returns false when it is not there.
bool LoadQtTranslations(QCoreApplication& app);

// Moves into the folder the command line chose and copies in the shipped
// defaults that are missing there. A folder that cannot be made or entered is
// shown in the error box and gives false: the program cannot start. A default
// that cannot be copied goes to `errors`, and the program goes on.
bool PrepareDataFolder(const CommandLine& commandLine, StartupErrors& errors);

}  // namespace ringlova
