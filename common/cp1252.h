#pragma once
// Windows code page 1252, the character set of every file the program keeps.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the control characters of the same number, as Windows does, so every
// byte survives a round trip.

#include <optional>
#include <string>
#include <string_view>

namespace ringlova {

char16_t Cp1252ToUnicode(unsigned char byte);

// The byte for a character, or nothing when the code page cannot hold it.
std::optional<unsigned char> UnicodeToCp1252(char32_t ch);

inline bool IsCp1252Representable(char32_t ch) { return UnicodeToCp1252(ch).has_value(); }

std::u16string Cp1252ToUtf16(std::string_view bytes);

// The bytes for a UTF-16 text, or nothing when any character cannot be held.
std::optional<std::string> Utf16ToCp1252(std::u16string_view text);

// UTF-8 text for a CP1252 text (for standard error and logs meant for people).
std::string Cp1252ToUtf8(std::string_view bytes);

// Decodes one UTF-8 sequence at `pos` and moves past it; nothing (and `pos`
// unmoved) when it is malformed: cut short, overlong, a surrogate, beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos);

// CP1252 text for a UTF-8 text that comes from outside (the system's messages).
// A character the code page cannot hold, and every byte of a broken sequence,
// becomes '?': the text always arrives, readable where it can be.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace ringlova
