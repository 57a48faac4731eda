#pragma once
// The modem's end of a pseudo-terminal pair for the shell's tests. The other end
// is reached as "COM<n>" in the working directory (a symlink to the slave), which
// is where the serial component looks for COM<n>. Reading pumps the Qt event
// loop, so posted blocks and timers run while the test waits.

#include <string>

namespace ringlova::test {

class PtyModem {
public:
    explicit PtyModem(const std::string& linkName = "COM2");
    ~PtyModem();
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    // Bytes as the modem sends them to the program.
    void Send(const std::string& bytes);

    // Everything the program writes to the line until `expected` has arrived (or
    // maxMs passed); then what has arrived so far, consumed.
    std::string WaitFor(const std::string& expected, int maxMs = 5000);

    // Everything the program writes to the line during ms.
    std::string ReadFor(int ms);

private:
    std::string Collect(const std::string* expected, int maxMs);

    int master_ = -1;
    int slave_ = -1;
};

}  // namespace ringlova::test
