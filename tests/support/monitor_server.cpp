/*
 * Runs a TCP listener whose thread polls the listening socket and a pipe, and adds accepted
 * connections to a list that Send and DropClients walk under the same mutex. A byte in the pipe
 * ends the thread, so the destructor can join it before closing what it polls. Accepted counts the
 * connections ever taken, Clients those not yet dropped.
 */
#include "tests/support/monitor_server.h"

#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ringlova::test {

namespace {

int ListenOnLoopback(int& port) {
    const int fd = BoundLoopbackSocket(SOCK_STREAM, 0);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Port 0 let the system choose, so the number is read back from the bound socket.
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

MonitorServer::MonitorServer() {
    listener_ = ListenOnLoopback(port_);
    ::listen(listener_, 8);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    thread_ = std::thread([this] {
        pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Without a timeout the thread sleeps until something happens; the pipe is tested first,
        // so a stop wins over a connection arriving with it.
        while (::poll(p, 2, -1) >= 0 && !(p[1].revents & POLLIN)) {
            if (!(p[0].revents & POLLIN)) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            // Listed before the count goes up: a test that has seen Accepted() rise can Send at
            // once and include this client.
            clients_.push_back(client);
            ++accepted_;
        }
    });
}

MonitorServer::~MonitorServer() {
    const char one = 1;
    (void)!::write(wake_[1], &one, 1);
    thread_.join();
    DropClients();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

int MonitorServer::Clients() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(clients_.size());
}

void MonitorServer::Send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE; it stays listed until
    // DropClients.
    for (const int client : clients_) {
        (void)!::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
}

void MonitorServer::DropClients() {
    std::lock_guard lock(mutex_);
    for (const int client : clients_) ::close(client);
    clients_.clear();
}

std::string MonitorServer::Line(const std::string& eventAndFields) { return "22.12.26 14:05:00;" + eventAndFields + "\r\n"; }

int RefusingPort() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);  // bound, never listened on, now free: a connection is refused
    return port;
}

}  // namespace ringlova::test
