#pragma once
// The lines' diagnostic log "ringlova-lines.log" in the working directory: one
// UTF-8 line per thing a line did that is worth knowing afterwards (connected,
// lost, registered, refused, a call, input that was thrown away and why), the
// same line on standard error. Never a password: texts logged here come from
// the settings' public keys and from what the lines sent. Past 1 MiB the file
// becomes "ringlova-lines.log.1" and a new one starts.
//
// Any thread; never raises.

#include <string>
#include <string_view>

namespace ringlova {

inline constexpr const char* kLinesLogFile = "ringlova-lines.log";
inline constexpr long kLinesLogLimit = 1024 * 1024;

void LinesLog(std::string_view utf8);

// Outside input as it may go into a log line: printable ASCII as it is, every
// other byte as \xNN, at most `limit` bytes of the input ("..." after it).
std::string LogExcerpt(std::string_view bytes, std::size_t limit = 80);

}  // namespace ringlova
