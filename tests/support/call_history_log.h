#pragma once
// A small call log of the kind a household keeps, for the tests of searching,
// counting and exporting it: calls over several weeks and one from long ago,
// a withheld call, an unknown caller, Swedish letters in the names (CP1252),
// a name with a comma and quotes, and a line that is no call at all. "Today"
// is Tuesday 2026-12-22; the week runs from Monday 21 to Sunday 27 December.

#include "core/call_history.h"
#include "core/call_log_file.h"

#include <string>
#include <vector>

namespace ringlova::test {

inline const CallDate kHistoryToday{2026, 12, 22};

// The log's lines in file order (row 0 first).
inline std::vector<std::string> HistoryLines() {
    const std::string stockholm = "Stockholm                 ";
    return {
        ComposeLogLine("046123456 ", "07:45:00", "1997-03-21", "\xC9MILE \xD6STERG\xC5RD", "Lund                      "),
        ComposeLogLine("0812345678", "10:30:00", "2026-11-30", "Nils N", stockholm),
        ComposeLogLine("0701234567", "08:00:00", "2026-12-01", "**** Inget namn ****", "Mobil                     "),
        ComposeLogLine("**SKYDDAT**", "23:59:00", "2026-12-20", "** SKYDDAT NUMMER **", "******* Ok\xE4nd ort ******* "),
        ComposeLogLine("031123456", "09:12:00", "2026-12-21", "G\xF6ran \xC5kesson", "G\xF6teborg                  "),
        ComposeLogLine("0812345678", "14:05:00", "2026-12-22", "Nils Nilsson-Ekbom", stockholm),
        ComposeLogLine("12345678 ", "12:00:00", "2026-12-28", "Dubbel, \"Citat\"", stockholm),
        "trasig rad",
    };
}

inline std::string HistoryLogBytes() {
    std::string bytes;
    for (const std::string& line : HistoryLines()) bytes += line + "\r\n";
    return bytes;
}

}  // namespace ringlova::test
