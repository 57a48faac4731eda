/*
 * Sorts argv in one pass into a CommandLine and answers the outcomes that need no more than a
 * text. ParseCommandLine returns at the first help, version or error, so what stands after it is
 * never looked at. Unrecognised arguments are not errors here: they are collected for Qt, and a
 * caller that finds some left over turns one into an error with UnknownArgument. Answer then
 * prints the result and gives the exit code.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

namespace ringlova {

namespace {

// Terminal texts are UTF-8, unlike the program's files.
constexpr const char* kHelp =
    "Anv\u00e4ndning: ringlova [FLAGGA]...\n"
    "Nummerpresentat\u00f6r f\u00f6r en telefonlinje: visar, s\u00e4ger och loggar vem som ringer.\n"
    "\n"
    "Programmet har sina filer (ringlova.ini, namnbas.dat, ringlova.log ...) i\n"
    "arbetskatalogen eller i mappen som en flagga v\u00e4ljer. Riktnummertabellen och\n"
    "ljuden som f\u00f6ljer med kopieras dit d\u00e4r anv\u00e4ndaren inte har egna.\n"
    "\n"
    "      --user-data       arbeta i $XDG_DATA_HOME/ringlova (vanligen\n"
    "                        ~/.local/share/ringlova), som skapas vid behov;\n"
    "                        s\u00e5 startar programmenyn programmet\n"
    "      --data-dir=MAPP   arbeta i MAPP, som skapas vid behov\n"
    "      --check-modem[=PORT]\n"
    "                        pr\u00f6va modemet p\u00e5 PORT (1-4 eller en enhet, till\n"
    "                        exempel /dev/ttyACM0; annars porten i ringlova.ini),\n"
    "                        skriv vad som hittades och sist Init=<str\u00e4ng>\n"
    "  -h, --help            visa den h\u00e4r hj\u00e4lpen och avsluta\n"
    "      --version         visa versionen och avsluta\n"
    "      --export=FIL      skriv samtalsloggen som CSV till FIL (- f\u00f6r\n"
    "                        standard ut) och avsluta, utan f\u00f6nster\n"
    "\n"
    "Qt:s egna flaggor, till exempel -platform offscreen, g\u00e5r ocks\u00e5 att ge.\n"
    "Se ringlova(1).\n";

// Builds the error from a fresh CommandLine, so a folder, port or Qt argument gathered before the
// fault is dropped. A result with Action::Error therefore has an empty qtArguments, without even
// the program name.
CommandLine Failed(std::string error) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = std::move(error);
    return result;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine result;
    // The program name takes index 0, so leftover arguments begin at index 1 and a size above 1
    // means that there are some.
    if (argc > 0) result.qtArguments.push_back(argv[0]);
    bool folderChosen = false;
    // Accepts one folder option per command line and returns false for a second, even for the same
    // one twice. The first choice is left as it was.
    auto chooseFolder = [&](CommandLine::Folder folder, std::string name) {
        if (folderChosen) return false;
        folderChosen = true;
        result.folder = folder;
        result.namedFolder = std::move(name);
        return true;
    };
    constexpr std::string_view kDataDirEq = "--data-dir=";
    constexpr std::string_view kCheckModemEq = "--check-modem=";
    constexpr std::string_view kExportEq = "--export=";
    // Refuses an empty name before it touches the result, so Action::Export is never set without a
    // target.
    auto exportTo = [&result](std::string file) {
        if (file.empty()) return false;
        result.action = CommandLine::Action::Export;
        result.exportFile = std::move(file);
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // Stays true for options that choose no folder, which lets them pass the test after the
        // chain.
        bool chosen = true;
        if (arg == "-h" || arg == "--help") {
            // Returning here means "--help --data-dir" shows the help although the folder is
            // missing, while "--data-dir= --help" fails first on the empty folder.
            result.action = CommandLine::Action::Help;
            return result;
        } else if (arg == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (arg == "--check-modem" || arg.starts_with(kCheckModemEq)) {
            result.action = CommandLine::Action::CheckModem;
            // The bare option leaves checkPort empty, which stands for the port of ringlova.ini.
            // "--check-modem=" would look the same afterwards, so it is refused here.
            if (arg != "--check-modem") {
                result.checkPort = std::string(arg.substr(kCheckModemEq.size()));
                if (result.checkPort.empty()) return Failed("--check-modem= beh\u00f6ver en port");
            }
        } else if (arg == "--user-data") {
            chosen = chooseFolder(CommandLine::Folder::UserData, {});
        } else if (arg == "--data-dir") {
            if (i + 1 >= argc) return Failed("--data-dir beh\u00f6ver en mapp");
            // Takes the next argument as the folder whatever it looks like, and moves i past it so
            // the loop does not read it again as an option.
            chosen = chooseFolder(CommandLine::Folder::Named, argv[++i]);
        } else if (arg == "--export" || arg.starts_with(kExportEq)) {
            std::string file;
            if (arg.starts_with(kExportEq)) {
                file = arg.substr(kExportEq.size());
            } else if (i + 1 < argc) {
                file = argv[++i];
            }
            // A missing argument and an empty one both leave the file name empty, so this one test
            // covers "--export" at the end of the line and "--export=".
            if (!exportTo(std::move(file))) return Failed("--export beh\u00f6ver en fil (eller - f\u00f6r standard ut)");
            continue;
        } else if (arg.starts_with(kDataDirEq)) {
            chosen = chooseFolder(CommandLine::Folder::Named, std::string(arg.substr(kDataDirEq.size())));
        } else {
            // Keeps argv's own pointer and the original order, so an option of Qt's and the value
            // after it, as in "-platform offscreen", stay together.
            result.qtArguments.push_back(argv[i]);
            continue;
        }
        if (!chosen) return Failed("ange bara en mapp (--user-data eller --data-dir)");
        // Tested after the choice so that it catches both spellings: "--data-dir=" and
        // "--data-dir" followed by an empty argument.
        if (result.folder == CommandLine::Folder::Named && result.namedFolder.empty()) {
            return Failed("--data-dir beh\u00f6ver en mapp");
        }
    }
    return result;
}

CommandLine UnknownArgument(const std::string& argument) {
    return Failed("ok\u00e4nt argument: " + argument);
}

int Answer(const CommandLine& commandLine) {
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(kHelp, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Ringlova %s\n", RINGLOVA_VERSION);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "ringlova: %s\nSkriv \"ringlova --help\" f\u00f6r mer information.\n",
                     commandLine.error.c_str());
        return 2;
    // These actions have no text to print and give 0. They are listed instead of using a default,
    // so a compiler's switch warning can point out an action added later.
    case CommandLine::Action::Run:
    case CommandLine::Action::CheckModem:
    case CommandLine::Action::Export:
        break;
    }
    return 0;
}

}  // namespace ringlova
