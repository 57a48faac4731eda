#include "net/net_text.h"

#include "common/cp1252.h"

#include <cstdio>

namespace ringlova {

std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + length > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += length;
    return cp;
}

Cp1252Text Utf8ToSafeCp1252(std::string_view utf8) {
    Cp1252Text out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> decoded = DecodeUtf8(utf8, pos);
        if (!decoded) {
            ++pos;
            out.Bytes += '?';
            out.Replaced = true;
            continue;
        }
        const char32_t cp = *decoded;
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
