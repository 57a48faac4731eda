#pragma once
// `ringlova --check-modem[=PORT]`: the modem check (serial/modem_check.h) from
// a terminal, with no window. It works in the folder the program would (the
// COMn links and ringlova.ini are there) and prints each finding on its own
// line, in UTF-8, as it is made; when a caller-ID command was accepted, the
// last line is "Init=<command>" and the status 0.
//
// PORT is 1 to 4 (COMn, by the COMn rule), COMn itself, or a device path;
// without it, the port of ringlova.ini (COM2 when there is none).

#include "app/command_line.h"

#include <string>

namespace ringlova {

// The CommPort name for the PORT of the command line ("" for ringlova.ini's).
std::string CheckedPortName(const std::string& port);

// Runs the check and returns the exit status.
int RunCheckModem(const CommandLine& commandLine);

}  // namespace ringlova
