#pragma once
// A router's call monitor on a free loopback port, for the lines' tests and
// benchmarks: it accepts connections on a thread of its own and writes what
// it is given to every client that is connected. Send() writes bytes (lines
// as the router writes them, or rubbish), DropClients() closes the
// connections as a router going away would. Closed with the object.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ringlova::test {

class MonitorServer {
public:
    MonitorServer();
    ~MonitorServer();
    MonitorServer(const MonitorServer&) = delete;
    MonitorServer& operator=(const MonitorServer&) = delete;

    int Port() const { return port_; }
    int Accepted() const { return accepted_; }
    int Clients();

    void Send(const std::string& bytes);
    void DropClients();

    // A line of the monitor's form with the given event and fields after the date.
    static std::string Line(const std::string& eventAndFields);

private:
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<int> clients_;  // guarded by mutex_
    std::thread thread_;
};

// A free loopback port that nothing listens on: a connection is refused.
int RefusingPort();

}  // namespace ringlova::test
