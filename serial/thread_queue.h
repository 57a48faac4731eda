#pragma once
// The writer thread's message queue: first in, first out, so the blocks of
// successive WriteCommData calls reach the line in the order they were handed
// over. Its wake-up descriptor is readable exactly while messages are waiting,
// so the writer can poll it together with the close event and sleep otherwise.
//
// Post may be called on any thread (the main thread, in this program); Peek,
// WakeFd and Close are the owning thread's. Once closed, the queue refuses every
// post, like the queue of a thread that has ended.

#include "serial/comm_message.h"

#include <deque>
#include <mutex>
#include <optional>

namespace ringlova {

class TThreadQueue {
public:
    // Throws std::system_error when the wake-up descriptor cannot be made.
    TThreadQueue();
    ~TThreadQueue();
    TThreadQueue(const TThreadQueue&) = delete;
    TThreadQueue& operator=(const TThreadQueue&) = delete;

    // Queues the message; false (the message released) once the queue is closed.
    bool Post(TCommWriteMessage message);
    // Takes the oldest message, if any, without waiting.
    std::optional<TCommWriteMessage> Peek();
    int WakeFd() const { return wakeFd_; }
    // Refuses further posts and releases every message still waiting.
    void Close();

private:
    int wakeFd_;
    std::mutex mutex_;
    std::deque<TCommWriteMessage> messages_;  // guarded by mutex_
    bool closed_ = false;                // guarded by mutex_
};

}  // namespace ringlova
