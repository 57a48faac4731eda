/*
 * Carries a signal into the event loop: the handler writes a byte to g_pipe, the notifier wakes
 * the user-interface thread, and Arrived drains the bytes and calls the given function. The pair
 * is global, so only one SessionEnd can exist at a time.
 */
#include "app/session_end.h"

#include "ui/parts/error_handler.h"

#include <QSocketNotifier>

#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ringlova {

namespace {
// The session's end (SIGTERM, SIGHUP) and Ctrl+C in the terminal the program runs in.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};  // [0] read by the event loop, [1] written by the signal handler

extern "C" void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);  // async-signal-safe
}
}  // namespace

SessionEnd::SessionEnd(std::function<void()> onSessionEnd) : onSessionEnd_(std::move(onSessionEnd)) {
    // Non-blocking ends keep a full buffer from stalling the signal handler and let the loop in
    // Arrived finish.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        throw std::runtime_error("cannot watch for the end of the session");
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Arrived(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

SessionEnd::~SessionEnd() {
    // Default handling comes back before the ends close, so OnSignal never writes to a closed
    // descriptor.
    for (const int signal : kEndSignals) std::signal(signal, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SessionEnd::Arrived() {
    char bytes[16];
    // Signals that pile up give one call: 20 waiting bytes are read as 16 and 4, then the empty
    // socket ends the loop.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (onSessionEnd_) RunGuarded(onSessionEnd_);
}

}  // namespace ringlova
