/*
 * Writes the call log as CSV without starting the rest of the program. The target is fixed first,
 * then the folder is entered, the log indexed and the rows written. Any exception on the way
 * becomes a line on standard error and status 1.
 */
#include "app/export_command.h"

#include "app/data_folder.h"
#include "common/cp1252.h"
#include "common/io_error.h"
#include "common/text_file.h"
#include "core/call_log_csv.h"
#include "core/call_log_file.h"
#include "core/call_log_index.h"
#include "core/clock.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace ringlova {

namespace {

// The folder the program works in, entered without creating anything.
void EnterExistingFolder(const CommandLine& commandLine) {
    std::filesystem::path folder;
    if (commandLine.folder == CommandLine::Folder::UserData) folder = UserDataFolder();
    if (commandLine.folder == CommandLine::Folder::Named) folder = commandLine.namedFolder;
    // An empty path means that no folder option was given, so the program stays where it is.
    if (folder.empty()) return;
    // The path becomes CP1252 like the rest of the error text, since RunExport converts the whole
    // message back to UTF-8.
    if (::chdir(folder.c_str()) != 0) ThrowIoError("kan inte byta till mappen", Utf8ToCp1252(folder.string()), errno);
}

}  // namespace

int RunExport(const CommandLine& commandLine) {
    if (commandLine.qtArguments.size() > 1) return Answer(UnknownArgument(commandLine.qtArguments[1]));
    try {
        // Where the command was given: a folder option moves the program away from there.
        std::string target = commandLine.exportFile;
        if (target != "-" && commandLine.folder != CommandLine::Folder::WorkingDirectory) {
            // Started in /tmp with --data-dir=/srv/x, "log.csv" becomes "/tmp/log.csv" here;
            // resolved after the chdir it would land in /srv/x.
            target = std::filesystem::absolute(target).string();
        }
        EnterExistingFolder(commandLine);
        CallLogIndex index;
        if (!FileMissing(kCallLogFile)) index.Update();
        SystemClock clock;
        ExportCsv(index, CsvRows{}, clock.Now().year, target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(e.what()).c_str());
        return 1;
    }
    return 0;
}

}  // namespace ringlova
