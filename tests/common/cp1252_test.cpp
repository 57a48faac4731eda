/*
 * Pins down the conversions between CP1252 bytes and Unicode text. The UTF-16 pair is strict: it
 * keeps the bytes intact or gives no value. Conversion from UTF-8 is lenient and puts a question
 * mark where it cannot name a character.
 */
#include "common/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova {
namespace {

TEST(Cp1252Test, SwedishLettersAndTheHighRow) {
    const std::string bytes = "\xE5\xE4\xF6\xC5\xC4\xD6\x80\x96";
    EXPECT_EQ(Cp1252ToUtf16(bytes), u"åäöÅÄÖ€–");
    EXPECT_EQ(Utf16ToCp1252(u"åäöÅÄÖ€–"), bytes);
}

TEST(Cp1252Test, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Includes the five bytes CP1252 leaves unassigned, such as 0x81, so these too need a distinct
    // UTF-16 value that leads back.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(Cp1252Test, CharactersOutsideTheCodePageAreRefused) {
    // One letter outside is enough to refuse the whole text, although ó is in the code page.
    EXPECT_FALSE(Utf16ToCp1252(u"Łódź").has_value());
    EXPECT_FALSE(IsCp1252Representable(U'\u4E2D'));
    EXPECT_FALSE(IsCp1252Representable(U'\U0001F600'));
    EXPECT_TRUE(IsCp1252Representable(U'\u20AC'));
}

TEST(Cp1252Test, Utf8ForPeople) {
    EXPECT_EQ(Cp1252ToUtf8("Ok\xE4nd \x80"), "Okänd €");
}

TEST(Cp1252Test, Utf8FromOutsideAlwaysArrivesReadable) {
    // A well-formed character outside gives one question mark, malformed input one per byte: the
    // overlong C0 AF gives two.
    const struct {
        const char* what;
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"swedish and the high row", "Enheten är full – Åtkomst nekas €", "Enheten \xE4r full \x96 \xC5tkomst nekas \x80"},
        {"outside the code page", "Łódź → 中", "?\xF3" "d? ? ?"},
        {"four-byte character", "a\U0001F600b", "a?b"},
        {"cut-off sequence at the end", "full \xC3", "full ?"},
        {"lone continuation byte", "a\x80z", "a?z"},
        {"overlong slash", "a\xC0\xAFz", "a??z"},
        {"surrogate in UTF-8", "a\xED\xA0\x80z", "a???z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

}  // namespace
}  // namespace ringlova
