#pragma once
// TReadThread: collects everything that arrives on the open port and hands it to
// the main thread as blocks posted to the component's hidden window, and watches
// the line for errors.
//
// One read of up to 2048 bytes is always pending: it waits without limit for
// its first byte and completes when the buffer is full or after 250 ms without
// a further byte (the interval, which tests make shorter or longer). Bytes already waiting are drained without a trip through the
// wait. At most kBlocksInFlight blocks are on their way to the main thread at
// once; while that many wait there the thread waits too, and the bytes stay in
// the kernel and on the line. The thread ends, without a hang-up request, when
// the close event is set; on a failure it cannot recover from it posts a
// hang-up request and ends.
//
// Threads: made on the main thread with what it works on; then only the body
// uses that. It shares with the main thread only the port descriptor (with
// the writer, each direction its own), the close event, and the hidden
// window's handle. The object outlives the body until StopComm releases it.

#include "serial/block_credits.h"
#include "serial/comm_thread.h"
#include "serial/comm_types.h"
#include "serial/comm_window.h"
#include "serial/line_errors.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace ringlova {

class TCloseEvent;

inline constexpr std::size_t kReadBufferSize = 2048;
inline constexpr unsigned kBlocksInFlight = 16;

class TReadThread final : public TCommThread {
public:
    // The open port, the close event of this open, where to post and the
    // silence that completes a read. Throws std::system_error when the block
    // credits cannot be made.
    TReadThread(int handle, std::shared_ptr<TCloseEvent> closeEvent, TCommTarget window,
                std::chrono::milliseconds interval = kReadIntervalTimeout)
        : TCommThread("ringlova-read"),
          FHandle(handle),
          FCloseEvent(std::move(closeEvent)),
          FWindow(std::move(window)),
          FCredits(TBlockCredits::Create(kBlocksInFlight)),
          FInterval(interval) {}
    ~TReadThread() override { Release(); }

protected:
    void Execute() override;

private:
    enum class TWaitResult { kFailed, kClose, kCommEvent, kRead, kUnexpected };
    using Clock = std::chrono::steady_clock;

    bool SetupReadEvent();
    bool HandleReadEvent();
    bool DeliverBlock(const char* bytes, std::size_t count);
    bool SetupCommEvent();
    bool HandleCommEvent(bool retrieve);
    void PostHangupRequest();

    bool WatchLineErrors();
    void StartRead();
    bool ReadAvailable();  // false when nothing could be read
    bool CheckLineErrors();
    TWaitResult Wait();

    const int FHandle;
    const std::shared_ptr<TCloseEvent> FCloseEvent;
    const TCommTarget FWindow;
    const std::shared_ptr<TBlockCredits> FCredits;
    const std::chrono::milliseconds FInterval;
    bool FClosing = false;  // the close event came while a block waited for a credit

    int FLastError = 0;  // the thread's last error code, for the reports
    int FWaitValue = 0;  // what the wait saw when it was neither of the expected

    // The pending read.
    char FBuffer[kReadBufferSize];
    std::size_t FCount = 0;
    bool FReadDone = false;  // the read has completed (successfully unless FReadError)
    int FReadError = 0;
    Clock::time_point FLastByte;

    // The pending comm-event wait.
    bool FCountersSupported = false;
    bool FCommEventDone = false;
    int FCommError = 0;  // the pending wait ended in failure
    std::uint32_t FEventMask = 0;
    TLineErrorCounts FCounts;  // the last reading that was reported
};

}  // namespace ringlova
