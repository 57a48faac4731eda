#pragma once
// Hands work from a line's thread to the main thread's event loop. What is
// posted runs there in order; once Close() has begun nothing more runs, also
// what was posted before and has not run yet.
//
// Made, closed and destroyed on the main thread; Post from any thread.

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace ringlova {

class MainThreadPost {
public:
    MainThreadPost();
    ~MainThreadPost();
    MainThreadPost(const MainThreadPost&) = delete;
    MainThreadPost& operator=(const MainThreadPost&) = delete;

    void Post(std::function<void()> fn);
    void Close();

private:
    std::mutex mutex_;
    std::unique_ptr<QObject> target_;  // guarded by mutex_
};

}  // namespace ringlova
