/*
 * Tests the line-by-line reading of INI text. IniLines hands out one IniLine per call of Next,
 * with its number, kind, raw bytes and, for entries, key and value, and gives nothing once the
 * text is used up. A byte-order mark is not its concern: WithoutUtf8Bom has to take it off
 * beforehand.
 */
#include "common/ini_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using Kind = IniLine::Kind;

struct LineCase {
    const char* label;
    std::string line;
    Kind kind;
    std::string key;
    std::string value;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class IniLineKindTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(IniLineKindTest, TellsWhatTheLineIs) {
    const LineCase& c = GetParam();
    IniLines lines(c.line);
    const std::optional<IniLine> line = lines.Next();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->kind, c.kind);
    EXPECT_EQ(line->key, c.key);
    EXPECT_EQ(line->value, c.value);
    // Key and value are trimmed, but raw keeps the blanks and the CR of the line.
    EXPECT_EQ(line->raw, c.line);
    EXPECT_FALSE(lines.Next());
}

// Sections count by their opening bracket alone and leave key and value empty. An entry needs an
// equals sign, but both sides may be empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniLineKindTest,
    ::testing::Values(
        LineCase{"entry trimmed", " \tport = 1883 \t\r", Kind::Entry, "port", "1883"},
        LineCase{"first equals sign splits", "a=b=c", Kind::Entry, "a", "b=c"},
        LineCase{"empty key and value", "=", Kind::Entry, "", ""},
        LineCase{"section as written", "  [mqtt] ", Kind::Section, "", ""},
        LineCase{"unclosed section", "[mqtt", Kind::Section, "", ""},
        LineCase{"semicolon comment", "; a = b", Kind::Blank, "", ""},
        LineCase{"hash comment after blanks", "   # [x]", Kind::Blank, "", ""},
        LineCase{"blanks and CR only", " \t\r", Kind::Blank, "", ""},
        LineCase{"no equals sign", "host", Kind::Other, "", ""},
        LineCase{"byte-order mark is not passed over", "\xEF\xBB\xBF[mqtt]", Kind::Other, "", ""}));

TEST(IniLinesTest, NumbersEveryLineAndKeepsTheLastWithoutItsLineEnd) {
    IniLines lines("[a]\r\n\nk = v\r\nlast");
    std::vector<std::pair<int, std::string>> seen;
    while (const std::optional<IniLine> line = lines.Next()) seen.emplace_back(line->number, line->text);
    const std::vector<std::pair<int, std::string>> expected{{1, "[a]"}, {2, ""}, {3, "k = v"}, {4, "last"}};
    EXPECT_EQ(seen, expected);
    // Empty input has no lines, not one blank line.
    EXPECT_FALSE(IniLines("").Next());
}

TEST(IniLinesTest, ByteOrderMarkGoesOnlyAtTheStart) {
    EXPECT_EQ(WithoutUtf8Bom("\xEF\xBB\xBF[a]"), "[a]");
    EXPECT_EQ(WithoutUtf8Bom("[a]\xEF\xBB\xBF"), "[a]\xEF\xBB\xBF");
    // Two of the mark's three bytes are not a mark and stay.
    EXPECT_EQ(WithoutUtf8Bom("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
}  // namespace ringlova
