/*
 * Plays the modem's side of a serial line and keeps Qt's event loop turning while a test waits.
 * The constructor opens a pseudo-terminal and links a name to its slave; from then on bytes pass
 * through the master descriptor, which the destructor closes. Reading waits in poll without
 * running Qt events, so a test that needs posted messages handled must use the two event functions
 * instead.
 */
#include "tests/serial/pty_pair.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ringlova::test {

PtyPair::PtyPair(const std::string& link) : link_(link) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can be opened only after grantpt and unlockpt, so both come before its name is
    // published through the link.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("posix_openpt failed");
    }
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
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to the pseudo-terminal failed");
        }
        // write may take only part of the bytes; the next turn goes on from the first one not
        // sent.
        done += static_cast<std::size_t>(n);
    }
}

std::string PtyPair::Receive(std::size_t count, std::chrono::milliseconds guard) const {
    std::string got;
    auto end = std::chrono::steady_clock::now() + guard;
    while (got.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left decides
        // whether to wait again.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        // Never reads past count, so later bytes stay for the next call.
        ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::string PtyPair::ReceiveUntilQuiet(std::chrono::milliseconds quiet) const {
    std::string got;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // Keeps the destructor from closing the descriptor twice.
    master_ = -1;
}

bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard) {
    auto end = std::chrono::steady_clock::now() + guard;
    // Tested before the deadline, so a condition that already holds gives true without running any
    // event.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        ::usleep(1000);
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(1000);
    }
}

}  // namespace ringlova::test
