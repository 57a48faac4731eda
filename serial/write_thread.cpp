/*
 * Writes queued blocks to the device in order until the close event is set or a failure ends the
 * thread. Execute takes one message at a time and sleeps only when the queue is empty; WriteBlock
 * sends one block whole, waiting whenever the device is full. Both waits include the close event,
 * so a blocked line does not hold up a close.
 */
#include "serial/write_thread.h"

#include "serial/close_event.h"
#include "serial/comm_port.h"
#include "serial/comms_log.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace ringlova {

namespace {

constexpr const char* kVanished = "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.";

}  // namespace

void TWriteThread::Execute() {
    FWindow.Post(TCommReadyMessage{TCommThreadKind::kWriter});
    for (;;) {
        if (auto message = FQueue.Peek()) {
            // A request taken after the close event is discarded unwritten.
            if (FCloseEvent->IsSet()) break;
            WriteLogLine("Writing to comm port");
            bool written = WriteBlock(message->Block.get(), message->Length);
            message->Block.reset();
            // WriteBlock has logged the reason and posted a hang-up request where one is due, so
            // nothing is added here.
            if (!written) break;
            continue;
        }
        // Nothing queued: sleep until a request or the close event comes.
        pollfd fds[2] = {{FCloseEvent->Fd(), POLLIN, 0}, {FQueue.WakeFd(), POLLIN, 0}};
        int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            FLastError = errno;
            ReportLastError(FLastError, "Write WAIT_FAILED: ");
            PostHangupRequest();
            break;
        }
        if (fds[0].revents & POLLIN) break;
        // POLLIN on the queue's descriptor is the normal wake-up and is masked out; the loop then
        // returns to Peek. Any other bit would make poll return at once each time, so the thread
        // ends instead of spinning.
        const int unexpected = fds[0].revents | (fds[1].revents & ~POLLIN);
        if (unexpected) {
            // The close event or the queue's descriptor has failed.
            WriteLogLine("Unexpected Wait return value ", unexpected);
            PostHangupRequest();
            break;
        }
    }
    WriteLogLine("Write thread shutting down");
    PurgeOutput(FHandle);
    // Messages queued but not taken are released unwritten, and later posts are refused, as no
    // thread is left to take them.
    FQueue.Close();
}

// Returns true once the device has accepted all bytes. A write may take only a part: of 1000 bytes
// it accepts 600, and the next attempt starts at offset 600 with 400 remaining. The first attempt
// is made without polling. The descriptor must be non-blocking, or write itself would sleep where
// the close event cannot reach it.
bool TWriteThread::WriteBlock(const char* data, std::size_t count) {
    std::size_t remaining = count;
    std::size_t offset = 0;
    bool pending = false;  // the device could take nothing: wait until it can
    while (remaining > 0) {
        if (pending) {
            pollfd fds[2] = {{FCloseEvent->Fd(), POLLIN, 0}, {FHandle, POLLOUT, 0}};
            int rc = ::poll(fds, 2, -1);
            if (rc < 0) {
                if (errno == EINTR) continue;
                FLastError = errno;
                ReportLastError(FLastError, "Write WAIT_FAILED: ");
                PostHangupRequest();
                return false;
            }
            if (fds[0].revents & POLLIN) return false;  // closing: the rest is not sent
            if (fds[0].revents) {
                WriteLogLine("Unexpected Wait return value ", fds[0].revents);
                PostHangupRequest();
                return false;
            }
            // Any bit lets the write go ahead, not just POLLOUT: after a hang-up or error the
            // write fails and supplies the errno for the report.
            if (!fds[1].revents) continue;
        }
        ssize_t n = ::write(FHandle, data + offset, remaining);
        if (n > 0) {
            remaining -= static_cast<std::size_t>(n);
            offset += static_cast<std::size_t>(n);
            pending = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            pending = true;
            continue;
        }
        FLastError = errno;
        // A vanished device is only logged here, without the hang-up request that other write
        // errors post.
        if (IsVanishedDeviceError(FLastError)) {
            WriteLogLine(kVanished);
            return false;
        }
        // pending is still true if this write followed a wait, and that selects the wording.
        ReportLastError(FLastError, pending ? "Error writing to CommFile while waiting" : "Error to writing to CommFile");
        WriteLogLine("Closing TAPI");
        PostHangupRequest();
        return false;
    }
    return true;
}

void TWriteThread::PostHangupRequest() { FWindow.Post(TCommHangupMessage{TCommThreadKind::kWriter}); }

}  // namespace ringlova
