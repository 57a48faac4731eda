#pragma once
// Where a call came from: the modem, or one of the other lines the program
// takes calls from (a router's call monitor, a SIP extension). The pipeline
// runs the same steps for every call; only rejecting differs. The modem
// answers and hangs up by itself (ATA, then ATH when the hang-up timer fires);
// another line does it its own way, or cannot and says so.

#include <functional>
#include <string>
#include <string_view>

namespace ringlova {

// The kinds as the network's messages name them.
inline constexpr const char* kModemKind = "modem";
inline constexpr const char* kCallMonitorKind = "callmonitor";
inline constexpr const char* kSipKind = "sip";

struct CallOrigin {
    std::string Kind = kModemKind;
    std::string Label;  // the user's name for the line (CP1252); empty for the modem
    // Rejects the call on its line; empty for the modem (the pipeline sends
    // ATA itself). Must not raise.
    std::function<void()> Reject;
};

// A line's number as the line sent it (ASCII digits, maybe a leading '+' or
// "00"; empty for a withheld caller) as the modem's numbers are made: "+46" and
// "0046" become "0", another country's "+" becomes "00", then it is cut and
// cleaned to 9, 10 or 12 characters (or kProtectedNumber).
std::string NumberFromLine(std::string_view sent);

}  // namespace ringlova
