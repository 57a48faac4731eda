#pragma once
// A call as other computers see it. The program that holds the modem hands
// every call on once its line is in ringlova.log (ICallPublisher); a program
// that only shows calls runs the window-side steps for each call handed to it
// (ShowNetworkCall). How the calls travel is not known here: the network layer
// implements the publisher and produces the received calls.

#include "core/call_surroundings.h"
#include "core/clock.h"
#include "core/number_announcer.h"
#include "settings/settings_files.h"

#include <string>

namespace ringlova {

// Texts are CP1252, like every text below ui/.
struct NetworkCall {
    std::string Number;    // the cleaned number, or kProtectedNumber
    std::string Name;      // as the pop-up showed it
    std::string Locality;  // the 26 columns of the area-code table (or fewer)
    LocalDateTime Time;    // when the call was recognised, local time of the computer with the modem
    bool Rejected = false;
    bool Withheld = false;
    std::string Line;  // the 80-column line as it is in the log (empty for a received call)

    // What the network's message says besides the log's columns.
    bool Known = false;           // the number is in the name base
    std::string WithheldReason;   // "private" or "unavailable" for a withheld number, else empty
    std::string SourceKind = "modem";  // what recognised the call
    std::string Label;            // the line's label; empty for a single line
    std::string Id;               // unique per call and publisher (set by the network)
    std::string Source;           // the publisher (a received call)
    // A received call that is older than a display rings for: logged and listed only.
    bool Old = false;
    // The last call the broker kept, for a display that has just started.
    bool LastKept = false;
};

// The reason a withheld number gives in the modem's number field: 'P' is a
// private number, anything else ('O', nothing at all) one that is unavailable.
std::string WithheldReasonOf(const std::string& rawNumber);

class ICallPublisher {
public:
    virtual ~ICallPublisher() = default;

    // Hands the call on and returns at once: never waits for the network and
    // never raises, so the call's handling goes on as without a network.
    virtual void PublishCall(const NetworkCall& call) noexcept = 0;
};

// The steps of a call that the surroundings show, for a call that came from
// another computer, each as the on-ring settings say: the pop-up, the title,
// the line in the call list, the line in ringlova.log and the spoken number,
// then one refresh of the log viewer. Never a modem command. The call's texts
// must already be safe: a number of at most 13 characters, no line ends.
// Errors (IoError, MediaError) go on up as a local call's do; the line
// reaches the log before the digits.
// A call marked Old gets only the call list and the log line; a call with a
// Label shows it after the name in the pop-up.
void ShowNetworkCall(const RingSettings& ring, ICallSurroundings& surroundings, NumberAnnouncer& announcer,
                     const NetworkCall& call);

// The last call the broker kept, for a display that has just started: the
// title (as the on-ring settings say) and the call list only.
void ShowLastNetworkCall(const RingSettings& ring, ICallSurroundings& surroundings, const NetworkCall& call);

}  // namespace ringlova
