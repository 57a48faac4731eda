#pragma once
// Watches what the modem answers to the initialisation string: a modem that
// refuses it answers ERROR, which otherwise looks exactly like one that took it.
//
// The watch begins when the string is sent and ends at the first line "OK" or
// "ERROR" (blank and other lines, such as an echo or a RING, are passed over),
// or once the time given has passed, so that a later ERROR (to "ATA", say) is
// not taken for it. Lines may be split across blocks. Plain C++; the caller
// gives the time, so that tests need not wait.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace ringlova {

class InitReplyWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWatchTime{3000};

    // Starts watching for the reply to this string (replacing any earlier watch).
    void Begin(const std::string& initString, Clock::time_point now);
    // Looks at received bytes; the refused string when this block holds the
    // ERROR line that ends the watch, else nothing.
    std::optional<std::string> Feed(const char* bytes, std::size_t length, Clock::time_point now);
    bool Watching() const { return watching_; }
    void Cancel() { watching_ = unanswered_ = false; }

    // True once, when the watch time has passed and neither OK nor ERROR came:
    // nothing answers on the port. The watch ends.
    bool TimedOut(Clock::time_point now);

    // What the latest watch ended with: "OK", "ERROR", or "" while watching,
    // after a time-out and before any watch.
    const std::string& Reply() const { return reply_; }
    // The string of the latest watch.
    const std::string& InitString() const { return initString_; }

private:
    bool watching_ = false;
    std::string initString_;
    Clock::time_point deadline_;
    std::string line_;  // the line received so far
    std::string reply_;
    bool unanswered_ = false;  // the time ran out in Feed: TimedOut still tells
};

}  // namespace ringlova
