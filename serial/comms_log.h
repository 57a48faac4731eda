#pragma once
// The serial component's diagnostic log: one file for the whole unit, shared by
// every TComm32, in which the component and both worker threads describe what
// they do and every failure they meet, in English lines (CP1252, CR LF).
//
// The log is written only while the unit-wide log name is set and the file is
// open (from StartComm to StopComm of a component that has a log name). Lines go
// through a 128-byte buffer, so the last ones reach the disk when the log is
// closed. Every line is written whole under one lock: the main, reader and
// writer threads log at the same moments, and their lines never mix.
//
// Threads: WriteLogLine, ReportLastError, FormatLastError and DebugOutput may be
// called on any thread. The name and the opening and closing are the main
// thread's, while no worker runs. A write that fails raises IoError on the main
// thread; on a worker thread (MarkWorkerThread) it is dropped, since a worker
// has nobody to report to and must not end the program.

#include <optional>
#include <string>
#include <string_view>

namespace ringlova {

inline constexpr std::size_t kCommsLogBufferSize = 128;
// The longest report line ReportLastError writes.
inline constexpr std::size_t kReportLineLimit = 1023;

// The unit-wide log name; empty turns logging off.
void SetUnitLogName(const std::string& name);

// Creates the log file empty under the name (closing a log still open from an
// earlier failed start first). Raises IoError naming the file.
void OpenCommsLog(const std::string& name);
// Writes out the buffer and closes the file; nothing when it is not open.
// Raises IoError naming the file when the data cannot be written.
void CloseCommsLog();

// Writes the text and CR LF as one line, when logging is on.
void WriteLogLine(std::string_view text);
// A line of the text followed by the number in decimal.
void WriteLogLine(std::string_view text, long long number);

// Writes prefix + "GetLastError returned: " + '"' + the system's text for the
// error code + '"', cut to 1023 characters; prefix + "Out of memory" when no
// text could be made.
void ReportLastError(int code, std::string_view prefix = {});
// The system's text for an errno code; for a code the system has no text for,
// "FormatMessage failed on error <code> for the following reason: <code of
// that failure>". Nothing when memory runs out.
std::optional<std::string> FormatLastError(int code);

// One line on standard error (the debugger output).
void DebugOutput(std::string_view text);

// Marks the calling thread as a worker: its failed log writes are dropped.
void MarkWorkerThread();

}  // namespace ringlova
