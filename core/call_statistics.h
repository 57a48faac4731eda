#pragma once
// Counts of the calls in the log, for the statistics window: calls per day
// over the last days, calls per hour of the day, and the callers who called
// most. One pass over the log's lines through its index; nothing is kept.

#include "core/call_history.h"
#include "core/call_log_index.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ringlova {

struct CallerCount {
    std::string number;  // as the log holds it, blanks at the ends taken off (CP1252)
    std::string name;    // the name on the caller's latest line
    std::size_t calls = 0;
};

struct CallStatistics {
    CallDate firstDay;               // the first of the days counted, `days - 1` days before today
    std::vector<std::size_t> perDay; // calls on each day from firstDay to today
    std::array<std::size_t, 24> perHour{};  // calls in each hour of the day, whole log
    std::vector<CallerCount> topCallers;   // most calls first (at most kTopCallers), whole log
    std::size_t calls = 0;                 // lines in the log
};

inline constexpr std::size_t kTopCallers = 10;

// Counts over the index's lines. Withheld calls count in the days and hours
// but are no caller; lines without a valid date or time count only where
// they can. Callers with as many calls stand in the order of their latest
// call, newest first. Raises IoError when the log cannot be read.
CallStatistics CountCalls(const CallLogIndex& index, const CallDate& today, int days);

}  // namespace ringlova
