#include "serial/comms_log.h"

#include "common/file_write.h"
#include "common/io_error.h"
#include "common/text_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <unistd.h>

namespace ringlova {

namespace {

thread_local bool tWorker = false;

// Never destroyed: a worker thread left running by a component destroyed while
// open may still log while the process exits.
struct LogState {
    std::mutex mutex;
    std::atomic<bool> named{false};  // fast path: off without taking the lock
    std::string name;                // guarded by mutex
    std::string path;                // the open file's name
    int fd = -1;
    std::string buffer;
};

LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// Writes the buffer out; the errno of a failure, else 0. The buffer is emptied
// either way: what could not be written is lost rather than retried forever.
int FlushLocked(LogState& s) {
    const int err = WriteAllBytes(s.fd, s.buffer);
    s.buffer.clear();
    return err;
}

void Fail(const std::string& path, int err) {
    if (!tWorker) ThrowIoError("kan inte skriva", path, err);
}

}  // namespace

void SetUnitLogName(const std::string& name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.name = name;
    s.named = !name.empty();
}

void OpenCommsLog(const std::string& name) {
    CloseCommsLog();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowIoError("kan inte skapa", name, errno);
    s.fd = fd;
    s.path = name;
    s.buffer.clear();
    s.buffer.reserve(kCommsLogBufferSize);
}

void CloseCommsLog() {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    if (s.fd < 0) return;
    int err = FlushLocked(s);
    if (::close(s.fd) != 0 && err == 0 && errno != EINTR) err = errno;
    s.fd = -1;
    std::string path = s.path;
    lock.unlock();
    if (err != 0) Fail(path, err);
}

void WriteLogLine(std::string_view text) {
    auto& s = State();
    if (!s.named.load(std::memory_order_relaxed)) return;
    std::unique_lock lock(s.mutex);
    if (s.name.empty() || s.fd < 0) return;
    int err = 0;
    auto put = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            std::size_t room = kCommsLogBufferSize - s.buffer.size();
            std::size_t n = std::min(room, bytes.size());
            s.buffer.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
            if (s.buffer.size() == kCommsLogBufferSize) {
                int e = FlushLocked(s);
                if (err == 0) err = e;
            }
        }
    };
    put(text);
    put(kLineEnd);
    std::string path = s.path;
    lock.unlock();
    if (err != 0) Fail(path, err);
}

void WriteLogLine(std::string_view text, long long number) {
    if (!State().named.load(std::memory_order_relaxed)) return;
    WriteLogLine(std::string(text) + std::to_string(number));
}

std::optional<std::string> FormatLastError(int code) {
    try {
        if (const char* text = ::strerrordesc_np(code)) return std::string(text);
        // The system has no text for the code: say so, with the reason the
        // look-up failed.
        const int lookupError = EINVAL;
        return "FormatMessage failed on error " + std::to_string(code) + " for the following reason: " +
               std::to_string(lookupError);
    } catch (const std::bad_alloc&) {
        DebugOutput("Out of memory trying to FormatLastError");
        return std::nullopt;
    }
}

void ReportLastError(int code, std::string_view prefix) {
    std::string line;
    try {
        std::optional<std::string> text = FormatLastError(code);
        line.assign(prefix);
        if (text) {
            line += "GetLastError returned: \"";
            line += *text;
            line += '"';
        } else {
            line += "Out of memory";
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    if (line.size() > kReportLineLimit) line.resize(kReportLineLimit);
    WriteLogLine(line);
}

void DebugOutput(std::string_view text) {
    std::string line(text);
    line += '\n';
    // One write, so that lines of different threads do not mix.
    while (::write(STDERR_FILENO, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

void MarkWorkerThread() { tWorker = true; }

}  // namespace ringlova
