/*
 * Gathers received bytes into lines and ends a watch in one of three ways: OK, ERROR or the
 * deadline. Begin arms the watch and Feed takes the bytes, but TimedOut must be called as well,
 * since Feed notices the time only when it is called.
 */
#include "core/init_reply_watch.h"

namespace ringlova {

namespace {

// A longer line is no reply of interest; only its start is kept.
constexpr std::size_t kLongestLine = 16;

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

void InitReplyWatch::Begin(const std::string& initString, Clock::time_point now) {
    watching_ = true;
    initString_ = initString;
    deadline_ = now + kWatchTime;
    line_.clear();
    reply_.clear();
    unanswered_ = false;
}

bool InitReplyWatch::TimedOut(Clock::time_point now) {
    if (unanswered_) {
        unanswered_ = false;
        return true;
    }
    if (!watching_ || now <= deadline_) return false;
    watching_ = false;
    return true;
}

std::optional<std::string> InitReplyWatch::Feed(const char* bytes, std::size_t length, Clock::time_point now) {
    if (!watching_) return std::nullopt;
    // Late bytes are dropped unread, and the flag lets the next TimedOut report the expiry
    // although watching_ is already false.
    if (now > deadline_) {
        watching_ = false;
        unanswered_ = true;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        // A CR LF pair ends two lines; the second is empty and matches neither reply.
        if (c != '\r' && c != '\n') {
            if (line_.size() < kLongestLine) line_ += c;
            continue;
        }
        const std::string line = Trimmed(line_);
        line_.clear();
        if (line == "OK") {
            watching_ = false;
            reply_ = line;
            return std::nullopt;
        }
        if (line == "ERROR") {
            watching_ = false;
            reply_ = line;
            return initString_;
        }
    }
    return std::nullopt;
}

}  // namespace ringlova
