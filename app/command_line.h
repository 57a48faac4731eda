#pragma once
// The program's own command-line options, read before the application object
// exists, so that --help and --version answer without a display. Everything
// that is not ours (Qt's -platform, -style ...) is left for QApplication.
//
//   --user-data       work in the user's data folder ($XDG_DATA_HOME/ringlova);
//                     the desktop launcher starts the program so
//   --data-dir=MAPP   work in MAPP (also "--data-dir MAPP")
//   -h, --help        print the help and end
//   --version         print the version and end
//   --check-modem[=PORT]
//                     talk to the modem on PORT (1-4 by the COMn rule, or a
//                     device path; default the port of ringlova.ini), print what
//                     was found and end, without a window (app/check_modem.h)
//   --export=FILE     write the call log to FILE as CSV ("-": standard
//                     output) and end, without a window (also "--export FILE")
// Without either folder option the program works in the working directory.

#include <string>
#include <vector>

namespace ringlova {

struct CommandLine {
    enum class Action { Run, Help, Version, Export, Error, CheckModem };
    enum class Folder { WorkingDirectory, UserData, Named };

    Action action = Action::Run;
    Folder folder = Folder::WorkingDirectory;
    std::string namedFolder;  // for Folder::Named
    std::string error;        // for Action::Error, in UTF-8 for the terminal
    std::string checkPort;    // for Action::CheckModem: as given, empty for ringlova.ini's
    std::string exportFile;   // for Action::Export: the file, or "-"
    // The arguments for QApplication: the program name and all that is not ours.
    // The pointers are argv's; QApplication may remove the ones it takes.
    std::vector<char*> qtArguments;
};

CommandLine ParseCommandLine(int argc, char** argv);

// Prints the help, the version or the error (with a hint to --help) on the
// right stream and returns the exit code: 0, or 2 for an error.
int Answer(const CommandLine& commandLine);

// The error for an argument that neither we nor Qt took.
CommandLine UnknownArgument(const std::string& argument);

}  // namespace ringlova
