/*
 * Fills the accept queue of a loopback listener with connections of its own and holds them open
 * until destruction, since closing them could make room again.
 */
#include "tests/support/black_hole.h"

#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ringlova::test {

BlackHole::BlackHole() {
    listener_ = BoundLoopbackSocket(SOCK_STREAM, 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("no loopback port for the black hole");
    }
    port_ = ntohs(addr.sin_port);
    // With a backlog of 0 the queue has less room than four connections need. The sockets are
    // non-blocking because a connect that finds no room would otherwise hang here.
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(s);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the queue fills
}

BlackHole::~BlackHole() {
    for (int s : fillers_) ::close(s);
    ::close(listener_);
}

}  // namespace ringlova::test
