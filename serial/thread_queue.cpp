/*
 * Hands write requests from posting threads to the writer through a locked deque and an eventfd.
 * Post signals when the queue stops being empty, and Peek and Close drain when it becomes empty.
 * Both happen under the mutex, so the descriptor and the deque cannot disagree.
 */
#include "serial/thread_queue.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace ringlova {

namespace {

void Signal(int fd) {
    std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// One read resets the eventfd's count to zero. The descriptor is non-blocking, so this returns
// even if the count is zero already.
void Drain(int fd) {
    std::uint64_t count;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace

TThreadQueue::TThreadQueue() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TThreadQueue::~TThreadQueue() { ::close(wakeFd_); }

bool TThreadQueue::Post(TCommWriteMessage message) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    messages_.push_back(std::move(message));
    // Only the first message signals: after three posts the count is 1, and the Peek that takes
    // the third message drains it.
    if (messages_.size() == 1) Signal(wakeFd_);
    return true;
}

std::optional<TCommWriteMessage> TThreadQueue::Peek() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    TCommWriteMessage message = std::move(messages_.front());
    messages_.pop_front();
    // The descriptor is readable exactly while something waits.
    if (messages_.empty()) Drain(wakeFd_);
    return message;
}

void TThreadQueue::Close() {
    std::deque<TCommWriteMessage> discarded;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Swapping leaves the queue empty under the lock, while the messages live on in the local
        // deque until the function returns.
        discarded.swap(messages_);
        if (!discarded.empty()) Drain(wakeFd_);
    }
    // Blocks are released here, outside the lock.
}

}  // namespace ringlova
