#pragma once
// One line per target: the figure, its goal and whether it was met, so that a
// run of the benchmarks says plainly which targets hold.

#include <cstdio>

namespace ringlova::bench {

enum class Better { Lower, Higher };

// Prints "<what>: <figure> <unit> (goal: under <goal> <unit>) met" or "... NOT met".
inline bool ReportGoal(const char* what, double figure, const char* unit, double goal,
                       Better better = Better::Lower) {
    const bool met = better == Better::Lower ? figure < goal : figure > goal;
    std::printf("%s: %.3f %s (goal: %s %.3f %s) %s\n", what, figure, unit, better == Better::Lower ? "under" : "over",
                goal, unit, met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

// A figure without a goal of its own, printed beside those that have one.
inline void ReportFigure(const char* what, double figure, const char* unit) {
    std::printf("%s: %.3f %s\n", what, figure, unit);
    std::fflush(stdout);
}

}  // namespace ringlova::bench
