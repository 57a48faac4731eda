#pragma once
// What a display lets through of the calls that reach it: at most a few calls
// a second from each publisher (the message's "source"), and each call once
// (its id from its publisher). Anybody on the broker may publish, so a flood
// must neither fill the memory nor keep a real call from another publisher
// waiting: a publisher's allowance refills steadily (a token bucket), the
// publishers and ids remembered are bounded, and all publishers together get
// at most four times one's allowance. Dropped calls are counted and reported
// once per interval. Network thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ringlova {

class ReceptionGuard {
public:
    using Clock = std::chrono::steady_clock;
    enum class Verdict { Pass, Flood, Repeat };

    static constexpr std::size_t kMaxPublishers = 256;
    static constexpr std::size_t kMaxIds = 1024;

    ReceptionGuard(int callsPerSecond, std::chrono::milliseconds reportEvery);

    // Whether the call may be shown; an empty id is never a repeat.
    Verdict Admit(const std::string& source, const std::string& id, Clock::time_point now);

    // Whether the call was seen before (for a retained message, which is
    // shown only when it is new and is not remembered).
    bool Seen(const std::string& source, const std::string& id) const;

    // The line for the log when a report is due ("120 calls dropped in the
    // last minute, more than 5 a second: 120 from flood"), with the count.
    struct Report {
        std::string Text;
        std::uint64_t Dropped = 0;
    };
    std::optional<Report> DueReport(Clock::time_point now);
    // When the next report falls due; nothing while nothing was dropped.
    std::optional<Clock::time_point> NextReport() const;

private:
    struct Bucket {
        double Tokens = 0;
        Clock::time_point Last;
    };
    bool Take(Bucket& bucket, double capacity, Clock::time_point now) const;

    double perSecond_;
    std::chrono::milliseconds reportEvery_;
    std::unordered_map<std::string, Bucket> publishers_;
    Bucket everybody_;
    bool started_ = false;
    std::unordered_set<std::string> ids_;
    std::deque<std::string> idOrder_;
    std::map<std::string, std::uint64_t> dropped_;  // per publisher, since the last report (bounded)
    std::uint64_t droppedTotal_ = 0;
    std::optional<Clock::time_point> firstDrop_;
};

}  // namespace ringlova
