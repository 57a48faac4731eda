#include "net/net_text.h"

#include "common/cp1252.h"

#include <cstdio>

namespace ringlova {

namespace {

// The next code point of valid UTF-8 text.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
    while (extra-- > 0 && pos < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    return cp;
}

}  // namespace

Cp1252Text Utf8ToSafeCp1252(std::string_view utf8) {
    Cp1252Text out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, pos);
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
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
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
