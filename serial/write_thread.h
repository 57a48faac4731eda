#pragma once
// TWriteThread: writes to the open port the blocks that WriteCommData queues,
// one at a time, in the order they were queued, each until every byte has gone
// (a partial write is resumed from the first unwritten byte). Writes have no
// time limit.
//
// A failed write ends the thread; unless the device has vanished, it first posts
// a hang-up request to the hidden window. The close event ends it without one,
// also in the middle of a write. Once it has ended its queue refuses further
// blocks, and what was still queued is released unwritten.
//
// Threads: made on the main thread with what it works on. Queue() is the
// main thread's way in and may be posted to from the moment the thread is
// created. The object outlives the body until StopComm releases it.

#include "serial/comm_thread.h"
#include "serial/comm_window.h"
#include "serial/thread_queue.h"

#include <cstddef>
#include <memory>

namespace ringlova {

class TCloseEvent;

class TWriteThread final : public TCommThread {
public:
    // The open port, the close event of this open and where to post. Throws
    // std::system_error when the queue cannot be made.
    TWriteThread(int handle, std::shared_ptr<TCloseEvent> closeEvent, TCommTarget window)
        : TCommThread("ringlova-write"), FHandle(handle), FCloseEvent(std::move(closeEvent)), FWindow(std::move(window)) {}
    ~TWriteThread() override { Release(); }

    TThreadQueue& Queue() { return FQueue; }

protected:
    void Execute() override;

private:
    bool WriteBlock(const char* data, std::size_t count);
    void PostHangupRequest();

    const int FHandle;
    const std::shared_ptr<TCloseEvent> FCloseEvent;
    const TCommTarget FWindow;
    TThreadQueue FQueue;
    int FLastError = 0;
};

}  // namespace ringlova
