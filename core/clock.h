#pragma once
// Time comes in through this interface, so tests can fix it. Dates and times are
// always written in the Swedish formats ("1997-03-21", "14:05:00"), whatever the
// system's locale, so the columns of the call log never move.

#include <string>

namespace ringlova {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalDateTime Now() = 0;
};

// The system's local time.
class SystemClock final : public IClock {
public:
    LocalDateTime Now() override;
};

std::string FormatShortDate(const LocalDateTime& t);  // "1997-03-21"
std::string FormatLongTime(const LocalDateTime& t);   // "14:05:00"

}  // namespace ringlova
