#pragma once
// One call as a message on the broker: a JSON object, UTF-8,
//   {"number":"0812345678","name":"Nils Nilsson","locality":"Stockholm",
//    "time":"2026-12-22T14:05:00+01:00","rejected":false,"withheld":false,
//    "line":"<the 80-column line>","source":"ringlova-kontoret",
//    "version":2,"id":"5f3a9c21e07b44d1-1","number_clean":"0812345678",
//    "withheld_reason":"","known":true,"source_kind":"modem","label":""}
// The first eight members are those of the first version, unchanged, so that
// what reads them goes on working. The locality is sent without its trailing
// blanks; the time is ISO 8601 with the publishing computer's offset from UTC.
// "number_clean" is the number's digits alone (empty when withheld);
// "withheld_reason" is "private", "unavailable" or empty; "id" is unique per
// call and publisher, so that a receiver can drop a message it has already had.
//
// On receipt the time's offset (or Z) is honoured: the call is shown at this
// computer's local time for that moment. Only "number" and "time" must be there.
//
// Decoding treats the message as hostile: too large, not JSON, a wrong type or
// a number that is no telephone number drops it; a name or locality with line
// ends, other control characters or characters CP1252 cannot hold is made safe
// (blanks, '?') and cut to its field. Either way the reason is returned for the
// diagnostic log. Plain functions: safe on any thread.

#include "core/network_call.h"

#include <cstdint>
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

// The moment the text names ("...Z" or with an offset): seconds since the
// epoch, and this computer's local time for it.
struct IsoTime {
    std::int64_t EpochSeconds = 0;
    LocalDateTime Local;
};
std::optional<IsoTime> ParseIsoTime(std::string_view text);

// The digits of a number alone ("08123456 " gives "08123456"); empty for a withheld one.
std::string CleanNumberDigits(const std::string& number);

// The call's message; `source` names the publisher. The call's Id is sent as it is.
std::string EncodeCallMessage(const NetworkCall& call, const std::string& source);

// The longest id and label taken from a message.
inline constexpr std::size_t kMaxIdLength = 64;
inline constexpr std::size_t kMaxLabelLength = 26;
inline constexpr std::size_t kMaxSourceLength = 64;

struct DecodedCall {
    std::optional<NetworkCall> Call;   // nothing: dropped
    std::int64_t EpochSeconds = 0;     // the call's time, for its age
    std::string Problem;               // why it was dropped or what was made safe; empty when clean
};

DecodedCall DecodeCallMessage(std::string_view payload);

}  // namespace ringlova
