/*
 * Holds a timed AT dialogue with whatever is on one serial port and collects what it learns as
 * lines of text for the user. Run opens the port and sends one command at a time through Ask;
 * every finding goes through Say, which both stores it in the result and passes it on. The
 * descriptor, deadline, cancel flag and unread bytes are members, and Run must set them before the
 * first Ask. Once the port has proved to be a terminal, every return goes through finish, which
 * closes it.
 */
#include "serial/modem_check.h"

#include "serial/comm_port.h"
#include "serial/serial_devices.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace ringlova {

const std::vector<std::string> kCallerIdCommands = {
    "AT+VCID=1", "AT#CID=1", "AT%CCID=1", "AT#CC1", "AT*ID1", "AT#CID=4", "AT+VCID=2",
};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The whole trimmed line must match, so longer text that merely contains OK stays information. The
// digits are what a modem set to numeric result codes (V0) sends.
bool IsOk(const std::string& line) { return line == "OK" || line == "0"; }
bool IsError(const std::string& line) { return line == "ERROR" || line == "4"; }

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " / ") + line;
    return text;
}

}  // namespace

int CheckExitStatus(TModemCheckOutcome outcome) {
    switch (outcome) {
        case TModemCheckOutcome::kAccepted: return 0;
        case TModemCheckOutcome::kNoCallerId: return 1;
        case TModemCheckOutcome::kCannotOpen: return 3;
        case TModemCheckOutcome::kNoAnswer: return 4;
        case TModemCheckOutcome::kCancelled: return 5;
    }
    // Reached only by a value outside the enumeration, which then counts as a cancelled check.
    return 5;
}

void TModemCheck::Say(const std::string& finding) {
    result_.findings.push_back(finding);
    if (progress_ && *progress_) (*progress_)(finding);
}

// True for a passed deadline and for a cancel alike; code that must tell the two apart looks at
// cancel_ itself.
bool TModemCheck::OutOfTime() const {
    return Clock::now() >= deadline_ || (cancel_ && cancel_->load());
}

// Names one port worth trying next, or returns an empty string when there is none. A list given
// through SetOtherDevices replaces the search of the computer, even when that list is empty.
std::string TModemCheck::NextLikelyPort() const {
    const std::string path = ResolvePortName(commPort_);
    std::vector<std::string> others = otherDevices_;
    if (!othersSet_) {
        for (const TSerialDevice& d : ListSerialDevices()) others.push_back(d.stableName.empty() ? d.device : d.stableName);
    }
    // The port under check may be listed under its resolved path or under the name the user gave,
    // so both are taken out; otherwise the advice could be to try the same port again.
    std::erase_if(others, [&](const std::string& o) { return o == path || o == commPort_; });
    if (!others.empty()) return others.front();
    // The COMn rule's next port.
    if (commPort_.size() == 4 && commPort_.compare(0, 3, "COM") == 0 && commPort_[3] >= '1' && commPort_[3] <= '3') {
        // Only COM1 to COM3 have a successor here: "COM2" gives "COM3" with its resolved path in
        // parentheses, while "COM4" or a device path gives nothing.
        const std::string next = std::string("COM") + static_cast<char>(commPort_[3] + 1);
        return next + " (" + ResolvePortName(next) + ")";
    }
    return {};
}

// Sends the command with a CR and gathers lines until a result line comes. A write error, hang-up,
// timeout or cancel returns with answered false, and info may then hold part of a reply, so look
// at ok or answered before using it.
TModemCheck::Reply TModemCheck::Ask(const std::string& command) {
    Reply reply;
    PurgeInput(fd_);  // a late reply to the command before is no reply to this one
    pending_.clear();
    const std::string bytes = command + "\r";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return reply;
        } else if (n < 0 && errno == EAGAIN) {
            // The output queue is full: wait for room at most 50 ms at a time, so that the
            // deadline and a cancel are looked at in between.
            pollfd out{fd_, POLLOUT, 0};
            ::poll(&out, 1, 50);
            if (OutOfTime()) return reply;
        }
    }
    // The reply limit never reaches past the end of the whole check: a command sent 17.5 s into
    // the 18 s gets 0.5 s, not 1.5 s.
    const Clock::time_point until = std::min(Clock::now() + kReplyLimit, deadline_);
    while (!reply.answered) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0 || (cancel_ && cancel_->load())) break;
        pollfd in{fd_, POLLIN, 0};
        // Waits in slices of at most 100 ms, since poll itself does not see the cancel flag.
        const int rc = ::poll(&in, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (in.revents & (POLLERR | POLLNVAL))) break;
        if (rc == 0 || !(in.revents & POLLIN)) {
            // A hang-up ends the wait only when no input is ready, so bytes that came in before it
            // are still read.
            if (in.revents & POLLHUP) break;
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            break;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // CR and LF each end a line, so a CR LF pair yields an extra empty line that is skipped.
        // "\r\nOK\r\n" gives two empty lines, then OK; the last LF stays in pending_ until the
        // next Ask clears it. An unfinished line waits there for the next read.
        while (!reply.answered && (end = pending_.find_first_of("\r\n")) != std::string::npos) {
            const std::string line = Trimmed(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            if (line.empty()) continue;
            if (line == command) {
                reply.echoed = true;
            } else if (IsOk(line) || IsError(line)) {
                reply.answered = true;
                // RING announces a call coming in during the dialogue; it belongs to no command
                // and is kept out of the information lines.
                reply.ok = IsOk(line);
            } else if (line != "RING") {
                reply.info.push_back(line);
            }
        }
    }
    return reply;
}

TModemCheckResult TModemCheck::Run(const Progress& progress, const std::atomic<bool>* cancel) {
    // Only the addresses are kept, so both objects must live until Run returns. The default
    // progress is an empty function, which Say tests for before calling.
    progress_ = &progress;
    cancel_ = cancel;
    deadline_ = Clock::now() + kCheckLimit;
    result_ = {};

    const std::string path = ResolvePortName(commPort_);
    result_.stableName = StableNameOf(path);
    std::string device = "Port: " + DescribePort(commPort_);
    if (!result_.stableName.empty()) device += ", stabilt namn " + result_.stableName;
    const std::string product = ProductOf(path);
    if (!product.empty()) device += ", " + product;
    Say(device);

    int error = 0;
    const TPortOpenResult opened = OpenPort(commPort_, fd_, &error);
    if (opened != TPortOpenResult::kOpened) {
        const TPortDiagnosis why = DiagnoseOpenFailure(commPort_, opened, error);
        Say(why.line);
        if (why.problem == TPortProblem::kMissing) {
            const std::string next = NextLikelyPort();
            if (!next.empty()) Say("Prova " + next + ".");
        }
        result_.outcome = TModemCheckOutcome::kCannotOpen;
        result_.problem = why.problem;
        return result_;
    }
    if (!::isatty(fd_)) {
        // A character device, but no terminal (/dev/null, say): nothing could answer.
        Say("Kan inte \xF6ppna " + DescribePort(commPort_) + ": det \xE4r ingen serieport.");
        ClosePort(fd_);
        fd_ = -1;
        result_.outcome = TModemCheckOutcome::kCannotOpen;
        result_.problem = TPortProblem::kNotSerial;
        return result_;
    }
    ApplyPortSettings(fd_, TPortSettings{9600, 8, pNone, sb1_0});
    if (const auto manager = FindProcess("ModemManager")) {
        // It probes every new modem and may take it over between two calls.
        Say("ModemManager k\xF6rs (pid " + std::to_string(manager->pid) + ") och kan ta modemet: h\xE5ll det borta "
            "med udev-regeln " + kModemManagerRule + ".");
    }

    // Closes the port first, then settles the outcome. When time is up or the check was cancelled,
    // any outcome but kAccepted becomes kCancelled; a command accepted at the last moment still
    // counts.
    auto finish = [&](TModemCheckOutcome outcome) {
        ClosePort(fd_);
        fd_ = -1;
        if (OutOfTime() && outcome != TModemCheckOutcome::kAccepted) {
            Say(cancel_ && cancel_->load() ? "Kontrollen avbr\xF6ts." : "Kontrollen avbr\xF6ts: den tog f\xF6r l\xE5ng tid.");
            outcome = TModemCheckOutcome::kCancelled;
        }
        result_.outcome = outcome;
        return result_;
    };

    // A modem just plugged in may miss the first command.
    Reply at = Ask("AT");
    if (!at.answered && !OutOfTime()) at = Ask("AT");
    if (!at.answered) {
        if (OutOfTime()) return finish(TModemCheckOutcome::kCancelled);
        // The time named is that of both attempts at AT: 2 * 1500 / 1000 gives 3 seconds.
        std::string line = "Inget svar p\xE5 AT fr\xE5n " + DescribePort(commPort_) + " inom " +
                           std::to_string(2 * kReplyLimit.count() / 1000) + " sekunder: det \xE4r kanske inget modem d\xE4r.";
        Say(line);
        const std::string next = NextLikelyPort();
        if (!next.empty()) Say("Prova n\xE4sta port: " + next + ".");
        return finish(TModemCheckOutcome::kNoAnswer);
    }
    Say(at.ok ? "Modemet svarar p\xE5 AT." : "Modemet svarar ERROR p\xE5 AT.");
    if (at.echoed) Say("Modemet upprepar kommandona (eko, E1); det g\xF6r inget.");

    const struct {
        const char* command;
        const char* what;
    } identity[] = {{"ATI", "Identitet"}, {"ATI3", "Identitet"}, {"AT+GMI", "Tillverkare"}, {"AT+GMM", "Modell"}};
    for (const auto& i : identity) {
        if (OutOfTime()) return finish(TModemCheckOutcome::kCancelled);
        const Reply r = Ask(i.command);
        // A modem that refuses an identity command, or says only OK, gets no line: these answers
        // are extras and do not affect the outcome.
        if (r.ok && !r.info.empty()) Say(std::string(i.what) + " (" + i.command + "): " + Joined(r.info));
    }

    if (OutOfTime()) return finish(TModemCheckOutcome::kCancelled);
    const Reply gci = Ask("AT+GCI?");
    std::string country;
    for (const std::string& line : gci.info) {
        // "+GCI: A5" leaves "A5". Other information lines are passed over, and with several
        // matching lines the last one wins.
        if (line.rfind("+GCI:", 0) == 0) country = Trimmed(line.substr(5));
    }
    if (!gci.ok || country.empty()) {
        Say("Modemet visar ingen landsinst\xE4llning (AT+GCI?).");
    } else if (country == "A5") {
        Say("Landsinst\xE4llning (AT+GCI?): A5, Sverige.");
    } else {
        Say("Landsinst\xE4llning (AT+GCI?): " + country + ", inte Sverige (A5).");
        const Reply list = Ask("AT+GCI=?");
        // The lines are joined first, so A5 is found on whichever line of the list it stands.
        const bool takesA5 = list.ok && Joined(list.info).find("A5") != std::string::npos;
        Say(takesA5 ? "Modemet kan st\xE4llas p\xE5 Sverige: skriv AT+GCI=A5 f\xF6re kommandot i Init, till exempel "
                      "AT+GCI=A5;+VCID=1."
                    : "Modemet har inte Sverige (A5) bland sina l\xE4nder (AT+GCI=?).");
    }

    for (const std::string& command : kCallerIdCommands) {
        if (OutOfTime()) return finish(TModemCheckOutcome::kCancelled);
        const Reply r = Ask(command);
        // The first OK ends the search, so the order of kCallerIdCommands decides the advice: a
        // modem that takes both AT#CID=1 and AT*ID1 gets AT#CID=1.
        if (r.ok) {
            Say(command + ": OK, nummerpresentationen sl\xE5s p\xE5 med det.");
            Say("Hur modemet skriver numret (NMBR = 0812345678 eller NMBR=0812345678) syns f\xF6rst vid ett samtal. "
                "Visar Ringlova d\xE5 inget nummer, s\xE4tt s\xF6kstr\xE4ngen till NMBR= under Inst\xE4llningar.");
            result_.initString = command;
            Say("Init=" + command);
            return finish(TModemCheckOutcome::kAccepted);
        }
        Say(command + ": " + (r.answered ? "ERROR" : "inget svar"));
    }
    Say("Modemet tog inte emot n\xE5got av kommandona f\xF6r nummerpresentation. Se modemets handbok efter "
        "kommandot (ofta kallat Caller ID) och skriv det under Inst\xE4llningar.");
    return finish(TModemCheckOutcome::kNoCallerId);
}

}  // namespace ringlova
