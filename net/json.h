#pragma once
// JSON at the network's border, over nlohmann-json. Messages come from anybody
// on the broker, so reading is strict and says what was wrong: the grammar and
// the UTF-8 of strings (no overlong forms, no surrogates) are the library's;
// nesting deeper than kJsonMaxDepth and a key given twice in one object are
// refused here, while the text is read, before anything is built from it.
// Objects keep their members in the order written. Plain functions on values:
// safe on any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ringlova {

using Json = nlohmann::ordered_json;

inline constexpr int kJsonMaxDepth = 32;

// The value of the whole text, or nothing with the reason in `error`
// ("syntax error while parsing value - invalid literal at byte 3").
std::optional<Json> ParseJson(std::string_view text, std::string& error);

// As ParseJson, but each byte of a malformed UTF-8 sequence is read as U+FFFD
// first, so that one bad byte in a name spoils that character, not the whole
// message. `repaired` says whether any byte was replaced.
std::optional<Json> ParseJsonRepairing(std::string_view text, std::string& error, bool& repaired);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The value as compact JSON text, non-ASCII characters written as UTF-8 and
// control characters escaped. Never throws on bad UTF-8: such bytes become U+FFFD.
std::string JsonText(const Json& value);

// The string member `key` of an object, or nullptr when it is missing or no string.
const std::string* JsonString(const Json& object, std::string_view key);

}  // namespace ringlova
