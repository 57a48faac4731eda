#pragma once
// The thread class under TReadThread and TWriteThread: created suspended (the
// operating-system thread exists, but its body waits), resumed once it has
// what it works on, waited for with a time limit, and released.
//
// Threads: every operation is for the thread that owns the object (the main
// thread). A derived class must call Release() in its destructor, so that the
// body has ended before the derived members go away.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ringlova {

class TCommThread {
public:
    virtual ~TCommThread();
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // Starts the suspended operating-system thread. Throws std::system_error
    // when the system cannot create one.
    void CreateSuspended();
    // Lets the body run.
    void Resume();
    // Priority above the process's normal, in the design's steps (2 highest,
    // 1 above normal). Best effort: a system that does not allow raising a
    // thread's priority leaves it as it is.
    void SetPriority(int levelsAboveNormal);
    // True once the body has returned, waiting at most the given time.
    bool WaitFor(std::chrono::milliseconds limit);
    // Records the request to end; the bodies of this component never consult it.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

protected:
    explicit TCommThread(std::string name) : name_(std::move(name)) {}
    virtual void Execute() = 0;
    // Waits without limit for the body to end and joins the thread.
    void Release();

private:
    void Run();

    std::string name_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool resumed_ = false;   // guarded by mutex_
    bool released_ = false;  // guarded by mutex_: released without being resumed
    bool finished_ = false;  // guarded by mutex_
    int tid_ = 0;            // guarded by mutex_
    bool terminated_ = false;
};

}  // namespace ringlova
