#pragma once
// A diagnostic log for people to read: one UTF-8 line per event, each with the
// local date and time, appended to a file in the working directory and written
// to standard error as well. When the file passes `limit` bytes it becomes
// "<file>.1" (replacing an older one) and a new one starts, so a flood of
// hostile input cannot fill the disk.
//
// Any thread; the lines of one process never interleave. Writing never raises:
// a log that cannot be written loses its line, the program goes on.

#include <string_view>

namespace ringlova {

void AppendDiagnosticLine(const char* file, long limit, std::string_view utf8);

}  // namespace ringlova
