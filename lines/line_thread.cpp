/*
 * Runs work on a detached thread and lets the starter wait a limited time for its end.
 */
#include "lines/line_thread.h"

#include <pthread.h>
#include <string>
#include <thread>

namespace ringlova {

void LineThread::Start(const char* name, std::function<void()> work) {
    // A new End per start, shared with the thread: an earlier thread still running marks its own,
    // not this one.
    end_ = std::make_shared<End>();
    std::thread([end = end_, name = std::string(name), work = std::move(work)] {
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        work();
        std::lock_guard lock(end->mutex);
        end->done = true;
        end->cv.notify_all();
    }).detach();
}

bool LineThread::WaitForEnd(std::chrono::milliseconds limit) {
    if (!end_) return true;
    std::unique_lock lock(end_->mutex);
    return end_->cv.wait_for(lock, limit, [this] { return end_->done; });
}

}  // namespace ringlova
