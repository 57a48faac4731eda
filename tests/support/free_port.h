#pragma once
// A loopback port that was free a moment ago for both UDP and TCP, for a SIP
// peer of a test or benchmark (SIPp, the extension under test) to bind with
// either. It lies below the system's range of ephemeral ports, so that no
// connection of another test is given it meanwhile.

namespace ringlova::test {

int FreeUdpPort();

}  // namespace ringlova::test
