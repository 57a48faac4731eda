/*
 * Cuts the received bytes into lines and keeps the times of recent RING lines until enough fall
 * within the limit.
 */
#include "core/rings_without_number.h"

#include "core/caller_id_scanner.h"

namespace ringlova {

namespace {
constexpr std::size_t kLongestLine = 8;  // "RING" and blanks around it
}

bool RingsWithoutNumber::Feed(const char* bytes, std::size_t length, const std::string& searchString,
                              Clock::time_point now) {
    CallerIdScanner scanner;
    scanner.BeginBlock(searchString);
    bool third = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (scanner.Advance(c)) rings_.clear();  // a number came: these rings had one
        if (c != '\r' && c != '\n') {
            // Nine characters at most are kept, so a line that never ends cannot grow the buffer.
            if (line_.size() <= kLongestLine) line_ += c;
            continue;
        }
        // After CR LF the second end finds line_ empty, so one RING counts once.
        const auto b = line_.find_first_not_of(' ');
        const bool ring = b != std::string::npos && line_.substr(b, line_.find_last_not_of(' ') - b + 1) == "RING";
        line_.clear();
        if (!ring) continue;
        while (!rings_.empty() && now - rings_.front() > kWithin) rings_.pop_front();
        rings_.push_back(now);
        // RINGs at 0, 60 and 130 s leave two here, the first being over 120 s old.
        if (rings_.size() >= kRings) {
            rings_.clear();
            third = true;
        }
    }
    return third;
}

}  // namespace ringlova
