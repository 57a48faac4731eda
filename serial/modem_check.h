#pragma once
// A conversation with the modem on a port, for setting it up without a
// terminal: whether the port opens (and if not, why, and what to do), whether
// the modem answers AT, who it is, its country setting, and which caller-ID
// command it takes. `ringlova --check-modem` prints the findings; the settings
// dialog's "Välj modem..." shows them as they come.
//
// The port is opened as the program opens it (OpenPort, 9600 8N1, raw) and
// closed again at the end, its settings restored. Replies are read as modems
// send them: an echo of the command (E1) and blank lines are passed over, and
// a reply ends at its line "OK" or "ERROR" (or their digit forms).
//
// It never hangs: every reply has a limit, and the whole check ends within
// kCheckLimit. Run on any one thread (the dialog runs it on a worker); the
// progress callback is called on that thread. Texts are CP1252.

#include "serial/port_diagnosis.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ringlova {

// The caller-ID commands tried, in this order: the standard one first, then
// those of the common chip families.
extern const std::vector<std::string> kCallerIdCommands;

enum class TModemCheckOutcome {
    kAccepted,      // a caller-ID command was taken: initString holds it
    kNoCallerId,    // the modem answers, but took none of them
    kCannotOpen,    // the port did not open (problem says why)
    kNoAnswer,      // the port opened and nothing answered AT
    kCancelled,     // stopped from outside, or out of time
};

struct TModemCheckResult {
    TModemCheckOutcome outcome = TModemCheckOutcome::kCancelled;
    TPortProblem problem = TPortProblem::kOther;  // for kCannotOpen
    std::vector<std::string> findings;            // one to a line, as reported
    std::string initString;                       // for kAccepted
    std::string stableName;                       // the device's by-id name, if any
};

// The exit status of `ringlova --check-modem` for an outcome: 0 when a
// command was accepted.
int CheckExitStatus(TModemCheckOutcome outcome);

class TModemCheck {
public:
    static constexpr std::chrono::milliseconds kCheckLimit{18000};
    static constexpr std::chrono::milliseconds kReplyLimit{1500};

    using Progress = std::function<void(const std::string& finding)>;

    // commPort as the program names ports: "COMn" (the COMn rule) or a path.
    explicit TModemCheck(std::string commPort) : commPort_(std::move(commPort)) {}

    // The devices to suggest when this port does not answer or is missing
    // (default: the computer's serial devices).
    void SetOtherDevices(std::vector<std::string> devices) { otherDevices_ = std::move(devices), othersSet_ = true; }

    // Runs the check; each finding goes to progress as it is made. cancel,
    // when given, is looked at during every wait.
    TModemCheckResult Run(const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr);

private:
    struct Reply {
        bool answered = false;  // a final line came
        bool ok = false;
        bool echoed = false;
        std::vector<std::string> info;  // the lines between the echo and the result
    };
    Reply Ask(const std::string& command);
    void Say(const std::string& finding);
    bool OutOfTime() const;
    std::string NextLikelyPort() const;

    std::string commPort_;
    std::vector<std::string> otherDevices_;
    bool othersSet_ = false;
    int fd_ = -1;
    std::string pending_;  // bytes after the last complete line
    const Progress* progress_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    TModemCheckResult result_;
};

}  // namespace ringlova
