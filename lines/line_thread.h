#pragma once
// The thread a line runs on. It is detached, so that a thread stuck in a name
// look-up never holds up the program's end; whoever stops the line wakes it
// and then waits a while for its end. What the thread uses must be held by
// the work itself (a shared_ptr in the function), since it may outlive the
// line's object.
//
// Start and WaitForEnd from the main thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace ringlova {

class LineThread {
public:
    // Runs the work on a new thread with the name (at most 15 characters).
    void Start(const char* name, std::function<void()> work);
    // Waits at most `limit` for the work started last to end; true when it has.
    bool WaitForEnd(std::chrono::milliseconds limit);

private:
    struct End {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;  // guarded by mutex
    };
    std::shared_ptr<End> end_;
};

}  // namespace ringlova
