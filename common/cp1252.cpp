/*
 * Converts text between CP1252 and Unicode, as UTF-16 or UTF-8, one character at a time, with a
 * 32-entry table for bytes 0x80 to 0x9F. Decoding indexes that table and cannot fail; encoding
 * searches it and may find nothing. The whole-text encoders differ in what they do then: the one
 * from UTF-16 gives up the whole text, the one from UTF-8 writes '?' and goes on.
 */
#include "common/cp1252.h"

namespace ringlova {

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t ch) {
    // U+0080 to U+009F must go on to the table: U+0081 is found at index 1 and gives 0x81, but
    // U+0080 is absent, since byte 0x80 means U+20AC, and gives nothing.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (unsigned i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Utf16ToCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        // A surrogate is outside the code page, whatever it pairs with.
        auto byte = UnicodeToCp1252(ch);
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes are enough, as the table holds 16-bit values: byte 0x80 is U+20AC and
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Needs `pos` below `s.size()`, because the lead byte is read before any length check.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they are
    // refused along with stray continuation bytes.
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
    // The smallest code point each length may carry, indexed by length: E0 80 80 decodes to 0,
    // below 0x800, and is refused.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += length;
    return cp;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::optional<char32_t> ch = DecodeUtf8(utf8, i);
        if (!ch) {
            out.push_back('?');  // each byte of a broken sequence
            ++i;
            continue;
        }
        const auto byte = UnicodeToCp1252(*ch);
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return out;
}

}  // namespace ringlova
