#pragma once
// The network's diagnostic log "ringlova-mqtt.log" in the working directory:
// one UTF-8 line per event worth knowing afterwards (connected, connection
// lost, a message dropped or made safe, calls kept for later), each with the
// date and time, and the same line on standard error. When the file passes
// 1 MiB it becomes "ringlova-mqtt.log.1" (replacing an older one) and a new one
// starts, so a flood of hostile messages cannot fill the disk.
//
// Any thread; a line is written whole under a lock. Writing never raises: a
// log that cannot be written loses its line, the program goes on.

#include <string>
#include <string_view>

namespace ringlova {

inline constexpr const char* kNetLogFile = "ringlova-mqtt.log";
inline constexpr long kNetLogLimit = 1024 * 1024;

void NetLog(std::string_view utf8);

// The system's text for an errno value, as UTF-8 for a log line or a status
// text, whatever the locale (thread-safe).
std::string ErrnoLogText(int err);

}  // namespace ringlova
