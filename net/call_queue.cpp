#include "net/call_queue.h"

#include "common/cp1252.h"
#include "common/io_error.h"
#include "common/text_file.h"
#include "net/json.h"
#include "net/net_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ringlova {

namespace {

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
    const std::string line = calls_.back() + "\n";
    const int fd = ::open(kCallQueueFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) NetLog(std::string("cannot write ") + kCallQueueFile + ": " + ErrnoLogText(err) + " (the call waits in memory)");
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
    const std::string fresh = std::string(kCallQueueFile) + ".new";
    if (!WriteFlushed(fresh, bytes)) return;
    std::lock_guard lock(mutex_);
    if (pushes_ != pushesBefore) {
        ::unlink(fresh.c_str());
        return;
    }
    if (::rename(fresh.c_str(), kCallQueueFile) != 0) {
        NetLog(std::string("cannot replace ") + kCallQueueFile + ": " + ErrnoLogText(errno));
        ::unlink(fresh.c_str());
        return;
    }
    stalePops_ = 0;
    lastRewrite_ = std::chrono::steady_clock::now();
}

bool CallQueue::WriteFlushed(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        NetLog("cannot write " + path + ": " + ErrnoLogText(err));
        ::unlink(path.c_str());
    }
    return ok;
}

void CallQueue::RewriteLocked() {
    try {
        if (calls_.empty()) {
            // Nothing waits: an empty file says so without a rewrite.
            if (::truncate(kCallQueueFile, 0) != 0 && errno != ENOENT) ThrowIoError("kan inte skriva", kCallQueueFile, errno);
        } else {
            std::string bytes;
            for (const std::string& call : calls_) bytes += call + "\n";
            ReplaceFile(kCallQueueFile, bytes);
        }
        stalePops_ = 0;
        lastRewrite_ = std::chrono::steady_clock::now();
    } catch (const std::exception& error) {
        NetLog(Cp1252ToUtf8(error.what()));
    }
}

}  // namespace ringlova
