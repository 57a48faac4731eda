// Reading ringlova-block.ini: what the valid lines say, and which lines were
// skipped and why.
#include "settings/block_rules.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using namespace std::string_literals;

// One text of a rules file and what reading it must give. The quiet hours are compared as
// formatted text, where "" stands for none.
struct RulesText {
    const char* what;
    std::string text;
    std::vector<std::string> prefixes;
    bool unknown;
    std::string quiet;
    std::vector<std::string> skipped;  // the start of each skipped line's text
};

// googletest finds this by argument-dependent lookup and shows the case's name instead of the
// bytes of the struct.
void PrintTo(const RulesText& c, std::ostream* os) { *os << c.what; }

class BlockRulesText : public ::testing::TestWithParam<RulesText> {};

TEST_P(BlockRulesText, GivesTheValidLinesAndNamesTheOthers) {
    const RulesText& c = GetParam();
    const BlockRulesRead read = ParseBlockRules(c.text);
    EXPECT_EQ(read.rules.prefixes, c.prefixes);
    EXPECT_EQ(read.rules.unknownRejected, c.unknown);
    EXPECT_EQ(FormatQuietHours(read.rules.quiet), c.quiet);
    // Must stop the test on a mismatch, since the loop below uses the expected size to index the
    // lines actually skipped.
    ASSERT_EQ(read.skipped.size(), c.skipped.size()) << ::testing::PrintToString(read.skipped);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of each message free.
    for (std::size_t i = 0; i < c.skipped.size(); ++i) EXPECT_EQ(read.skipped[i].rfind(c.skipped[i], 0), 0u)
        << read.skipped[i];
}

const RulesText kTexts[] = {
    {"empty", "", {}, false, "", {}},
    {"as created", "[block]\nprefix =\nunknown = 0\nquiet =\n", {}, false, "", {}},
    {"everything", "[block]\nprefix = 0900, 0939 ,0944\nunknown = 1\nquiet = 22:00-07:30\n",
     {"0900", "0939", "0944"}, true, "22:00-07:30", {}},
    {"BOM, CR LF, comments", "\xEF\xBB\xBF; mina sp\xC3\xA4rrar\r\n[block]\r\n# premium\r\nprefix = 0900\r\n",
     {"0900"}, false, "", {}},
    {"international forms", "[block]\nprefix = +44, 0046900, +46939\n", {"0044", "0900", "0939"}, false, "", {}},
    {"several prefix lines, each prefix once", "[block]\nprefix = 0900\nprefix = 0939, 0900\n", {"0900", "0939"},
     false, "", {}},
    {"letters skip the whole line", "[block]\nprefix = 0900, 09x9\nprefix = 0939\n", {"0939"}, false, "",
     {"rad 2: \"09x9\""}},
    {"empty items", "[block]\nprefix = 0900,,0939\nprefix = 0944,\nprefix = ,\n", {}, false, "",
     {"rad 2: tom post", "rad 3: tom post", "rad 4: tom post"}},
    {"too long", "[block]\nprefix = 0123456789012\n", {}, false, "", {"rad 2: \"0123456789012\""}},
    {"unknown key and value", "[block]\ncolour = red\nunknown = yes\nunknown = 1\n", {}, true, "",
     {"rad 2: ok\xE4nd nyckel \"colour\"", "rad 3: unknown"}},
    {"NUL and bad UTF-8", "[block]\nprefix = 0900\0\nprefix = 09\xFF\nprefix = 0944\n"s, {"0944"}, false, "",
     {"rad 2: otill\xE5tet tecken", "rad 3: inte UTF-8"}},
    {"outside the section", "prefix = 0900\n[other]\nprefix = 0939\n[block]\nno equals sign\n", {}, false, "",
     {"rad 1: utanf\xF6r", "rad 2: ok\xE4nd del", "rad 3: utanf\xF6r", "rad 5: ingen nyckel"}},
    {"bad quiet hours", "[block]\nquiet = 25:00-07:00\nquiet = 22.00-07.00\nquiet = 22:00\n", {}, false, "",
     {"rad 2: quiet", "rad 3: quiet", "rad 4: quiet"}},
};

INSTANTIATE_TEST_SUITE_P(Files, BlockRulesText, ::testing::ValuesIn(kTexts));

TEST(BlockRules, QuietHoursHoldFromTheStartUpToTheEndAlsoOvernight) {
    // Minutes since midnight, so this is 540 to 1020: 539 is outside, 540 inside and 1020 outside
    // again.
    const QuietHours day{9 * 60, 17 * 60};
    // From 1320 to 420: a start later than the end runs past midnight, so both 1380 and 0 are
    // inside, while 420 and 720 are not.
    const QuietHours night{22 * 60, 7 * 60};
    EXPECT_FALSE(day.Holds(9 * 60 - 1));
    EXPECT_TRUE(day.Holds(9 * 60));
    EXPECT_FALSE(day.Holds(17 * 60));
    EXPECT_TRUE(night.Holds(23 * 60));
    EXPECT_TRUE(night.Holds(0));
    EXPECT_FALSE(night.Holds(7 * 60));
    EXPECT_FALSE(night.Holds(12 * 60));
    // Equal start and end mean no quiet time at all, not a whole day. The extra parentheses keep
    // the macro from splitting its argument at the comma.
    EXPECT_FALSE((QuietHours{600, 600}).Holds(600));
}

TEST(BlockRules, TheFileIsCreatedWithNothingOnAndSavedRulesReadBackTheSame) {
    test::TempWorkDir dir;
    CreateBlockRulesIfMissing();
    EXPECT_EQ(dir.Read(kBlockRulesFile), "[block]\nprefix =\nunknown = 0\nquiet =\n");
    BlockRules rules;
    rules.prefixes = {"0900", "00"};
    rules.unknownRejected = true;
    // 1320 and 390 minutes, which must come back as 22:00-06:30.
    rules.quiet = {22 * 60, 6 * 60 + 30};
    SaveBlockRules(rules);
    // If this wrote the default text again, the saved prefixes would be gone and the comparisons
    // below would fail.
    CreateBlockRulesIfMissing();  // there: left alone
    const BlockRulesRead read = ReadBlockRules();
    EXPECT_EQ(read.rules.prefixes, rules.prefixes);
    EXPECT_TRUE(read.rules.unknownRejected);
    EXPECT_EQ(FormatQuietHours(read.rules.quiet), "22:00-06:30");
    EXPECT_TRUE(read.skipped.empty());
}

}  // namespace
}  // namespace ringlova
