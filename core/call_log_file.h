#pragma once
// The call log "ringlova.log" in the working directory: one 80-character line
// per call, each ended by CR LF, only ever appended until the user empties it.
// The same line is shown in the main window's call list. The file is never held
// open: every operation opens it, does its work and closes it again, so other
// programs can read it between calls. Main (user-interface) thread only.
// I/O failures raise IoError naming the file and the system's reason.

#include <string>
#include <vector>

namespace ringlova {

inline constexpr const char* kCallLogFile = "ringlova.log";
inline constexpr std::size_t kLogLineLength = 80;

// The line of one call, exactly 80 characters in fixed columns:
//   1-13 number, blank-padded; 14-18 the first 5 characters of the time text;
//   22-29 characters 3 to 10 of the date text; 33-54 the name (cut after 22);
//   55-80 the 26-character locality. Positions beyond the end of the time or
//   date text give blanks.
std::string ComposeLogLine(const std::string& number, const std::string& timeText,
                           const std::string& dateText, const std::string& name,
                           const std::string& locality);

// Adds the line and CR LF at the end of the file, creating the file when missing.
// All or nothing: a failed append (a full disk) leaves the file as it was, and
// a line always starts on a line of its own, after a fragment left by a crash too.
void AppendLogLine(const std::string& line);

// Creates the file empty when it is missing; an existing file is left as it is,
// and one that cannot be read raises IoError (it is never emptied).
void EnsureLog();

// Empties the file (creates it anew with no content).
void ClearLog();

// The file's lines by the common text-file rules; a missing file has none, an
// unreadable one raises IoError.
std::vector<std::string> LoadLogLines();

}  // namespace ringlova
