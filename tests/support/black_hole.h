#pragma once
// An address that never answers, for the network's tests and benchmark: a
// loopback port that listens but never accepts, with its queue already full,
// so the kernel drops every further connection request and a connect waits
// without an answer. Closed with the object.

#include <vector>

namespace ringlova::test {

class BlackHole {
public:
    BlackHole();
    ~BlackHole();
    BlackHole(const BlackHole&) = delete;
    BlackHole& operator=(const BlackHole&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
};

}  // namespace ringlova::test
