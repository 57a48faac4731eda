#pragma once
// One line of a router's call monitor, as the router writes it:
//
//   22.12.26 14:05:00;RING;0;0812345678;620;SIP0;
//   date time;RING;connection;caller;called;line;
//
// RING is an incoming call (an empty caller is a withheld one); CALL,
// CONNECT and DISCONNECT report the same calls going on and are no calls.
// Anything else is thrown away with the reason, for the log.

#include <string>
#include <string_view>

namespace ringlova {

// Longest line taken; a longer one is thrown away whole.
inline constexpr std::size_t kMaxMonitorLine = 1024;

struct MonitorLine {
    enum class Kind { Call, NoCall, Bad } What = Kind::Bad;
    std::string Number;  // Call: the caller as sent (digits, perhaps a leading '+'), empty when withheld
    std::string Reason;  // Bad: why, UTF-8
};

// The line without its line end (a trailing CR is allowed).
MonitorLine ParseMonitorLine(std::string_view line);

}  // namespace ringlova
