/*
 * Hands out a fixed number of credits through an eventfd used as a semaphore. Take waits for a
 * credit or the close event, and a TBlockCredit gives its credit back when destroyed or assigned
 * over. Each credit shares ownership of the TBlockCredits, so the descriptor stays open while one
 * is out.
 */
#include "serial/block_credits.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace ringlova {

TBlockCredit& TBlockCredit::operator=(TBlockCredit&& other) noexcept {
    // Without this test, assigning a credit to itself would give it back while still holding it.
    if (this != &other) {
        if (owner_) owner_->Give();
        owner_ = std::move(other.owner_);
    }
    return *this;
}

TBlockCredit::~TBlockCredit() {
    if (owner_) owner_->Give();
}

std::shared_ptr<TBlockCredits> TBlockCredits::Create(unsigned count) {
    // A semaphore: every read takes one, every write of 1 gives one back.
    int fd = ::eventfd(count, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    // Take calls shared_from_this, which needs the object to be owned by a shared_ptr.
    return std::shared_ptr<TBlockCredits>(new TBlockCredits(fd));
}

TBlockCredits::~TBlockCredits() { ::close(fd_); }

TBlockCredits::TResult TBlockCredits::Take(int closeFd, TBlockCredit& credit, int& err) {
    for (;;) {
        pollfd fds[2] = {{closeFd, POLLIN, 0}, {fd_, POLLIN, 0}};
        int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return TResult::kFailed;
        }
        // Closing wins when a credit is free as well. The event is polled but not read, so it
        // stays signalled for other waiters.
        if (fds[0].revents & POLLIN) return TResult::kClosing;
        if (fds[0].revents) {
            err = EBADF;  // the close event itself has failed
            return TResult::kFailed;
        }
        std::uint64_t one;
        if (::read(fd_, &one, sizeof one) == sizeof one) {
            credit = TBlockCredit(shared_from_this());
            return TResult::kTaken;
        }
        // Another thread may take the last credit between poll and read; the non-blocking read
        // then gives EAGAIN and the wait starts over.
        if (errno == EAGAIN || errno == EINTR) continue;
        err = errno;
        return TResult::kFailed;
    }
}

void TBlockCredits::Give() {
    std::uint64_t one = 1;
    // An interrupted write is repeated, or the credit would be lost.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace ringlova
