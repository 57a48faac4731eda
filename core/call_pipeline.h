#pragma once
// Carries every received block of modem bytes through the handling of the
// calls in it: the scanner finds each call, and each call goes, in a fixed
// order, through the name base look-up and reject decision, "ATA" and the
// hang-up timer, the pop-up, the title, the locality, the call line, the log
// file and the spoken number. After each block the log viewer is refreshed.
//
// Settings are held by reference and read afresh at every block and call, so a
// saved change applies from the next one; nothing is cached between calls. The
// settings, surroundings, announcer and clock are borrowed and must outlive the
// pipeline. Main (user-interface) thread only; never entered twice at once.
//
// The call's line goes to ringlova.log (and then to the network) right after
// the call list, before the digits: the digits play on the player's thread
// while the windows, the hang-up timer and the next block go on, and a kill
// while they play cannot cost the log its call.
//
// Errors (IoError from a file, MediaError from a sound file) end the handling
// of the call where they happen; what was already done stays done. One
// exception to "where they happen": a log that cannot be written still lets
// the number be spoken before its error goes on. The rest of the block is still handled,
// every later call in it included, and once the whole block is done the texts
// of every failure go up to the caller together in one BlockErrors.

#include "core/call_decision.h"
#include "core/call_surroundings.h"
#include "core/call_origin.h"
#include "core/caller_id_scanner.h"
#include "core/clock.h"
#include "core/network_call.h"
#include "core/number_announcer.h"
#include "settings/settings_files.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringlova {

inline constexpr const char* kProtectedName = "** SKYDDAT NUMMER **";
inline constexpr const char* kNoName = "**** Inget namn ****";
inline constexpr const char* kBuiltInNumber = "044812736";
inline constexpr const char* kBuiltInName = "Ringlova";
inline constexpr const char* kTitlePrefix = "Senaste: ";
inline constexpr const char* kAnswerCommand = "ATA";

// The pop-up's countdown in milliseconds: the seconds text followed by "000"
// read as a whole number. Anything that is not a non-negative whole number
// fitting an int gives 0 (the pop-up then stays until clicked); never raises.
int PopupCountdownOrZero(const std::string& popupSeconds);

// The window-side steps every shown call takes, a call from the modem or one
// from another computer, each as the on-ring settings say: the pop-up and the
// title (ShowCallWindows), then the line in the call list, the line in
// ringlova.log, `logged` (once the line is in the log; the network) and the
// spoken number (ListLogAndAnnounce). A failed announcement is held back and
// returned; the caller raises it once its own steps are done. An error of the
// log goes on after the announcement, without `logged`.
void ShowCallWindows(const RingSettings& ring, ICallSurroundings& surroundings, const std::string& number,
                     const std::string& name);
[[nodiscard]] std::exception_ptr ListLogAndAnnounce(const RingSettings& ring, ICallSurroundings& surroundings,
                                                    NumberAnnouncer& announcer, const std::string& number,
                                                    const std::string& line,
                                                    const std::function<void()>& logged = {});

// Raised by HandleBlock after the whole block, when one or more of its calls
// (or a viewer refresh) failed: each failure's text, in the order they came;
// what() gives them one to a line.
class BlockErrors : public std::runtime_error {
public:
    explicit BlockErrors(std::vector<std::string> texts);
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

class CallPipeline {
public:
    CallPipeline(const MainSettings& main, const RingSettings& ring, ICallSurroundings& surroundings,
                 NumberAnnouncer& announcer, IClock& clock);

    // Scans the block (valid only during the call) and handles each call in it,
    // then refreshes the log viewer once (also when a call failed). An empty
    // block does nothing. The match on a dialled-number line that a block holds beside the caller's
    // number is no call (DialledNumberFilter). Raises BlockErrors at the end
    // when anything in it failed.
    void HandleBlock(const char* bytes, std::uint16_t length);

    // The steps for one call with its cleaned number (and the number as it
    // came, which tells a private caller from an unavailable one). A call from
    // another line than the modem is rejected through its origin's Reject,
    // never with a modem command, and its kind and label go on to the publisher.
    void HandleCall(const std::string& number, const std::string& rawNumber, const CallOrigin& origin = {});

    // A call from another computer: its window-side steps (ShowNetworkCall),
    // with this program's quiet hours; it was answered or not over there, and
    // the pop-up says which. Never a modem command.
    void HandleNetworkCall(const NetworkCall& call);

    // Every call, once its line is in the log, goes to the publisher as well
    // (borrowed; nullptr, the default, for none).
    void SetPublisher(ICallPublisher* publisher) { publisher_ = publisher; }

    // The reject decision every call takes (the name base and the blocking rules).
    CallDecider& Decider() { return decider_; }

private:
    const MainSettings& main_;
    const RingSettings& ring_;
    ICallSurroundings& surroundings_;
    NumberAnnouncer& announcer_;
    IClock& clock_;
    DialledNumberFilter dialledNumbers_;
    CallDecider decider_;
    ICallPublisher* publisher_ = nullptr;
};

}  // namespace ringlova
