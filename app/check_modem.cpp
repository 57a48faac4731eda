/*
 * Runs one modem check from a parsed command line. A leftover argument is answered first, then the
 * chosen folder is entered, the port is settled, and the check runs, its outcome giving the exit
 * status. The folder must come before the port, since ringlova.ini is looked for in the working
 * directory.
 */
#include "app/check_modem.h"

#include "app/data_folder.h"
#include "common/cp1252.h"
#include "serial/modem_check.h"
#include "settings/settings_files.h"

#include <cstdio>
#include <exception>

namespace ringlova {

std::string CheckedPortName(const std::string& port) {
    // Only one digit from 1 to 4 is expanded: "3" becomes "COM3", while "5" or "12" goes on
    // unchanged as a name.
    if (port.size() == 1 && port[0] >= '1' && port[0] <= '4') return "COM" + port;
    if (!port.empty()) return port;
    MainSettings settings;
    if (!MainSettingsMissing()) LoadMainSettings(settings, 1);
    const std::string digit = settings.PortDigit.empty() ? "2" : settings.PortDigit;
    return "COM" + digit;
}

int RunCheckModem(const CommandLine& commandLine) {
    // No window is made, so nothing takes Qt's arguments either.
    if (commandLine.qtArguments.size() > 1) return Answer(UnknownArgument(commandLine.qtArguments[1]));
    std::string port;
    try {
        if (commandLine.folder == CommandLine::Folder::UserData) EnterDataFolder(UserDataFolder());
        if (commandLine.folder == CommandLine::Folder::Named) EnterDataFolder(commandLine.namedFolder);
        port = CheckedPortName(commandLine.checkPort);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(e.what()).c_str());
        return 2;
    }
    TModemCheck check(port);
    const TModemCheckResult result = check.Run([](const std::string& finding) {
        std::printf("%s\n", Cp1252ToUtf8(finding).c_str());
        // Into a pipe, stdout is block-buffered; without the flush a reader would get the findings
        // only at the end.
        std::fflush(stdout);
    });
    return CheckExitStatus(result.outcome);
}

}  // namespace ringlova
