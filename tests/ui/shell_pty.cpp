/*
 * Plays the modem on the master side of a pseudo-terminal, with a symlink leading to the slave.
 * Both waiting calls share one loop that alternates Qt events with short polls of the master, so
 * code driven by those events can answer while the test waits.
 */
#include "tests/ui/shell_pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace ringlova::test {

PtyModem::PtyModem(const std::string& linkName) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    termios raw{};
    tcgetattr(slave_, &raw);
    // Without raw mode the terminal would echo the modem's bytes back to the master and turn an
    // incoming "\r" into "\n".
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // create_symlink throws if the name exists, and the destructor leaves its link behind.
    std::filesystem::remove(linkName);
    std::filesystem::create_symlink(name, linkName);
}

PtyModem::~PtyModem() {
    close(master_);
    close(slave_);
}

void PtyModem::Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write to the pty failed");
}

std::string PtyModem::WaitFor(const std::string& expected, int maxMs) { return Collect(&expected, maxMs); }

std::string PtyModem::ReadFor(int ms) { return Collect(nullptr, ms); }

std::string PtyModem::Collect(const std::string* expected, int maxMs) {
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0 && (fd.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        // Searching all of got finds "AT\r" even when it arrives as "A" and "T\r".
        if (expected && got.find(*expected) != std::string::npos) break;
    }
    return got;
}

}  // namespace ringlova::test
