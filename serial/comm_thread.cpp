/*
 * Parks a new thread before its body until the owner resumes or releases it. One mutex and one
 * condition variable serve both directions, so waiters recheck their own flags after a wake-up.
 */
#include "serial/comm_thread.h"

#include "serial/comms_log.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ringlova {

TCommThread::~TCommThread() = default;

void TCommThread::CreateSuspended() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    // Without this wait SetPriority could find tid_ still 0 and do nothing.
    changed_.wait(lock, [this] { return tid_ != 0; });
}

void TCommThread::Run() {
    ::pthread_setname_np(::pthread_self(), name_.substr(0, 15).c_str());
    MarkWorkerThread();
    {
        std::unique_lock lock(mutex_);
        tid_ = static_cast<int>(::gettid());
        changed_.notify_all();
        changed_.wait(lock, [this] { return resumed_ || released_; });
        // Released while still suspended: Execute is skipped, so the join in Release can finish.
        if (!resumed_) return;
    }
    Execute();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void TCommThread::Resume() {
    std::lock_guard lock(mutex_);
    resumed_ = true;
    changed_.notify_all();
}

void TCommThread::SetPriority(int levelsAboveNormal) {
    int tid;
    {
        std::lock_guard lock(mutex_);
        tid = tid_;
    }
    if (tid == 0) return;
    // -1 is also a valid nice value, so only errno tells failure apart. From normal 0, level 2
    // gives nice -2.
    errno = 0;
    int normal = ::getpriority(PRIO_PROCESS, 0);
    if (normal == -1 && errno != 0) return;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), normal - levelsAboveNormal);
}

bool TCommThread::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return finished_ || !resumed_; });
}

void TCommThread::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Joined with the mutex free, because Run must lock it to finish.
    if (thread_.joinable()) thread_.join();
}

}  // namespace ringlova
