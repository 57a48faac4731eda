/*
 * Moves incoming bytes from the device to the owner's window, and reports line errors along the
 * same path. Execute takes a baseline of the error counters, arms the comm-event wait and the
 * read, then loops on Wait. Wait only marks the read or the event as done and says which; Execute
 * then calls the matching handler and arms that side again. The buffer, its count and the done and
 * error flags are members because a read begun in one call is usually finished in another. A false
 * result from a setup or handler method ends the thread.
 */
#include "serial/read_thread.h"

#include "serial/close_event.h"
#include "serial/comm_port.h"
#include "serial/comms_log.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <poll.h>
#include <unistd.h>

namespace ringlova {

namespace {

constexpr const char* kVanished = "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.";

// What the window's owner is told when a block cannot be posted: the window is
// gone.
constexpr int kWindowGone = EPIPE;

// Negative durations become zero, because ppoll refuses a negative timeout and the interval can
// run out between Wait's test and its subtraction. 250 ms gives 0 s and 250000000 ns.
timespec ToTimespec(std::chrono::steady_clock::duration d) {
    if (d < d.zero()) d = d.zero();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

// The work sits in a lambda called on the spot, so that each return inside it still reaches the
// closing log line and PurgeInput.
void TReadThread::Execute() {
    // The design's operation records and their events have no counterpart
    // here: poll on the device says when data or an error has come.
    [this] {
        if (!WatchLineErrors()) {
            ReportLastError(FLastError, "Unable to SetCommMask: ");
            PostHangupRequest();
            return;
        }
        if (!SetupCommEvent()) {
            ReportLastError(FLastError, "Unable to SetupCommEvent1: ");
            PostHangupRequest();
            return;
        }
        if (!SetupReadEvent()) {
            // FClosing is set when the close event ended the wait for a block credit. The owner is
            // closing the port already, so no hang-up request is posted.
            if (FClosing) return;
            ReportLastError(FLastError, "Unable to SetupReadEvent: ");
            PostHangupRequest();
            return;
        }
        // SetupReadEvent has already posted the full blocks it found waiting, so data messages can
        // reach the window before this one.
        FWindow.Post(TCommReadyMessage{TCommThreadKind::kReader});
        for (;;) {
            switch (Wait()) {
                case TWaitResult::kFailed:
                    ReportLastError(FLastError, "Read WAIT_FAILED: ");
                    PostHangupRequest();
                    return;
                case TWaitResult::kClose:
                    DebugOutput("Time to Exit");
                    return;
                case TWaitResult::kUnexpected:
                    WriteLogLine("Unexpected Wait return value ", FWaitValue);
                    PostHangupRequest();
                    return;
                case TWaitResult::kCommEvent:
                    if (!HandleCommEvent(true)) {
                        PostHangupRequest();
                        ReportLastError(FLastError, "Unable HandleCommEvent: ");
                        return;
                    }
                    // Arms the event again before the next Wait. A read that was partly filled or
                    // complete when the event came is left as it is and goes on from there.
                    if (!SetupCommEvent()) {
                        PostHangupRequest();
                        ReportLastError(FLastError, "Unable to SetupCommEvent2: ");
                        return;
                    }
                    break;
                case TWaitResult::kRead:
                    if (!HandleReadEvent()) {
                        if (FClosing) return;
                        PostHangupRequest();
                        ReportLastError(FLastError, "Unable to HandleReadEvent: ");
                        return;
                    }
                    if (!SetupReadEvent()) {
                        if (!FClosing) PostHangupRequest();
                        return;
                    }
                    break;
            }
        }
    }();
    WriteLogLine("Read thread shutting down");
    PurgeInput(FHandle);
}

// Takes the baseline that later readings are compared with, so errors counted before the thread
// started are not reported. A device without counters is no failure: FCountersSupported stays
// false and CheckLineErrors then returns at once.
bool TReadThread::WatchLineErrors() {
    int err = 0;
    switch (ReadLineErrorCounts(FHandle, FCounts, err)) {
        case TCountsResult::kRead: FCountersSupported = true; return true;
        case TCountsResult::kUnsupported: FCountersSupported = false; return true;
        case TCountsResult::kFailed: break;
    }
    FLastError = err;
    return false;
}

// Begins a new read and at once takes what the kernel already holds, so FReadDone may be true on
// return. This overwrites FBuffer, so the previous block must have been delivered.
void TReadThread::StartRead() {
    FCount = 0;
    FReadDone = false;
    FReadError = 0;
    FLastByte = Clock::now();
    ReadAvailable();
}

// Reads until the buffer is full, the device has no more, or a read fails. The EAGAIN exit relies
// on a non-blocking descriptor; with a blocking one the thread would sleep here, out of reach of
// the close event. A failure also counts as progress, so that Wait does not replace its error code
// with EIO.
bool TReadThread::ReadAvailable() {
    bool progress = false;
    while (FCount < kReadBufferSize) {
        ssize_t n = ::read(FHandle, FBuffer + FCount, kReadBufferSize - FCount);
        if (n > 0) {
            FCount += static_cast<std::size_t>(n);
            FLastByte = Clock::now();
            progress = true;
            continue;
        }
        int err = n == 0 ? EIO : errno;  // end of file: the device has hung up
        if (n < 0 && err == EINTR) continue;
        if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) break;
        // What came before the failure is delivered first; the next read meets
        // the failure again.
        FReadDone = true;
        // With bytes in hand the error is left out and the read completes as a success. After 10
        // bytes and then a failure, those 10 are delivered, and the next read, with FCount at 0,
        // records the error.
        if (FCount == 0) FReadError = err;
        progress = true;
        break;
    }
    if (FCount == kReadBufferSize) FReadDone = true;
    // Line errors are looked for only when bytes have come, since nothing wakes the thread for a
    // counter alone.
    if (progress && FCount > 0) CheckLineErrors();
    return progress;
}

// Completes the pending event when the counters differ from FCounts, or when reading them fails,
// which leaves the code in FCommError. FCounts is not updated here: HandleCommEvent still needs
// the old values to work out what was gained. An event already pending is left alone.
bool TReadThread::CheckLineErrors() {
    if (!FCountersSupported || FCommEventDone) return false;
    TLineErrorCounts now;
    int err = 0;
    switch (ReadLineErrorCounts(FHandle, now, err)) {
        case TCountsResult::kRead:
            if (now == FCounts) return false;
            FEventMask = kEvErr;
            break;
        case TCountsResult::kUnsupported: return false;
        case TCountsResult::kFailed: FCommError = err; break;
    }
    FCommEventDone = true;
    return true;
}

// Sleeps until there is something for Execute to do. The order of the tests sets the priority:
// close event, failed close event, comm event, then the read.
TReadThread::TWaitResult TReadThread::Wait() {
    for (;;) {
        auto intervalOver = [this] { return FCount > 0 && Clock::now() - FLastByte >= FInterval; };
        if (!FReadDone && intervalOver()) FReadDone = true;
        timespec timeout{};
        timespec* limit = nullptr;  // the first byte is awaited without limit
        if (FReadDone || FCommEventDone) {
            limit = &timeout;  // only look whether the close event is set
        } else if (FCount > 0) {
            // Only the rest of the interval is waited: with 250 ms and the last byte 100 ms ago,
            // the limit is 150 ms. Each new byte moves FLastByte and so starts the interval
            // afresh.
            timeout = ToTimespec(FLastByte + FInterval - Clock::now());
            limit = &timeout;
        }
        // The close event comes first, so a close request wins over data.
        pollfd fds[2] = {{FCloseEvent->Fd(), POLLIN, 0},
                         {FHandle, static_cast<short>(FReadDone ? 0 : POLLIN), 0}};
        int rc = ::ppoll(fds, 2, limit, nullptr);
        if (rc < 0) {
            // Going round again recomputes the limit from the clock, so signals cannot stretch the
            // interval.
            if (errno == EINTR) continue;
            FLastError = errno;
            return TWaitResult::kFailed;
        }
        if (fds[0].revents & POLLIN) return TWaitResult::kClose;
        if (fds[0].revents) {
            // The close event itself has failed (POLLERR, POLLNVAL).
            FWaitValue = fds[0].revents;
            return TWaitResult::kUnexpected;
        }
        if (!FReadDone && fds[1].revents) {
            if (fds[1].revents & POLLNVAL) {
                FReadDone = true;
                // The error is kept only for an empty read, as in ReadAvailable, so bytes already
                // collected are still delivered.
                if (FCount == 0) FReadError = EBADF;
            } else if (!ReadAvailable() && (fds[1].revents & (POLLHUP | POLLERR))) {
                // Hung up without a read failing: treat as gone rather than spin.
                FReadDone = true;
                if (FCount == 0) FReadError = EIO;
            }
        }
        // An event goes before the bytes that revealed it. FReadDone keeps its value meanwhile, so
        // a completed read is returned by a later call, which polls with a zero timeout.
        if (FCommEventDone) return TWaitResult::kCommEvent;
        if (!FReadDone && intervalOver()) FReadDone = true;
        if (FReadDone) return TWaitResult::kRead;
    }
}

// Arms the read, first delivering each read that completes at once. With 3000 bytes waiting, the
// first round delivers 2048; the second collects 952, finds no more and returns true, and Wait
// completes that block after the silent interval.
bool TReadThread::SetupReadEvent() {
    for (;;) {
        // Tested on each round, so that a steady stream of full buffers cannot hold off a close.
        if (FCloseEvent->IsSet()) return false;
        StartRead();
        if (!FReadDone) {
            WriteLogLine("Waiting for data from comm connection.");
            return true;
        }
        if (FReadError == 0) {
            // Bytes that were already waiting: delivered without the wait.
            WriteLogLine("Data waiting for ReadFile: ");
            FReadDone = false;
            if (!DeliverBlock(FBuffer, FCount)) return false;
            continue;
        }
        FLastError = FReadError;
        if (IsVanishedDeviceError(FLastError)) {
            WriteLogLine(kVanished);
            return false;
        }
        ReportLastError(FLastError, "Unexpected ReadFile error: ");
        PostHangupRequest();
        return false;
    }
}

// Finishes the read that Wait reported: bytes are delivered, an error is logged. The buffer is
// free for the next StartRead on return, since DeliverBlock copies it.
bool TReadThread::HandleReadEvent() {
    FReadDone = false;
    if (FReadError == 0) return DeliverBlock(FBuffer, FCount);
    FLastError = FReadError;
    if (IsVanishedDeviceError(FLastError)) {
        WriteLogLine(kVanished);
        return false;
    }
    ReportLastError(FLastError, "Unexpected GetOverlappedResult Read Error: ");
    PostHangupRequest();
    return false;
}

// Copies the bytes into a block of their own and posts it. The credit is taken before the block is
// allocated, so a thread held back by a slow owner holds no extra memory. An empty block is
// refused.
bool TReadThread::DeliverBlock(const char* bytes, std::size_t count) {
    if (count == 0) return false;
    WriteLogLine("Got something from Comm port!!!");
    TBlockCredit credit;
    switch (FCredits->Take(FCloseEvent->Fd(), credit, FLastError)) {
        case TBlockCredits::TResult::kTaken: break;
        // Lets Execute tell a close from a failure, as both return false.
        case TBlockCredits::TResult::kClosing: FClosing = true; return false;
        case TBlockCredits::TResult::kFailed: ReportLastError(FLastError, "Read WAIT_FAILED: "); return false;
    }
    TCommBlock block;
    try {
        block = AllocateCommBlock(count);
    } catch (const std::bad_alloc&) {
        FLastError = ENOMEM;
        ReportLastError(FLastError, "LocalAlloc: ");
        return false;
    }
    std::memcpy(block.get(), bytes, count);
    // The credit travels inside the message, which ties the limit on blocks under way to the
    // messages themselves.
    if (FWindow.Post(TCommDataMessage{std::move(block), count, std::move(credit)})) return true;
    FLastError = kWindowGone;
    return false;
}

// Arms the event, reporting at once whatever the counters have gained. Each report moves FCounts
// forward, so the loop ends when a fresh reading equals the last one reported.
bool TReadThread::SetupCommEvent() {
    for (;;) {
        if (FCloseEvent->IsSet()) return false;
        // The wait completes at once when errors were counted since the last
        // report; later ones are noticed as bytes arrive.
        FCommEventDone = false;
        FCommError = 0;
        FEventMask = 0;
        CheckLineErrors();
        if (!FCommEventDone) {
            WriteLogLine("Waiting for a CommEvent (Error) to occur.");
            return true;
        }
        if (FCommError != 0) {
            FLastError = FCommError;
            if (IsVanishedDeviceError(FLastError)) {
                WriteLogLine(kVanished);
            } else {
                ReportLastError(FLastError, "Unexpected WaitCommEvent error: ");
            }
            return false;
        }
        WriteLogLine("Event (Error) waiting before WaitCommEvent.");
        if (!HandleCommEvent(false)) return false;
    }
}

// Turns a completed event into a text report for the owner. With retrieve true, the event came
// through Wait and FCommError is still to be examined; SetupCommEvent has done that already and
// passes false.
bool TReadThread::HandleCommEvent(bool retrieve) {
    constexpr std::size_t kReportBlockSize = 256;
    TCommBlock block;
    try {
        block = AllocateCommBlock(kReportBlockSize - 1);
    } catch (const std::bad_alloc&) {
        FLastError = ENOMEM;
        ReportLastError(FLastError, "LocalAlloc: ");
        return false;
    }
    FCommEventDone = false;
    if (retrieve && FCommError != 0) {
        FLastError = FCommError;
        FCommError = 0;
        if (IsVanishedDeviceError(FLastError)) {
            WriteLogLine(kVanished);
        } else {
            ReportLastError(FLastError, "Unexpected GetOverlappedResult for WaitCommEvent: ");
        }
        return false;
    }
    if (!(FEventMask & kEvErr)) {
        WriteLogLine("Unexpected comm event ", FEventMask);
        return false;
    }
    // Fetch and clear the error bits: what the counters gained since the last
    // report.
    TLineErrorCounts now;
    int err = 0;
    std::uint32_t bits = 0;
    switch (ReadLineErrorCounts(FHandle, now, err)) {
        case TCountsResult::kRead:
            // The gain must be worked out before FCounts is replaced. Errors counted since
            // CheckLineErrors looked are included here and so are not reported a second time.
            bits = ErrorBits(FCounts, now);
            FCounts = now;
            break;
        case TCountsResult::kUnsupported: break;
        case TCountsResult::kFailed:
            FLastError = err;
            if (IsVanishedDeviceError(err)) {
                WriteLogLine(kVanished);
            } else {
                ReportLastError(err, "ClearCommError: ");
            }
            return false;
    }
    const std::string report = ComposeCommEventReport(bits);
    std::memcpy(block.get(), report.data(), report.size());
    // Like bytes from the line, the report reaches the owner as a data block.
    FWindow.Post(TCommDataMessage{std::move(block), report.size(), {}});
    return true;
}

void TReadThread::PostHangupRequest() { FWindow.Post(TCommHangupMessage{TCommThreadKind::kReader}); }

}  // namespace ringlova
