/*
 * Finds a port by trial: random candidates below the ephemeral range are bound through
 * BoundLoopbackSocket, first as UDP and then as TCP, and the first that takes both is returned.
 * The probe sockets are closed again, so the number is not held for the caller.
 */
#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>

namespace ringlova::test {

namespace {

bool Binds(int type, int port) {
    const int fd = BoundLoopbackSocket(type, port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The lowest port the system hands out by itself.
int FirstEphemeralPort() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    // An unreadable range, or one starting at 11000 or lower, gives 32768. The candidates from
    // 10000 up therefore number at least 1001: low = 11001 leaves 10000 to 11000.
    return range >> low && low > 11000 ? low : 32768;
}

}  // namespace

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

int BoundLoopbackSocket(int type, int port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in address = LoopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int FreeLoopbackPort() {
    static std::minstd_rand pick(std::random_device{}());
    const int high = FirstEphemeralPort();
    std::uniform_int_distribution<int> ports(10000, high - 1);
    for (int tries = 0; tries < 1000; ++tries) {
        const int port = ports(pick);
        if (Binds(SOCK_DGRAM, port) && Binds(SOCK_STREAM, port)) return port;
    }
    return 0;
}

}  // namespace ringlova::test
