#include "net/call_queue.h"

#include "common/cp1252.h"
#include "common/file_write.h"
#include "common/io_error.h"
#include "common/text_file.h"
#include "net/json.h"
#include "net/net_log.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace ringlova {

namespace {

// The calls are the user's: the file is theirs alone.
constexpr mode_t kQueueFileMode = 0600;
// A rewrite's new content, beside the file (or beside its target) until it takes its place.
const std::string kFreshQueueFile = std::string(kCallQueueFile) + ".new";

bool IsMessage(std::string_view line) {
    std::string error;
    const auto value = ParseJson(line, error);
    return value && value->is_object();
}

}  // namespace

CallQueue::CallQueue() {
    std::optional<std::string> bytes;
    try {
        bytes = TryReadFile(kCallQueueFile);
    } catch (const std::exception& error) {
        NetLog(Cp1252ToUtf8(error.what()));
    }
    if (!bytes) return;
    std::string_view text = *bytes;
    std::size_t dropped = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) continue;
        if (!IsMessage(line)) {
            ++dropped;
            continue;
        }
        calls_.emplace_back(line);
        if (calls_.size() > kCallQueueLimit) {
            calls_.pop_front();
            ++dropped;
        }
    }
    if (dropped > 0) NetLog(std::string(kCallQueueFile) + ": " + std::to_string(dropped) + " lines dropped");
    if (!calls_.empty()) NetLog(std::to_string(calls_.size()) + " calls kept from the last run");
}

void CallQueue::Push(std::string message) {
    std::lock_guard lock(mutex_);
    ++pushes_;
    calls_.push_back(std::move(message));
    if (calls_.size() > kCallQueueLimit) {
        calls_.pop_front();
        NetLog("more than " + std::to_string(kCallQueueLimit) + " calls waiting: the oldest dropped");
        RewriteLocked();
        return;
    }
    try {
        // All or nothing, and on the disk before the call counts as kept.
        AppendToFile(kCallQueueFile, calls_.back() + "\n", kQueueFileMode);
    } catch (const std::exception& error) {
        NetLog(std::string("cannot write ") + kCallQueueFile + " (" + Cp1252ToUtf8(error.what()) +
               "); the call waits in memory");
    }
}

std::optional<std::string> CallQueue::Front() {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return std::nullopt;
    return calls_.front();
}

void CallQueue::PopFront() {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return;
    calls_.pop_front();
    ++stalePops_;
    if (calls_.empty()) RewriteLocked();
}

std::size_t CallQueue::Size() {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void CallQueue::Compact(bool force) {
    std::string bytes;
    std::uint64_t pushesBefore = 0;
    {
        std::lock_guard lock(mutex_);
        if (stalePops_ == 0) return;
        const bool due =
            stalePops_ >= 100 || std::chrono::steady_clock::now() - lastRewrite_ > std::chrono::seconds(2);
        if (!force && !due) return;
        if (calls_.empty()) {
            RewriteLocked();  // a cut to nothing, quick
            return;
        }
        for (const std::string& call : calls_) bytes += call + "\n";
        pushesBefore = pushes_;
    }
    // Written and flushed without the lock, so that a call coming meanwhile is
    // not held up by the disk; a call that did come makes this copy old, and
    // the next compaction tries again.
    std::optional<PendingReplace> fresh;
    try {
        fresh.emplace(PendingReplace::Write(kCallQueueFile, bytes, kFreshQueueFile, kQueueFileMode));
    } catch (const std::exception& error) {
        NetLog(Cp1252ToUtf8(error.what()));
        return;
    }
    std::lock_guard lock(mutex_);
    if (pushes_ != pushesBefore) return;  // the copy is dropped with its temp file
    try {
        fresh->Commit();
    } catch (const std::exception& error) {
        NetLog(Cp1252ToUtf8(error.what()));
        return;
    }
    stalePops_ = 0;
    lastRewrite_ = std::chrono::steady_clock::now();
}

void CallQueue::RewriteLocked() {
    try {
        if (calls_.empty()) {
            // Nothing waits: an empty file says so without a rewrite.
            if (::truncate(kCallQueueFile, 0) != 0 && errno != ENOENT) ThrowIoError("kan inte skriva", kCallQueueFile, errno);
        } else {
            std::string bytes;
            for (const std::string& call : calls_) bytes += call + "\n";
            PendingReplace::Write(kCallQueueFile, bytes, kFreshQueueFile, kQueueFileMode).Commit();
        }
        stalePops_ = 0;
        lastRewrite_ = std::chrono::steady_clock::now();
    } catch (const std::exception& error) {
        NetLog(Cp1252ToUtf8(error.what()));
    }
}

}  // namespace ringlova
