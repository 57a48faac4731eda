/*
 * Decides for each incoming call whether it passes, is a repeat or is one too many, and sums up
 * the dropped ones for the log. Admit checks the remembered ids first, then the publisher's token
 * bucket, then the bucket shared by all. Drops are counted per publisher until DueReport hands out
 * the report and clears them; the caller supplies the time and can use NextReport to know when to
 * ask.
 */
#include "net/reception_guard.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ringlova {

namespace {

constexpr std::size_t kNamedInReport = 5;
constexpr std::size_t kCountedPublishers = 64;
constexpr double kEverybodyFactor = 4;

// The separator keeps source "a" with id "bc" apart from source "ab" with id "c".
std::string Key(const std::string& source, const std::string& id) { return source + '\n' + id; }

}  // namespace

// At least 1 a second: with a capacity of 0 no bucket could ever hold the whole token that Take
// needs.
ReceptionGuard::ReceptionGuard(int callsPerSecond, std::chrono::milliseconds reportEvery)
    : perSecond_(std::max(1, callsPerSecond)), reportEvery_(reportEvery) {}

bool ReceptionGuard::Take(Bucket& bucket, double capacity, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.Last).count();
    // Capacity is also the refill per second, so an empty bucket is full after one second. With
    // capacity 5 and no tokens, 0.3 s gives 1.5: one call passes and 0.5 remains. A time earlier
    // than Last adds nothing.
    bucket.Tokens = std::min(capacity, bucket.Tokens + std::max(0.0, elapsed) * capacity);
    bucket.Last = now;
    if (bucket.Tokens < 1) return false;
    bucket.Tokens -= 1;
    return true;
}

bool ReceptionGuard::Seen(const std::string& source, const std::string& id) const {
    return !id.empty() && ids_.count(Key(source, id)) != 0;
}

ReceptionGuard::Verdict ReceptionGuard::Admit(const std::string& source, const std::string& id,
                                              Clock::time_point now) {
    // Comes before the buckets, so a repeat costs no allowance.
    if (Seen(source, id)) return Verdict::Repeat;
    if (!started_) {
        everybody_ = {perSecond_ * kEverybodyFactor, now};
        started_ = true;
    }
    auto it = publishers_.find(source);
    if (it == publishers_.end()) {
        // Sweeping only when the table is full keeps the usual call cheap. More than a second idle
        // means a full bucket, the same as a new one gets.
        if (publishers_.size() >= kMaxPublishers) {
            // Forget the publishers whose allowance is whole again: they lose nothing.
            for (auto p = publishers_.begin(); p != publishers_.end();) {
                p = now - p->second.Last > std::chrono::seconds(1) ? publishers_.erase(p) : std::next(p);
            }
        }
        if (publishers_.size() < kMaxPublishers) {
            it = publishers_.emplace(source, Bucket{perSecond_, now}).first;
        }
    }
    // A publisher not remembered (many new ones in one second) shares the
    // allowance of all of them.
    const bool own = it == publishers_.end() || Take(it->second, perSecond_, now);
    // A publisher over its own allowance stops here and takes nothing from the shared one. At 5 a
    // second, a burst of 7 from one source passes 5 and drops 2. A dropped call's id is not
    // remembered, so the call may pass if sent again.
    if (!own || !Take(everybody_, perSecond_ * kEverybodyFactor, now)) {
        // Once 64 publishers are counted, drops from further ones show only in the total.
        if (dropped_.size() < kCountedPublishers || dropped_.count(source)) ++dropped_[source];
        ++droppedTotal_;
        if (!firstDrop_) firstDrop_ = now;
        return Verdict::Flood;
    }
    if (!id.empty()) {
        const std::string key = Key(source, id);
        ids_.insert(key);
        idOrder_.push_back(key);
        // Seen has ruled out duplicates, so the set and the queue hold the same keys; the oldest
        // leaves both together.
        if (idOrder_.size() > kMaxIds) {
            ids_.erase(idOrder_.front());
            idOrder_.pop_front();
        }
    }
    return Verdict::Pass;
}

std::optional<ReceptionGuard::Clock::time_point> ReceptionGuard::NextReport() const {
    if (!firstDrop_) return std::nullopt;
    // The interval runs from the first drop since the last report, not on a fixed beat.
    return *firstDrop_ + reportEvery_;
}

std::optional<ReceptionGuard::Report> ReceptionGuard::DueReport(Clock::time_point now) {
    const auto due = NextReport();
    if (!due || now < *due) return std::nullopt;
    // Copied out because the map is ordered by name and the report wants the largest counts first.
    std::vector<std::pair<std::string, std::uint64_t>> worst(dropped_.begin(), dropped_.end());
    std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Report report;
    report.Dropped = droppedTotal_;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(reportEvery_).count();
    report.Text = std::to_string(droppedTotal_) + " calls dropped in the last " +
                  (seconds == 60 ? std::string("minute") : std::to_string(seconds) + " s") + ", more than " +
                  std::to_string(static_cast<int>(perSecond_)) + " a second:";
    for (std::size_t i = 0; i < worst.size() && i < kNamedInReport; ++i) {
        report.Text += (i ? ", " : " ") + std::to_string(worst[i].second) + " from " +
                       (worst[i].first.empty() ? std::string("(no source)") : worst[i].first);
    }
    if (worst.size() > kNamedInReport) report.Text += ", ...";
    dropped_.clear();
    droppedTotal_ = 0;
    // Stops further reports until the next drop starts a new interval.
    firstDrop_.reset();
    return report;
}

}  // namespace ringlova
