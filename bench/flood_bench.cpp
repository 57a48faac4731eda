// The whole program under a flood of modem data: the real program listens on a
// pseudo-terminal (sound and pop-up off) while the far side sends text as fast
// as the program takes it, for 20 seconds (or the seconds given as the first
// argument). The figure is the program's resident memory at its peak during
// the flood against its resident memory when idle and listening; the goal is
// that the flood adds no more than 8 MB. The bytes taken and the rate are
// printed too. It exits with 1 when the goal is not met, so that the test
// suite can run it briefly.
#include "bench/work_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr long kGoalKb = 8 * 1024;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "flood_bench: %s\n", text.c_str());
    std::exit(1);
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
    if (!out) Fail("cannot write " + name);
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Reads what the program writes until `text` has come or the time is up.
bool AwaitFromProgram(int master, const std::string& text, std::chrono::seconds limit) {
    std::string got;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        if (got.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // Everything the program makes there goes at the end too (it copies in its
    // shipped defaults).
    const ringlova::bench::WorkDir work("ringlova-flood");

    WriteFile("ringlova.ini", Lines({"[OPTION]", "Port=", "2", "Init=", "AT#CID=4", "Handle =", "NMBR =",
                                     "Aktivera=", "1", "Minimera=", "0", "Bakgrundsf\xe4rg=", "b2",
                                     "Textrutef\xe4rg=", "t1"}));
    WriteFile("ringning.ini", Lines({"[OPTIONS2]", "Visa popupp:", "0", "2", "Spela ljud:", "0",
                                     "PLATS F\xd6R UT\xd6KNING", "\xc4ndra rubriken=", "0",
                                     "Ignorera skyddade nummer=", "0"}));
    WriteFile("ringlova.ort", Lines({"08   Stockholm"}));

    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) Fail("no pseudo-terminal");
    if (::symlink(::ptsname(master), "COM2") != 0) Fail("cannot link COM2");

    const pid_t program = ::fork();
    if (program == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(RINGLOVA, RINGLOVA, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (!AwaitFromProgram(master, "AT#CID=4\r", 30s)) Fail("the program did not start listening");
    std::this_thread::sleep_for(1s);
    const long idleKb = ResidentKb(program);

    // The flood: modem-like text in 2048-byte writes, as fast as the line takes it.
    std::string chunk;
    while (chunk.size() < 2048) chunk += "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNAME = NILSSON NILS\r\n";
    chunk.resize(2048);
    std::atomic<bool> stop{false};
    std::atomic<long> peakKb{idleKb};
    std::thread sampler([&] {
        while (!stop) {
            long kb = ResidentKb(program);
            if (kb > peakKb) peakKb = kb;
            std::this_thread::sleep_for(20ms);
        }
    });
    unsigned long long sent = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        ssize_t n = ::write(master, chunk.data(), chunk.size());
        if (n > 0) {
            sent += static_cast<unsigned long long>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Fail(std::string("write: ") + std::strerror(errno));
        } else {
            pollfd p{master, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
        char drain[256];
        while (::read(master, drain, sizeof drain) > 0) {
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    sampler.join();
    const long finalKb = ResidentKb(program);

    const long grownKb = peakKb - idleKb;
    std::printf("flood: %.0f MB in %.1f s (%.1f MB/s) taken from the line by the program\n",
                static_cast<double>(sent) / 1e6, elapsed, static_cast<double>(sent) / 1e6 / elapsed);
    std::printf("resident memory: idle %ld KB, peak during the flood %ld KB, after it %ld KB\n", idleKb,
                static_cast<long>(peakKb), finalKb);
    std::printf("the flood added %ld KB; goal: at most %ld KB: %s\n", grownKb, kGoalKb,
                grownKb <= kGoalKb ? "met" : "NOT met");
    std::fflush(stdout);

    // A program far behind may take long to reach the end request: a few
    // seconds, then it is killed.
    ::kill(program, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(program, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    if (::waitpid(program, &status, WNOHANG) == 0) {
        ::kill(program, SIGKILL);
        ::waitpid(program, &status, 0);
    }
    ::close(master);
    return grownKb <= kGoalKb ? 0 : 1;
}
