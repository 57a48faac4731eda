#pragma once
// A pseudo-terminal pair for the serial tests: the test plays the modem on the
// master side, and the component opens the slave through a symlink (COM2 by
// default) in the working directory, just as a user links a USB modem.

#include <chrono>
#include <functional>
#include <string>

namespace ringlova::test {

class PtyPair {
public:
    // Creates the pair and the link in the current working directory.
    explicit PtyPair(const std::string& link = "COM2");
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slave_; }
    int Master() const { return master_; }

    // Sends bytes as the modem would (all of them, in order).
    void Send(const std::string& bytes) const;
    // What the program wrote, until `count` bytes came or the guard ran out.
    std::string Receive(std::size_t count, std::chrono::milliseconds guard = std::chrono::seconds(10)) const;
    // Everything that comes within `quiet` of silence.
    std::string ReceiveUntilQuiet(std::chrono::milliseconds quiet) const;
    // The far side hangs up.
    void CloseMaster();

private:
    int master_ = -1;
    std::string slave_;
    std::string link_;
};

// Runs the main thread's events until the condition holds; false when the guard
// (a safety net against a hang, not a measured limit) runs out first.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds guard = std::chrono::seconds(10));

// Runs the main thread's events for a while.
void ProcessEventsFor(std::chrono::milliseconds time);

}  // namespace ringlova::test
