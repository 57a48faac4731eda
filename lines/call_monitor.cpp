/*
 * Runs a TCP client on a thread of its own: Run connects, reads until the connection ends, then
 * pauses and tries again. Read cuts the byte stream into lines, and Line turns a line into a log
 * entry or a posted call. Both threads work on one Shared object, whose stop flag and eventfd end
 * the waits in poll. The handlers are reached through its MainThreadPost, so they run on the main
 * thread, and Stop closes that post before it lets go of the object.
 */
#include "lines/call_monitor.h"

#include "common/cp1252.h"
#include "common/io_error.h"
#include "core/call_origin.h"
#include "lines/lines_log.h"
#include "lines/main_thread_post.h"
#include "lines/monitor_line.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace ringlova {

namespace {

// ErrnoText gives CP1252, while the status and log texts here are UTF-8.
std::string SystemText(int err) { return Cp1252ToUtf8(ErrnoText(err)); }

// Owns one descriptor, with -1 for none, and closes it on destruction. Release gives it up
// unclosed, as Connect does on success.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace

// Owned jointly by the monitor and the thread's function, so a thread that outlasts the wait in
// Stop still has valid memory. Settings, options and handlers are filled in before the thread
// starts and only read after that, so they need no lock.
struct CallMonitor::Shared {
    CallMonitorSettings settings;
    CallMonitorOptions options;
    MainThreadPost post;
    // Stop writes to it and nothing reads it back, so it stays readable and a poll begun after
    // Stop returns at once too.
    Fd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::atomic<bool> stop{false};
    std::function<void(const LineStatus&)> status;  // main thread
    std::function<void(const std::string& number)> call;  // main thread

    std::string Where() const { return settings.Host + ":" + std::to_string(settings.Port); }

    // Thread only: the problem last told, which the attempts after it do not tell again.
    std::string lastProblem;

    // The same problem twice in a row is logged and posted as a problem once; the second time only
    // the state is posted, with problem false.
    void Report(LineState state, std::string text, bool problem) {
        if (problem && text == lastProblem) {
            problem = false;  // still shown as the state, not logged or noticed again
        } else {
            LinesLog(settings.Label + ": " + text);
        }
        // A repeat comes here with problem already false, so the remembered text stays. Ready
        // empties it, and the same failure after a good connection is told again.
        lastProblem = problem ? text : state == LineState::Ready ? std::string() : lastProblem;
        post.Post([this, s = LineStatus{state, std::move(text), problem}] { status(s); });
    }

    // Sleeps until the pause has passed or Stop; false after Stop.
    bool Pause(int ms) {
        pollfd p{wake.Get(), POLLIN, 0};
        while (!stop) {
            // A timeout gives 0 and a wake-up 1, and both end the loop. A poll interrupted by a
            // signal starts over with the full pause.
            const int rc = ::poll(&p, 1, ms);
            if (rc >= 0 || errno != EINTR) break;
        }
        return !stop;
    }

    int Connect(std::string& problem);
    void Read(int fd);
    void Line(std::string_view line);
    void Run();
};

// Tries the addresses of the host in turn and returns the first connected socket, which the caller
// then owns. On failure it returns -1 with the reason of the last address tried in problem; after
// Stop the text means nothing, and Run checks stop before using it.
int CallMonitor::Shared::Connect(std::string& problem) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(settings.Port);
    const int gai = ::getaddrinfo(settings.Host.c_str(), port.c_str(), &hints, &found);
    if (gai != 0) {
        problem = "hittar inte " + settings.Host + ": " + ::gai_strerror(gai);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    problem = Where() + " svarar inte";
    for (addrinfo* a = found; a && !stop; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and the wait happens in
        // poll, where both the deadline and Stop can end it.
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (fd.Get() < 0) {
            problem = Where() + ": " + SystemText(errno);
            continue;
        }
        int err = ::connect(fd.Get(), a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            // The socket turns writable when the attempt is over, whether it worked or not;
            // SO_ERROR below tells which and replaces EINPROGRESS in err. The deadline counts per
            // address: with 5000 ms, two silent addresses take 10 s.
            pollfd p[2] = {{fd.Get(), POLLOUT, 0}, {wake.Get(), POLLIN, 0}};
            int rc;
            do rc = ::poll(p, 2, options.ConnectTimeoutMs);
            while (rc < 0 && errno == EINTR);
            if (stop) return -1;
            if (rc == 0) {
                problem = Where() + " svarar inte (ingen anslutning p\xC3\xA5 " +
                          std::to_string(options.ConnectTimeoutMs / 1000) + " s)";
                continue;
            }
            socklen_t len = sizeof err;
            ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &err, &len);
        }
        if (err == ECONNREFUSED) {
            problem = Where() + " tar inte emot anslutningen. Sl\xC3\xA5 p\xC3\xA5 routerns samtalsmonitor: ring #96*5* "
                      "fr\xC3\xA5n en telefon som \xC3\xA4r kopplad till routern (#96*4* st\xC3\xA4nger av den).";
            continue;
        }
        if (err != 0) {
            problem = Where() + ": " + SystemText(err);
            continue;
        }
        // Read waits without a timeout, so keepalive is what ends a connection whose peer has
        // vanished. With the defaults that takes about 60 + 3 * 10 = 90 s.
        const int on = 1, idle = options.KeepAliveIdleS, interval = options.KeepAliveIntervalS,
                  count = options.KeepAliveCount;
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
        return fd.Release();
    }
    return -1;
}

void CallMonitor::Shared::Line(std::string_view line) {
    const MonitorLine parsed = ParseMonitorLine(line);
    if (parsed.What == MonitorLine::Kind::NoCall) return;
    if (parsed.What == MonitorLine::Kind::Bad) {
        LinesLog(settings.Label + ": line thrown away (" + parsed.Reason + "): " + LogExcerpt(line));
        return;
    }
    // An empty number is a withheld one and is still posted as a call.
    LinesLog(settings.Label + ": call from " + (parsed.Number.empty() ? std::string("a withheld number") : parsed.Number));
    post.Post([this, number = parsed.Number] { call(number); });
}

// Reads until Stop, a close by the router or an error. The last two are reported as Waiting; Stop
// ends it silently. The unfinished end of one read stays in pending for the next.
void CallMonitor::Shared::Read(int fd) {
    std::string pending;
    bool overlong = false;  // the line in hand is thrown away up to its end
    char buffer[4096];
    pollfd p[2] = {{fd, POLLIN, 0}, {wake.Get(), POLLIN, 0}};
    while (!stop) {
        const int rc = ::poll(p, 2, -1);
        if (rc < 0 && errno == EINTR) continue;
        // Checked before the read, since the wake-up may be what ended the poll.
        if (stop) return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            Report(LineState::Waiting,
                   n == 0 ? Where() + " st\xC3\xA4ngde anslutningen" : Where() + ": " + SystemText(errno), true);
            return;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        // One read may hold several lines or part of one: "ab\ncd" followed by "ef\n" gives the
        // lines "ab" and "cdef".
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            const std::string_view part = chunk.substr(0, end);
            if (!overlong) pending += part;
            // Checked after the append, so pending never exceeds the limit by more than one
            // buffer. The line is logged once, and its later pieces are dropped until a line end
            // clears overlong.
            if (pending.size() > kMaxMonitorLine) {
                if (!overlong) {
                    LinesLog(settings.Label + ": line thrown away (longer than " + std::to_string(kMaxMonitorLine) +
                             " bytes): " + LogExcerpt(pending, 40));
                }
                overlong = true;
                pending.clear();
            }
            if (end == std::string_view::npos) break;
            if (!overlong) Line(pending);
            pending.clear();
            overlong = false;
            chunk.remove_prefix(end + 1);
        }
    }
}

void CallMonitor::Shared::Run() {
    int pause = options.FirstPauseMs;
    while (!stop) {
        std::string problem;
        // Posted without Report, so that attempts to connect neither fill the log nor touch
        // lastProblem.
        post.Post([this, s = LineStatus{LineState::Connecting, "ansluter till " + Where(), false}] { status(s); });
        Fd fd(Connect(problem));
        if (stop) return;
        if (fd.Get() >= 0) {
            Report(LineState::Ready, "ansluten till " + Where(), false);
            if (options.Probe) return;
            const auto since = std::chrono::steady_clock::now();
            Read(fd.Get());
            // A connection that lasted starts the pauses anew; one the router
            // closes at once waits longer each time.
            if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(options.MaxPauseMs)) {
                pause = options.FirstPauseMs;
            }
        } else {
            Report(LineState::Waiting, problem, true);
            if (options.Probe) return;
        }
        if (!Pause(pause)) return;
        // From 1000 ms with a ceiling of 30000 the pauses run 1, 2, 4, 8, 16, 30, 30 s.
        pause = std::min(pause * 2, options.MaxPauseMs);
    }
}

CallMonitor::CallMonitor(CallMonitorSettings settings, CallHandler onCall, StatusHandler onStatus,
                         CallMonitorOptions options)
    : settings_(std::move(settings)),
      onCall_(std::move(onCall)),
      onStatus_(std::move(onStatus)),
      options_(options) {}

CallMonitor::~CallMonitor() { Stop(); }

std::string CallMonitor::Kind() const { return kCallMonitorKind; }

LineStatus CallMonitor::Status() const { return status_; }

void CallMonitor::Start() {
    Stop();
    // Each start gets a new object: a thread left over from an earlier run keeps its own, with
    // stop still set.
    auto shared = std::make_shared<Shared>();
    shared->settings = settings_;
    shared->options = options_;
    // Runs on the main thread, like Status(), so status_ needs no lock.
    shared->status = [this](const LineStatus& s) {
        status_ = s;
        if (onStatus_) onStatus_(s);
    };
    const std::string label = settings_.Label;
    shared->call = [this, label](const std::string& number) {
        if (!onCall_) return;
        // The reject function holds its own copy of the label and so does not depend on the
        // monitor still existing.
        onCall_({number, kCallMonitorKind, label, [label] {
                     LinesLog(label + ": the call is not rejected: a call monitor cannot answer a call "
                                      "(rejecting needs the modem or SIP)");
                 }});
    };
    shared_ = shared;
    thread_.Start("ringlova-cmon", [shared] { shared->Run(); });
}

void CallMonitor::Stop() {
    if (!shared_) return;
    // Set before the write, so that the woken thread finds it true.
    shared_->stop = true;
    const std::uint64_t one = 1;
    const ssize_t written = ::write(shared_->wake.Get(), &one, sizeof one);
    (void)written;
    // The posted functions reach the Shared object and the monitor through plain pointers, so
    // posting must end before either goes.
    shared_->post.Close();
    // A thread stuck in a name look-up is left to end by itself: it touches
    // nothing but what it shares, and posts nothing any more.
    thread_.WaitForEnd(std::chrono::milliseconds(1500));
    // Gives up this side's share only; a thread still running keeps the object alive.
    shared_.reset();
    // Set directly, as the post is closed; the status handler is not told.
    status_ = {LineState::Stopped, "stoppad", false};
}

}  // namespace ringlova
