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

#include <cstddef>
#include <string>
#include <string_view>

namespace ringlova {

inline constexpr const char* kNetLogFile = "ringlova-mqtt.log";
inline constexpr long kNetLogLimit = 1024 * 1024;

void NetLog(std::string_view utf8);

// A problem for the log (a refusal, a dropped message): the same text again
// within kNetLogRepeatSeconds of its line is counted, not written; the next
// line for it, once that time has passed, says how often it came meanwhile
// ("... (and 1200 times more since 14:05:09)"). At most kNetLogRepeatTexts
// texts are remembered.
void NetLogProblem(std::string_view utf8);

inline constexpr int kNetLogRepeatSeconds = 60;
inline constexpr std::size_t kNetLogRepeatTexts = 64;

// The system's text for an errno value, as UTF-8 for a log line or a status
// text, whatever the locale (thread-safe).
std::string ErrnoLogText(int err);

}  // namespace ringlova
