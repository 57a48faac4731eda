/*
 * Holds the master side of a pseudo-terminal and gives the slave's path a link for the program to
 * open. Receive and ReceiveUntil share the loop in Collect and differ only in the function that
 * says how many more bytes they want; ReceiveUntilQuiet has a loop of its own. Both loops wait
 * through Readable, where whileWaiting gets its turns.
 */
#include "tests/support/pty_pair.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace ringlova::test {

PtyPair::PtyPair(std::string link, std::function<void()> whileWaiting)
    : link_(std::move(link)), whileWaiting_(std::move(whileWaiting)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("posix_openpt failed");
    }
    // Copied into a string at once, because ptsname returns a buffer that a later call may
    // overwrite.
    slave_ = ::ptsname(master_);
    if (!link_.empty() && ::symlink(slave_.c_str(), link_.c_str()) != 0) {
        throw std::runtime_error("symlink failed");
    }
}

PtyPair::~PtyPair() {
    if (master_ >= 0) ::close(master_);
    if (!link_.empty()) ::unlink(link_.c_str());
}

void PtyPair::Send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes; the next round goes on from there.
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to the pseudo-terminal failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

bool PtyPair::Readable(std::chrono::milliseconds time) const {
    if (!whileWaiting_) {
        pollfd p{master_, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(time.count())) > 0;
    }
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
        // Runs before each poll of 5 ms, so at least once even when bytes are already waiting.
        whileWaiting_();
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
    }
}

std::string PtyPair::Collect(const std::function<std::size_t(const std::string&)>& wanted,
                             std::chrono::milliseconds guard) const {
    std::string got;
    auto end = std::chrono::steady_clock::now() + guard;
    // With Receive(10) and 4 bytes in, wanted gives 6 and the read is capped at 6. Later bytes
    // stay in the terminal for the next call, and count - got.size() cannot drop below zero.
    for (std::size_t more; (more = wanted(got)) > 0;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // The guard covers the whole call: the time left is worked out anew each round, and a wait
        // that ran out ends at the check above.
        if (!Readable(left)) continue;
        char buf[4096];
        ssize_t n = ::read(master_, buf, std::min(sizeof buf, more));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::string PtyPair::Receive(std::size_t count, std::chrono::milliseconds guard) const {
    return Collect([count](const std::string& got) { return count - got.size(); }, guard);
}

std::string PtyPair::ReceiveUntil(const std::string& expected, std::chrono::milliseconds guard) const {
    return Collect(
        [&expected](const std::string& got) -> std::size_t {
            // The whole text is searched each time, so a match split over two reads is found.
            // Bytes read along with the match are returned too.
            return got.find(expected) == std::string::npos ? 4096 : 0;
        },
        guard);
}

std::string PtyPair::ReceiveUntilQuiet(std::chrono::milliseconds quiet) const {
    std::string got;
    for (;;) {
        // Each piece that arrives starts the quiet time afresh: with 100 ms, bytes at 0, 80 and
        // 160 ms are all collected, and the call returns at about 260 ms.
        if (!Readable(quiet)) break;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // Keeps the destructor from closing the number again, which another file may have been given
    // by then.
    master_ = -1;
}

}  // namespace ringlova::test
