#pragma once
// `ringlova --export=FILE`: the whole call log as CSV (core/call_log_csv.h)
// into FILE, or onto standard output for "-", from the folder the program
// works in, and nothing else: no window, no modem, no file of the program's
// created or changed (a missing log gives the header alone). FILE is taken
// from where the command was given, before the program enters its folder.

#include "app/command_line.h"

namespace ringlova {

// Returns the exit status: 0 when the whole log was written, 1 with the error
// on standard error ("ringlova: kan inte läsa ringlova.log: Permission
// denied") when the log cannot be read or FILE cannot be written, 2 for an
// argument that is not ours.
int RunExport(const CommandLine& commandLine);

}  // namespace ringlova
