#pragma once
// One call as a message on the broker: a JSON object, UTF-8,
//   {"number":"0812345678","name":"Nils Nilsson","locality":"Stockholm",
//    "time":"2026-12-22T14:05:00+01:00","rejected":false,"withheld":false,
//    "line":"<the 80-column line>","source":"ringlova-kontoret"}
// The locality is sent without its trailing blanks; the time is ISO 8601 with
// the publishing computer's offset from UTC.
//
// Decoding treats the message as hostile: too large, not JSON, a wrong type or
// a number that is no telephone number drops it; a name or locality with line
// ends, other control characters or characters CP1252 cannot hold is made safe
// (blanks, '?') and cut to its field. Either way the reason is returned for the
// diagnostic log. Plain functions: safe on any thread.

#include "core/network_call.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

// Larger messages are dropped unread; a call is a few hundred bytes.
inline constexpr std::size_t kMaxCallMessage = 16 * 1024;
// The longest number and name taken from a message: the log's number column,
// and twice its name column (the pop-up shows more than the log).
inline constexpr std::size_t kMaxNumberLength = 13;
inline constexpr std::size_t kMaxNameLength = 44;
inline constexpr std::size_t kMaxLocalityLength = 26;

// "2026-12-22T14:05:00+01:00": the local time with this computer's offset for it.
std::string FormatIsoTime(const LocalDateTime& time);

// The local date and time written in the text (its offset is checked, not
// applied: the call is shown at the time the calling computer's clock said).
std::optional<LocalDateTime> ParseIsoTime(std::string_view text);

std::string EncodeCallMessage(const NetworkCall& call, const std::string& source);

struct DecodedCall {
    std::optional<NetworkCall> Call;   // nothing: dropped
    std::string Problem;               // why it was dropped or what was made safe; empty when clean
};

DecodedCall DecodeCallMessage(std::string_view payload);

}  // namespace ringlova
