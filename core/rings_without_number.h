#pragma once
// Tells when the modem rings but shows no number: three RINGs in a row, all
// within two minutes, with no caller-ID match among them. The commonest
// complaint of a new user, and one the program can notice by itself.
//
// Fed with every received block, as the pipeline is. A RING line may be split
// across blocks; a match of the search string anywhere starts the count anew.
// Plain C++; the caller gives the time. Main thread only.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace ringlova {

class RingsWithoutNumber {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kRings = 3;
    static constexpr std::chrono::seconds kWithin{120};

    // True when this block brings the third RING in a row without a number;
    // the count then starts again.
    bool Feed(const char* bytes, std::size_t length, const std::string& searchString, Clock::time_point now);

private:
    std::string line_;  // the start of the line received so far
    std::deque<Clock::time_point> rings_;
};

}  // namespace ringlova
