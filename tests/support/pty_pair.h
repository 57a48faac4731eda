#pragma once
// A pseudo-terminal pair for the tests that need a modem: the test plays the
// modem on the master side, and the serial component opens the slave through a
// symlink (COM2 by default) in the working directory, just as a user links a
// USB modem.
//
// Tests that wait on the main thread while the program answers (the windows,
// the program) pass a whileWaiting function, e.g. RunEvents from
// tests/support/qt_events.h, so that posted blocks and timers run meanwhile.

#include <chrono>
#include <functional>
#include <string>

namespace ringlova::test {

class PtyPair {
public:
    // Creates the pair and the link (none when "") in the current working
    // directory; the waits run whileWaiting, when given, between short polls.
    explicit PtyPair(std::string link = "COM2", std::function<void()> whileWaiting = {});
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slave_; }
    int Master() const { return master_; }

    // Sends bytes as the modem would (all of them, in order).
    void Send(const std::string& bytes) const;
    // What the program wrote, until `count` bytes came or the guard ran out.
    std::string Receive(std::size_t count, std::chrono::milliseconds guard = std::chrono::seconds(10)) const;
    // What the program wrote, until it holds `expected` or the guard ran out.
    std::string ReceiveUntil(const std::string& expected,
                             std::chrono::milliseconds guard = std::chrono::seconds(5)) const;
    // Everything that comes within `quiet` of silence.
    std::string ReceiveUntilQuiet(std::chrono::milliseconds quiet) const;
    // The far side hangs up.
    void CloseMaster();

private:
    // Waits up to `time` for bytes to read; false when none came.
    bool Readable(std::chrono::milliseconds time) const;
    // Reads until `wanted`, told what has come, wants no more bytes (0) or the
    // guard runs out; reads no more at a time than it wants.
    std::string Collect(const std::function<std::size_t(const std::string& got)>& wanted,
                        std::chrono::milliseconds guard) const;

    int master_ = -1;
    std::string slave_;
    std::string link_;
    std::function<void()> whileWaiting_;
};

}  // namespace ringlova::test
