// ringlova-modemsim: a caller-ID voice modem on a pseudo-terminal, for the tests
// and for trying the program without a modem.
//
// It makes the terminal side of a pseudo-terminal pair available as a symlink in
// the working directory (COM2 unless told otherwise), answers AT commands the
// way a modem with echo off does, logs every command it receives with a time
// stamp, and sends a caller-ID burst for every number it is given, in any of
// the forms real modems use (modemsim_forms.h). It holds the terminal side
// open itself, so the line survives the program closing and reopening the port;
// what it sends while the program has the port closed is lost, as on a real
// line. It can also be unplugged and plugged in again.

#include "common/file_write.h"
#include "tools/modemsim_family.h"
#include "tools/modemsim_options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using modemsim::Fail;
using modemsim::Options;
using modemsim::Upper;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string TimeStamp() {
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    ::localtime_r(&ts.tv_sec, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03ld", ts.tv_nsec / 1000000);
    return text;
}

void WriteAll(int fd, const std::string& bytes) {
    // A full line with nobody reading: the rest is lost, as on a wire.
    [[maybe_unused]] const int err = ringlova::WriteAllBytes(fd, bytes);
}

class Modem {
public:
    explicit Modem(Options options) : o_(std::move(options)) { state_.echo = o_.family.echo; }

    int Run();

private:
    struct Part {
        Clock::time_point at;
        std::string bytes;
        unsigned call = 0;  // which call it belongs to
    };

    void OpenLine();
    void Unplug();
    bool PortOpenByProgram() const;
    void Typed(const std::string& line);
    void CreateLink();
    void RemoveLink();
    void Received(const char* bytes, std::size_t n);
    void Command(const std::string& command);
    // Queues the pieces of one call ("FORMS:NUMBER" or "NUMBER"), the first at
    // the given time, the others one ring gap apart, each marked with the call's
    // number; a bad call is reported.
    void StartCall(const std::string& text, Clock::time_point at);
    void Log(const std::string& command);
    void Tick();
    int Timeout() const;

    Options o_;
    modemsim::ModemState state_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    int logFd_ = STDOUT_FILENO;
    std::string pending_;     // a command being received
    std::deque<Part> parts_;  // what is still to be sent of the current calls
    std::deque<std::string> script_;
    bool scriptStarted_ = false;
    Clock::time_point nextScripted_;
    std::string typed_;
    unsigned calls_ = 0;    // calls queued so far
    unsigned ringing_ = 0;  // the call whose first part has gone out, until its last has
};

void Modem::OpenLine() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) Fail("cannot open a pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    // Held open by us, so that the line stays up while the program has it
    // closed; raw, so that the line never echoes what we send, and so that the
    // settings the program restores when it closes are raw again.
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave_ < 0) Fail("cannot open " + slavePath_);
    termios t;
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
}

void Modem::Unplug() {
    // The device goes: the program's side of the line hangs up, and the link
    // is left pointing at nothing, as a user's link to a USB modem that was
    // pulled out (not at the old terminal, whose number another one may get).
    ::close(slave_);
    ::close(master_);
    slave_ = master_ = -1;
    pending_.clear();
    slavePath_ = o_.link + ".unplugged";
    CreateLink();
}

bool Modem::PortOpenByProgram() const {
    // The program holds the port exclusively from its open to its close.
    int exclusive = 0;
    if (::ioctl(slave_, TIOCGEXCL, &exclusive) != 0) return true;  // cannot tell: send as before
    return exclusive != 0;
}

void Modem::Typed(const std::string& line) {
    const std::string upper = Upper(line);
    if (upper == "UNPLUG") {
        if (master_ >= 0) Unplug();
        return;
    }
    if (upper == "REPLUG") {
        if (master_ < 0) {
            OpenLine();
            CreateLink();
        }
        return;
    }
    auto at = parts_.empty() ? Clock::now() : parts_.back().at + milliseconds(o_.ringGapMs);
    StartCall(line, at);
}

void Modem::CreateLink() {
    struct stat st;
    if (::lstat(o_.link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        Fail(o_.link + " exists and is not a symlink");
    }
    const std::string temp = o_.link + ".modemsim-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(slavePath_.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), o_.link.c_str()) != 0) {
        Fail("cannot create the link " + o_.link + ": " + std::strerror(errno));
    }
    std::fprintf(stderr, "ringlova-modemsim: %s -> %s\n", o_.link.c_str(), slavePath_.c_str());
}

void Modem::RemoveLink() {
    char target[4096];
    ssize_t n = ::readlink(o_.link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_) ::unlink(o_.link.c_str());
}

void Modem::Log(const std::string& command) { WriteAll(logFd_, TimeStamp() + " " + command + "\n"); }

void Modem::Received(const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        if (state_.echo) WriteAll(master_, std::string(1, c));
        if (c == '\r') {
            std::string command = Trim(pending_);
            pending_.clear();
            if (!command.empty()) Command(command);
        } else if (c != '\n' && pending_.size() < 1024) {
            pending_ += c;
        }
    }
}

void Modem::Command(const std::string& command) {
    Log(command);
    const std::string upper = Upper(command);
    const bool refused = std::find(o_.refuse.begin(), o_.refuse.end(), upper) != o_.refuse.end();
    if (refused) {
        if (!o_.family.silent) WriteAll(master_, (state_.echo ? "\r\n\r\n" : "\r\n") + std::string("ERROR\r\n"));
        return;
    }
    const std::string answer = modemsim::Answer(o_.family, upper, state_);
    if (answer.find("ERROR") != std::string::npos || upper.compare(0, 2, "AT") != 0) {
        WriteAll(master_, answer);
        return;
    }
    if (upper.compare(0, 3, "ATA") == 0 && ringing_ != 0) {
        // Answered: the ringing of this call stops; calls after it still come.
        std::erase_if(parts_, [&](const Part& p) { return p.call == ringing_; });
        ringing_ = 0;
    }
    WriteAll(master_, answer);
    if (!scriptStarted_) {
        scriptStarted_ = true;
        nextScripted_ = Clock::now() + milliseconds(o_.delayMs);
    }
}

void Modem::StartCall(const std::string& text, Clock::time_point at) {
    modemsim::Call call;
    std::string error;
    if (!modemsim::ParseCall(text, o_.form, call, error)) {
        std::fprintf(stderr, "ringlova-modemsim: %s\n", error.c_str());
        return;
    }
    ++calls_;
    char date[8], time[8];
    std::time_t now = std::time(nullptr);
    tm local;
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%m%d", &local);
    std::strftime(time, sizeof time, "%H%M", &local);
    const std::string d = o_.date.empty() ? date : o_.date;
    const std::string t = o_.time.empty() ? time : o_.time;
    for (const std::string& piece : modemsim::CallPieces(call, d, t, o_.dialled)) {
        parts_.push_back({at, piece, calls_});
        at += milliseconds(o_.ringGapMs);
    }
}

void Modem::Tick() {
    auto now = Clock::now();
    if (scriptStarted_ && !script_.empty() && now >= nextScripted_ && parts_.empty()) {
        StartCall(script_.front(), now);
        script_.pop_front();
        nextScripted_ = (parts_.empty() ? now : parts_.back().at) + milliseconds(o_.delayMs);
    }
    // Parts are merged when they are due together, so a gap of 0 sends a call
    // in one write.
    std::string due;
    while (!parts_.empty() && parts_.front().at <= now) {
        const Part& part = parts_.front();
        due += part.bytes;
        const bool last = parts_.size() == 1 || parts_[1].call != part.call;
        ringing_ = last ? 0 : part.call;
        parts_.pop_front();
    }
    // Nobody listening (or nothing plugged in): the line carries it to nobody.
    if (!due.empty() && master_ >= 0 && PortOpenByProgram()) WriteAll(master_, due);
}

int Modem::Timeout() const {
    Clock::time_point next = Clock::time_point::max();
    if (!parts_.empty()) next = parts_.front().at;
    if (scriptStarted_ && !script_.empty() && parts_.empty()) next = std::min(next, nextScripted_);
    if (next == Clock::time_point::max()) return -1;
    auto ms = std::chrono::duration_cast<milliseconds>(next - Clock::now()).count() + 1;
    return static_cast<int>(std::clamp<long long>(ms, 0, 3600000));
}

int Modem::Run() {
    if (!o_.log.empty()) {
        logFd_ = ::open(o_.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (logFd_ < 0) Fail("cannot open " + o_.log + ": " + std::strerror(errno));
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    OpenLine();
    CreateLink();
    script_.assign(o_.numbers.begin(), o_.numbers.end());
    if (o_.immediate) {
        scriptStarted_ = true;
        nextScripted_ = Clock::now();
    }

    bool stdinOpen = true;
    for (;;) {
        Tick();
        pollfd fds[3] = {{master_, POLLIN, 0}, {signalFd, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        int rc = ::poll(fds, 3, Timeout());
        if (rc < 0) {
            if (errno == EINTR) continue;
            Fail(std::string("poll: ") + std::strerror(errno));
        }
        if (fds[1].revents) break;
        if (fds[0].revents & POLLIN) {
            char buf[1024];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) Received(buf, static_cast<std::size_t>(n));
        }
        if (fds[2].revents) {
            char buf[256];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                stdinOpen = false;  // no more typed numbers; the line stays up
            } else {
                typed_.append(buf, static_cast<std::size_t>(n));
                std::size_t eol;
                while ((eol = typed_.find('\n')) != std::string::npos) {
                    std::string line = Trim(typed_.substr(0, eol));
                    typed_.erase(0, eol + 1);
                    if (!line.empty()) Typed(line);
                }
            }
        }
    }
    RemoveLink();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Modem modem(modemsim::ParseOptions(argc, argv));
    return modem.Run();
}
