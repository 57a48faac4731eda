// The reject decision with the blocking rules, through the real pipeline: a
// table of numbers and rules, each call logged whether it was let through or
// answered and hung up.
#include "core/call_pipeline.h"
#include "settings/block_rules.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ringlova {
namespace {

using test::Entry;
using test::Journal;
using test::kIgnored;
using test::PipelineTest;

// Rejected and shown are separate answers: during quiet hours a call can be hung up on without
// being shown, or let through without being shown. Rows that leave out the last value expect the
// pop-up and the digits.
struct RulesCase {
    const char* what;
    std::string rules;  // ringlova-block.ini; empty: no file
    std::string nameBase;
    std::string ignoreProtected;
    std::string number;  // after "NMBR = "
    bool rejected;
    bool shown = true;  // pop-up and digits
};

void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.what; }

class PipelineRules : public PipelineTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(PipelineRules, RejectedOrLetThrough) {
    const RulesCase& c = GetParam();
    // An empty text leaves the file out altogether, so those rows test a missing rules file rather
    // than an empty one.
    if (!c.rules.empty()) dir.Write(kBlockRulesFile, c.rules);
    dir.Write(kNameBaseFile, c.nameBase);
    ring.IgnoreProtected = c.ignoreProtected;
    Block("RING\r\nNMBR = " + c.number + "\r\n");
    EXPECT_EQ(Only("modem ATA").size(), c.rejected ? 1u : 0u);
    EXPECT_EQ(Only("timer").size(), c.rejected ? 1u : 0u);
    EXPECT_EQ(Only("popup ").size(), c.shown ? 1u : 0u);
    EXPECT_EQ(Only("play ").empty(), !c.shown);
    // One note per call, whatever was decided. The rejection is a "|rejected" mark at its end,
    // which must agree with the modem having answered.
    ASSERT_EQ(surroundings.noted.size(), 1u);
    EXPECT_EQ(surroundings.noted[0].find("|rejected") != std::string::npos, c.rejected);
    ASSERT_EQ(LoadLogLines().size(), 1u);  // every call is logged, rejected or not
    // Neither a missing rules file nor a valid one may produce a notice.
    EXPECT_EQ(Only("notice ").size(), 0u);
}

const std::string kPremium = "[block]\nprefix = 0900, 0939, 0944\nunknown = 0\n";
const std::string kAbroad = "[block]\nprefix = 00\n";
const std::string kOnlyKnown = "[block]\nunknown = 1\n";
const std::string kQuiet = "[block]\nquiet = 14:00-15:00\n";  // the fixture's clock reads 14:05
// The end lies before the start, so the span runs past midnight. 14:05 is outside it, and the call
// is shown.
const std::string kQuietOvernight = "[block]\nquiet = 22:00-07:00\nprefix = 0900\n";

// A prefix is compared from the start of the number: 0900 catches 0900123456 but not 090123456,
// which begins 0901. A number written with + is matched in its 00 form, so +442079460000 falls
// under prefix 00, while +46 and 0046 do not count as abroad. A name base entry comes before the
// rules: without the flag it rings through despite a blocked prefix, and with the flag it is
// rejected without any rule. Withheld calls follow IgnoreProtected alone, so neither unknown = 1
// nor a list of every digit rejects them.
const RulesCase kCases[] = {
    {"no rules file, a premium number", "", "", "0", "0900123456", false},
    {"premium prefix", kPremium, "", "0", "0900123456", true},
    {"premium prefix 0939", kPremium, "", "0", "0939123456", true},
    {"Ume\xE5 is no premium number", kPremium, "", "0", "090123456", false},
    {"Ume\xE5 with 0 after the area code", kPremium, "", "0", "0901234567", false},
    {"a prefix longer than the number", "[block]\nprefix = 08123456789\n", "", "0", "0812345678", false},
    {"the whole number as prefix", "[block]\nprefix = 0812345678\n", "", "0", "0812345678", true},
    {"an entry without the flag rings through", kPremium, Entry("0900123456", "Tipstj\xE4nst"), "0",
     "0900123456", false},
    {"an entry with the flag is rejected", "", Entry("0812345678", "Nils", kIgnored), "0", "0812345678", true},
    {"abroad, written with +", kAbroad, "", "0", "+442079460000", true},
    {"abroad rule leaves +46 alone", kAbroad, "", "0", "+46812345678", false},
    {"abroad rule leaves 0046 alone", kAbroad, "", "0", "0046812345678", false},
    {"only known: unknown number", kOnlyKnown, Entry("0812345678", "Nils"), "0", "031123456", true},
    {"only known: known number", kOnlyKnown, Entry("0812345678", "Nils"), "0", "0812345678", false},
    {"only known: withheld, IgnoreProtected 0", kOnlyKnown, "", "0", "P", false},
    {"only known: withheld, IgnoreProtected 1", kOnlyKnown, "", "1", "P", true},
    {"prefix rules never catch a withheld call", "[block]\nprefix = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9\n", "", "0", "P",
     false},
    {"quiet hours: shown nowhere, still logged", kQuiet, "", "0", "0812345678", false, false},
    {"quiet hours: a rejected call is still answered", kQuiet, Entry("0812345678", "Nils", kIgnored), "0",
     "0812345678", true, false},
    {"quiet hours overnight: not at 14:05", kQuietOvernight, "", "0", "0812345678", false, true},
    {"nothing switched on, as the file is created", FormatBlockRules(BlockRules{}), "", "0", "0900123456", false},
};

INSTANTIATE_TEST_SUITE_P(Calls, PipelineRules, ::testing::ValuesIn(kCases));

TEST_F(PipelineTest, RubbishInTheRulesBlocksOnlyWhatTheValidLinesSayAndIsToldOnce) {
    dir.Write(kBlockRulesFile, std::string("[block]\n"
                                           "prefix = 0900, 09x9\n"  // skipped whole: nothing of it blocks
                                           "prefix = 0939\n"
                                           "colour = red\n"
                                           "prefix = 0944,,\n"
                                           "unknown = yes\n"
                                           "prefix = 0710\0\n"
                                           "prefix = 077\n",
                                           113));
    Block("NMBR = 0900123456\r\nNMBR = 0939123456\r\nNMBR = 0944123456\r\nNMBR = 0710123456\r\n"
          "NMBR = 0771234567\r\nNMBR = 0812345678\r\n");
    EXPECT_EQ(surroundings.noted,
              (Journal{"0900123456|**** Inget namn ****", "0939123456|**** Inget namn ****|rejected",
                       "0944123456|**** Inget namn ****", "0710123456|**** Inget namn ****",
                       "0771234567|**** Inget namn ****|rejected", "0812345678|**** Inget namn ****"}));
    const Journal notices = Only("notice ");
    ASSERT_EQ(notices.size(), 1u);
    // Lines are counted from 1 with "[block]" as the first, and one notice names the five faulty
    // ones together.
    for (const char* line : {"rad 2:", "rad 4:", "rad 5:", "rad 6:", "rad 7:"})
        EXPECT_NE(notices[0].find(line), std::string::npos) << line;
    EXPECT_EQ(notices[0].find("rad 3:"), std::string::npos);
    EXPECT_EQ(LoadLogLines().size(), 6u);
    Block("NMBR = 0939123456\r\n");
    EXPECT_EQ(Only("notice ").size(), 1u);  // the same file is not told again
}

TEST_F(PipelineTest, RulesAndNameBaseEditedBetweenCallsApplyFromTheNextCall) {
    Block("NMBR = 0900123456\r\n");
    dir.Write(kBlockRulesFile, "[block]\nprefix = 0900\n");
    Block("NMBR = 0900123456\r\n");
    // The prefix rule is still in the file; the new entry without the flag overrides it, and the
    // call rings through under its name.
    dir.Write(kNameBaseFile, Entry("0900123456", "Tips"));
    Block("NMBR = 0900123456\r\n");
    EXPECT_EQ(surroundings.noted, (Journal{"0900123456|**** Inget namn ****",
                                           "0900123456|**** Inget namn ****|rejected", "0900123456|Tips"}));
}

TEST_F(PipelineTest, ACallFromTheNetworkKeepsThisComputersQuietHoursAndItsRejection) {
    NetworkCall call;
    call.Number = "0812345678";
    call.Name = "Nils";
    call.Time = {2026, 12, 22, 14, 5, 0};
    call.Rejected = true;
    dir.Write(kBlockRulesFile, "[block]\nprefix = 08\nquiet = 14:00-15:00\n");  // the fixture's clock reads 14:05
    // The call arrives with its number, name and rejection already set, so no modem text is
    // searched. The rejection is passed on to the note, and the quiet hours in the local file hide
    // the pop-up and the sound.
    pipeline.HandleNetworkCall(call);
    EXPECT_EQ(surroundings.noted, Journal{"0812345678|Nils|rejected"});
    EXPECT_TRUE(Only("popup ").empty());
    EXPECT_TRUE(Only("play ").empty());
    EXPECT_TRUE(Only("modem ").empty());  // a display never answers, whatever its rules
    EXPECT_EQ(LoadLogLines().size(), 1u);
    // With the quiet hours gone, the same call is shown although it is still marked as rejected:
    // the mark does not suppress the pop-up. The count of 1 covers both calls, the first having
    // given none.
    dir.Write(kBlockRulesFile, "[block]\n");
    pipeline.HandleNetworkCall(call);
    EXPECT_EQ(Only("popup ").size(), 1u);
}

}  // namespace
}  // namespace ringlova
