#pragma once
// The call log as CSV, for other programs (spreadsheets, scripts): UTF-8, one
// record a call under the header "nummer,datum,tid,namn,ort", the date in ISO
// form (2026-12-22), the time as HH:MM, fields quoted where RFC 4180 asks for
// it and records ended by CR LF. A withheld call keeps its texts
// ("**SKYDDAT**", "** SKYDDAT NUMMER **"); a date the line cannot give whole
// is written as the line has it.

#include "core/call_log_index.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

inline constexpr std::string_view kCsvHeader = "nummer,datum,tid,namn,ort\r\n";

// One record for a log line, its line end included. `currentYear` gives the
// dates their century (LineDate).
std::string CsvRecord(std::string_view line, int currentYear);

// Which lines go out and in which order.
struct CsvRows {
    bool all = true;                   // every line, in file order
    std::vector<std::uint32_t> rows;   // otherwise these, ascending
    bool newestFirst = false;          // the chosen lines from the last to the first
};

// Writes the header and the records of the chosen lines to `path`, or to
// standard output when `path` is "-". A file gets its new content as the
// program replaces every file (common/file_write.h: "<path>.tmp", then the
// rename), so a failed export (a full disk) leaves whatever was there before. Raises IoError "kan inte skriva <path>:
// <reason>" when the file cannot be written and "kan inte läsa ringlova.log:
// <reason>" when the log cannot be read. `path` is the system's name (UTF-8).
// Returns the number of records written.
std::size_t ExportCsv(const CallLogIndex& index, const CsvRows& rows, int currentYear, const std::string& path);

}  // namespace ringlova
