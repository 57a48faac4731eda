#pragma once
// A loopback UDP port that was free a moment ago, for a SIP peer of a test or
// benchmark (SIPp, the extension under test) to bind.

namespace ringlova::test {

int FreeUdpPort();

}  // namespace ringlova::test
