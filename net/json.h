#pragma once
// A small JSON reader and writer (RFC 8259) for the network's messages, which
// come from anybody on the broker: the reader checks everything and says what
// was wrong instead of guessing. Strings are UTF-8 (checked: no overlong forms,
// no surrogates); \u escapes, surrogate pairs included, are decoded. Nesting
// deeper than kJsonMaxDepth and a key given twice in one object are refused.
// Numbers are checked against the grammar and kept as their text.
// Plain functions on values: safe on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ringlova {

inline constexpr int kJsonMaxDepth = 32;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a string's UTF-8, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of an object with that key, or nullptr.
    const JsonValue* Find(std::string_view key) const;
};

// The value of the whole text, or nothing with the reason in `error`
// ("invalid escape at byte 17").
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The string as a JSON string literal, quotes included. The bytes must be
// valid UTF-8; control characters, '"' and '\' are escaped.
std::string JsonQuote(std::string_view utf8);

// Builds one object, member by member, in the order given.
class JsonObjectWriter {
public:
    JsonObjectWriter& Add(std::string_view key, std::string_view utf8);
    JsonObjectWriter& Add(std::string_view key, const char* utf8) { return Add(key, std::string_view(utf8)); }
    JsonObjectWriter& Add(std::string_view key, bool value);
    // A value that is already JSON (a nested object).
    JsonObjectWriter& AddRaw(std::string_view key, std::string_view json);
    std::string Text() const { return text_ + "}"; }

private:
    void Key(std::string_view key);
    std::string text_ = "{";
};

}  // namespace ringlova
