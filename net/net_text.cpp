/*
 * Makes UTF-8 text into CP1252 bytes without control characters, and raw bytes into printable
 * ASCII for log lines.
 */
#include "net/net_text.h"

#include "common/cp1252.h"

#include <cstdio>

namespace ringlova {

Cp1252Text Utf8ToSafeCp1252(std::string_view utf8) {
    Cp1252Text out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> decoded = DecodeUtf8(utf8, pos);
        if (!decoded) {
            // Moving one byte on lets decoding resume right after the bad byte: "a\xC3" gives
            // "a?".
            ++pos;
            out.Bytes += '?';
            out.Replaced = true;
            continue;
        }
        const char32_t cp = *decoded;
        // Tested before the code page lookup, so a control character never reaches the output as a
        // byte.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            out.Bytes += ' ';
            out.Blanked = true;
        } else if (const auto byte = UnicodeToCp1252(cp)) {
            out.Bytes += static_cast<char>(*byte);
        } else {
            out.Bytes += '?';
            out.Replaced = true;
        }
    }
    return out;
}

std::string Printable(std::string_view bytes, std::size_t limit) {
    std::string out;
    for (char ch : bytes) {
        // Tested before each byte, so an escape is never cut in half, and "..." appears only when
        // input is left over.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so a literal "\x41" in the input cannot pass for an
        // escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace ringlova
