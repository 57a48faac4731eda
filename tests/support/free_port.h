#pragma once
// Loopback ports for a SIP peer of a test or benchmark (SIPp, the extension
// under test, a socket of the test's own).

#include <netinet/in.h>

namespace ringlova::test {

// A port that was free a moment ago for both UDP and TCP, to bind with either.
// It lies below the system's range of ephemeral ports, so that no connection
// of another test is given it meanwhile.
int FreeLoopbackPort();

// 127.0.0.1 with the port.
sockaddr_in LoopbackAddress(int port);

// A socket of the type (SOCK_DGRAM or SOCK_STREAM, perhaps with SOCK_NONBLOCK;
// always close-on-exec) bound to the loopback port (0: one the system
// chooses); -1 when it cannot be bound.
int BoundLoopbackSocket(int type, int port);

}  // namespace ringlova::test
