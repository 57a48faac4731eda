#pragma once
// A clock for tests: it reads 1997-03-21 14:05:00, or the time it was given, so
// that call lines and log entries can be compared whole. With a step, every
// reading moves the time on by that many minutes (two calls then differ).

#include "core/clock.h"

namespace ringlova::test {

class FixedClock final : public IClock {
public:
    static constexpr LocalDateTime kDefault{1997, 3, 21, 14, 5, 0};

    explicit FixedClock(LocalDateTime at = kDefault, int minutesPerReading = 0)
        : next_(at), step_(minutesPerReading) {}

    LocalDateTime Now() override {
        const LocalDateTime t = next_;
        next_.minute += step_;
        next_.hour += next_.minute / 60;
        next_.minute %= 60;
        return t;
    }

private:
    LocalDateTime next_;
    int step_;
};

}  // namespace ringlova::test
