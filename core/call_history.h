#pragma once
// What the call log says about the calls in it, for the log viewer's search,
// the statistics and the CSV export: the fields of a line, the call's date
// with its century, and the search over a CallLogIndex. Plain bytes (CP1252)
// in and out; nothing here holds the log in memory.

#include "core/call_log_index.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

// A calendar day.
struct CallDate {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const CallDate&, const CallDate&) = default;
};

// The fields of one line by their columns (number 1-13, time 14-18, date
// 22-29, name 33-54, locality 55-80), with the blanks at both ends taken off.
// A short line gives what it holds and empty fields after that.
struct LogLineFields {
    std::string_view number, time, date, name, locality;
};
LogLineFields SplitLogLine(std::string_view line);

// The day of a line's date field ("97-03-21"). The line keeps two digits of
// the year: the century is the one that puts the year at most one year after
// `currentYear` (in 2026, "27" is 2027 and "28" is 1928). Nothing when the
// field is no valid date.
std::optional<CallDate> LineDate(std::string_view dateField, int currentYear);

// The hour of a line's time field ("14:05"), or nothing.
std::optional<int> LineHour(std::string_view timeField);

// The number as the call reported it, from a line's number field: the field
// pads the cleaned number with blanks, and a cleaned number of 9 or 12
// characters may itself end in a blank (8 or 11 digits), which the look-up
// in the name base needs. "**SKYDDAT**" stays as it is.
std::string CallerNumber(std::string_view numberField);

// A withheld call's line: its number is "**SKYDDAT**".
bool IsWithheld(const LogLineFields& fields);

// Which lines the viewer shows.
struct LogFilter {
    enum class Period { All, Today, ThisWeek, ThisMonth, Range };

    // A number or a name or part of either (CP1252), upper and lower case
    // alike, Swedish letters included; blanks at the ends do not count. A
    // text of digits (blanks, hyphens and a leading "+46" allowed, as people
    // write numbers) also finds the number whatever blanks the line has.
    std::string text;
    Period period = Period::All;
    CallDate from, to;  // Period::Range, both days included
    bool withheldOnly = false;
    bool notInNameBase = false;  // the line's name says "**** Inget namn ****"

    // False when every line passes.
    bool Active() const;
};

// A filter made ready for many lines: the text folded once, the period
// turned into a range of days. The week runs Monday to Sunday.
class LogMatcher {
public:
    LogMatcher(const LogFilter& filter, const CallDate& today);
    bool Matches(std::string_view line) const;

private:
    bool TextMatches(const LogLineFields& fields) const;

    std::string folded_;  // the text, lower case
    std::string digits_;  // the text as a number, when it is one
    bool period_ = false;
    std::int32_t fromKey_ = 0, toKey_ = 0;  // yyyymmdd
    int currentYear_ = 0;
    bool withheldOnly_ = false;
    bool notInNameBase_ = false;
};

// The rows of the index from `first` on whose lines match, in file order.
// Raises IoError when the log cannot be read.
std::vector<std::uint32_t> FindRows(const CallLogIndex& index, const LogFilter& filter, const CallDate& today,
                                    std::size_t first = 0);

// CP1252 lower case (A-Z, À-Þ but ×, Š Œ Ž Ÿ), for searching.
unsigned char FoldCase(unsigned char byte);

}  // namespace ringlova
