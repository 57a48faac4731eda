// ringlova-routersim: a home router's call monitor on a loopback TCP port, so
// that the program can be shown (and tested) with router calls and no router.
// Every call is written to every connected client as the router writes it: a
// RING line, and a DISCONNECT line a little later (the caller gave up).
//
//   ringlova-routersim [--port N] [--delay-ms MS] [--first-delay-ms MS] [NUMBER...]
//
// The numbers on the command line are called one after another once a client
// is connected; each line typed on standard input is another call ("P" for a
// withheld caller). "--port 0" takes a free port; the port is said on
// standard output ("port N") as soon as it listens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Usage() {
    std::puts(
        "ringlova-routersim [--port N] [--delay-ms MS] [--first-delay-ms MS] [NUMBER...]\n"
        "  A router's call monitor on 127.0.0.1 (port 1012 unless given; 0: a free one).\n"
        "  Each NUMBER, and each line typed on standard input, is a call once a client is\n"
        "  connected; P is a withheld caller.");
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%y %H:%M:%S", &tm);
    return text;
}

struct Sim {
    std::vector<int> clients;
    int connection = 0;

    void Write(const std::string& line) {
        for (auto it = clients.begin(); it != clients.end();) {
            if (::send(*it, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
                ::close(*it);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }

    void Call(std::string number) {
        if (number == "P" || number == "p") number.clear();
        const int id = connection++ % 8;
        Write(Stamp() + ";RING;" + std::to_string(id) + ";" + number + ";620;SIP0;\r\n");
        Write(Stamp() + ";DISCONNECT;" + std::to_string(id) + ";0;\r\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    int port = 1012, delayMs = 3000, firstDelayMs = 1000;
    std::deque<std::string> calls;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if ((arg == "--port" || arg == "--delay-ms" || arg == "--first-delay-ms") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            (arg == "--port" ? port : arg == "--delay-ms" ? delayMs : firstDelayMs) = value;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "ringlova-routersim: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            calls.push_back(arg);
        }
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "ringlova-routersim: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    Sim sim;
    Clock::time_point next = Clock::time_point::max();
    std::string typed;
    bool input = true;
    for (;;) {
        pollfd p[2] = {{listener, POLLIN, 0}, {input ? 0 : -1, POLLIN, 0}};
        int timeout = -1;
        if (!calls.empty() && !sim.clients.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = static_cast<int>(std::max<long long>(0, left));
        }
        if (::poll(p, 2, timeout) < 0 && errno != EINTR) return 1;
        if (p[0].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                sim.clients.push_back(client);
                if (sim.clients.size() == 1) next = Clock::now() + std::chrono::milliseconds(firstDelayMs);
            }
        }
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) input = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\n') {
                    typed += buffer[i];
                } else if (!typed.empty()) {
                    sim.Call(typed);
                    typed.clear();
                }
            }
        }
        if (!calls.empty() && !sim.clients.empty() && Clock::now() >= next) {
            sim.Call(calls.front());
            calls.pop_front();
            next = Clock::now() + std::chrono::milliseconds(delayMs);
        }
    }
}
