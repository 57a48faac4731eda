/*
 * Feeds modem text to the call pipeline through the fixture's Block and checks what reaches the
 * window side, the modem, the sound and the log file. Each effect lands in one shared journal as a
 * short string, so comparing journals checks order as well as content; Steps leaves out the
 * closing refresh, and Only picks entries by their prefix. A test must write its name base and
 * change its settings before the Block they are meant for. The parameterised table covers which
 * name a call gets and whether it is answered and hung up, and the last test checks the pop-up
 * time on its own.
 */
#include "core/call_pipeline.h"

#include "core/locality.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ringlova {
namespace {

using test::AreaCode;
using test::Entry;
using test::kIgnored;
using test::Journal;
using test::PipelineTest;

// Brings a locality to the 26 characters it fills in a log line: "Stockholm" has 9 and gets 17
// blanks. A longer one would be cut, because resize works both ways.
std::string Padded(const std::string& locality) {
    std::string s = locality;
    s.resize(26, ' ');
    return s;
}

const std::string kStockholm = Padded("Stockholm");
const std::string kCall = "\r\nRING\r\nNMBR = 0812345678\r\n";

// The date is the one the fixture's clock gives, so only the time varies between the expected
// lines.
std::string Line(const std::string& number, const std::string& time, const std::string& name,
                 const std::string& locality) {
    return ComposeLogLine(number, time, "1997-03-21", name, locality);
}

TEST_F(PipelineTest, ACallGoesThroughEveryStepInOrder) {
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils Nilsson-Ekbom"));
    Block(kCall);
    const std::string line = Line("0812345678", "14:05:00", "Nils Nilsson-Ekbom", kStockholm);
    // Comparing the whole journal fixes the order: pop-up, title, call line, then one sound per
    // digit, 0812345678 giving ten. The 5000 is the pop-up time in milliseconds.
    EXPECT_EQ(Steps(), (Journal{"popup 0812345678|Nils Nilsson-Ekbom|5000", "title Senaste: 0812345678",
                                "line " + line, "play 0.wav", "play 8.wav", "play 1.wav", "play 2.wav",
                                "play 3.wav", "play 4.wav", "play 5.wav", "play 6.wav", "play 7.wav",
                                "play 8.wav"}));
    EXPECT_EQ(dir.Read(kCallLogFile), line + "\r\n");
}

TEST_F(PipelineTest, TheViewerIsRefreshedOnceAfterTheBlocksCalls) {
    Block(kCall + kCall);
    // The one entry that Steps leaves out is the refresh, so two calls in a block must still give
    // a single refresh, and it must come last.
    ASSERT_EQ(journal.size(), Steps().size() + 1);
    EXPECT_EQ(Only("line ").size(), 2u);
    EXPECT_EQ(journal.back(), "refresh");
}

TEST_F(PipelineTest, ABlockWithoutACallOnlyRefreshesTheViewer) {
    // The length is given because a plain literal would end at the NUL. The 8 bytes are RING, CR,
    // LF, NUL and 0xFF.
    Block(std::string("RING\r\n\0\xFF", 8));
    EXPECT_EQ(journal, Journal{"refresh"});
    Block("");
    // Still one entry, the refresh from the block before: an empty block does not even refresh the
    // viewer.
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_FALSE(dir.Exists(kCallLogFile));
}

TEST_F(PipelineTest, TheLogLineIsInTheLogBeforeTheFirstDigitIsPlayed) {
    // Digits that are still playing when the program is killed must not cost the call.
    std::vector<std::size_t> linesWhilePlaying;
    // Reads the log file from inside each play call, so a line written only after the digits would
    // show up here as a count of 0.
    player.onPlay = [&](const std::string&) { linesWhilePlaying.push_back(LoadLogLines().size()); };
    Block(kCall);
    // Parentheses matter here: ten elements of value 1, one for each digit. Braces would make a
    // vector of the two numbers 10 and 1.
    EXPECT_EQ(linesWhilePlaying, std::vector<std::size_t>(10, 1));
}

struct DecisionCase {
    const char* what;
    std::string nameBase;
    std::string ignoreProtected;
    std::string block;
    std::string name;
    bool rejected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description on failure
// instead of its raw bytes, so it has to stay in the namespace of the struct.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.what; }

class PipelineDecisions : public PipelineTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(PipelineDecisions, NameAndRejection) {
    const DecisionCase& c = GetParam();
    dir.Write(kNameBaseFile, c.nameBase);
    ring.IgnoreProtected = c.ignoreProtected;
    Block(c.block);
    const Journal lines = Only("line ");
    ASSERT_EQ(lines.size(), 1u);
    // Skips the 5 characters of "line " and the 32 before the name column, which is 22 wide. The
    // expected name is padded and then cut to the same width, so "Nils" is compared with 18 blanks
    // after it.
    EXPECT_EQ(lines[0].substr(5 + 32, 22), (c.name + std::string(22, ' ')).substr(0, 22));
    if (c.rejected) {
        // Answered at once, before the pop-up; the call still goes on.
        const Journal steps = Steps();
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(steps[0], "modem ATA");
        EXPECT_EQ(steps[1], "timer");
        EXPECT_EQ(steps[2].rfind("popup ", 0), 0u);
    } else {
        EXPECT_TRUE(Only("modem").empty());
        EXPECT_TRUE(Only("timer").empty());
    }
    EXPECT_EQ(LoadLogLines(), (Journal{lines[0].substr(5)}));
}

// These strings have to stay above kDecisions. Objects at namespace scope in one source file are
// initialised in the order they are defined, and the table copies their text.
const std::string kNils = "NMBR = 0812345678\r\n";
const std::string kProtected = "NMBR = P\r\n";
const std::string kBuiltIn = "NMBR = 044812736\r\n";

// When a number occurs twice, the later entry decides both name and rejection, even if its name is
// empty: "Nils" followed by "" gives "**** Inget namn ****", not "Nils". Numbers are compared
// whole, so neither 081234567 nor 08123456789 matches 0812345678. IgnoreProtected counts only as
// exactly "1"; "1 " with a blank lets the withheld call through. The built-in number keeps its own
// name over an entry, but that entry's flag still rejects it.
const DecisionCase kDecisions[] = {
    {"not in the name base", Entry("031123456", "Other", kIgnored), "0", kNils, "**** Inget namn ****", false},
    {"an entry", Entry("0812345678", "Nils"), "0", kNils, "Nils", false},
    {"an ignored entry", Entry("0812345678", "Nils", kIgnored), "0", kNils, "Nils", true},
    {"the later of two entries: ignored", Entry("0812345678", "Nils") + Entry("0812345678", "Nisse", kIgnored),
     "0", kNils, "Nisse", true},
    {"the later of two entries: not ignored",
     Entry("0812345678", "Nils", kIgnored) + Entry("0812345678", "Nisse"), "0", kNils, "Nisse", false},
    {"an empty name still decides", Entry("0812345678", "", kIgnored), "0", kNils, "**** Inget namn ****", true},
    {"a later empty name keeps no name",
     Entry("0812345678", "Nils") + Entry("0812345678", ""), "0", kNils, "**** Inget namn ****",
     false},
    {"a settings line of one character", ":0812345678\r\nNils\r\n1\r\n", "0", kNils, "Nils", false},
    {"a number line must match whole", Entry("081234567", "Kort", kIgnored) + Entry("08123456789", "Lang", kIgnored),
     "0", kNils, "**** Inget namn ****", false},
    {"protected, IgnoreProtected 1", "", "1", kProtected, "** SKYDDAT NUMMER **", true},
    {"protected, IgnoreProtected 0", "", "0", kProtected, "** SKYDDAT NUMMER **", false},
    {"protected, IgnoreProtected not exactly 1", "", "1 ", kProtected, "** SKYDDAT NUMMER **", false},
    {"the built-in number", "", "0", kBuiltIn, "Ringlova", false},
    {"the built-in number over a name base entry", Entry("044812736", "Someone", kIgnored), "0", kBuiltIn,
     "Ringlova", true},
};

INSTANTIATE_TEST_SUITE_P(Calls, PipelineDecisions, ::testing::ValuesIn(kDecisions));

TEST_F(PipelineTest, TwoCallsInOneBlockAreHandledFullyOneAfterTheOther) {
    dir.Write(kNameBaseFile, Entry("031123456", "Nils", kIgnored));
    Block("NMBR = 031123456\r\nRING\r\nNMBR = 0812345678\r\n");
    const std::string first = Line("031123456", "14:05:00", "Nils", Padded("G\xF6teborg"));
    const std::string second = Line("0812345678", "14:06:00", "**** Inget namn ****", kStockholm);
    // The first call's last digit comes before the second call's pop-up, so the calls never
    // interleave. Only the first has "modem ATA" and "timer", as only its entry carries the flag.
    EXPECT_EQ(Steps(), (Journal{"modem ATA", "timer", "popup 031123456|Nils|5000", "title Senaste: 031123456",
                                "line " + first, "play 0.wav", "play 3.wav", "play 1.wav", "play 1.wav",
                                "play 2.wav", "play 3.wav", "play 4.wav", "play 5.wav", "play 6.wav",
                                "popup 0812345678|**** Inget namn ****|5000", "title Senaste: 0812345678",
                                "line " + second, "play 0.wav", "play 8.wav", "play 1.wav", "play 2.wav",
                                "play 3.wav", "play 4.wav", "play 5.wav", "play 6.wav", "play 7.wav",
                                "play 8.wav"}));
    EXPECT_EQ(LoadLogLines(), (Journal{first, second}));
}

TEST_F(PipelineTest, ASecondRejectedCallAnswersAgain) {
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils", kIgnored));
    Block(kNils + kNils);
    EXPECT_EQ(Only("modem"), (Journal{"modem ATA", "modem ATA"}));
    EXPECT_EQ(Only("timer"), (Journal{"timer", "timer"}));
}

TEST_F(PipelineTest, AProtectedCallSetsTheTitleAndPlaysItsSoundInTheBackground) {
    Block(kProtected);
    const std::string line = Line("**SKYDDAT**", "14:05:00", "** SKYDDAT NUMMER **", kUnknownLocality);
    // A withheld call has no digits to read out, so a single sound marked (bg) takes the place of
    // the digit sounds.
    EXPECT_EQ(Steps(), (Journal{"popup **SKYDDAT**|** SKYDDAT NUMMER **|5000", "title Senaste: **SKYDDAT**",
                                "line " + line, "play skyddat.wav (bg)"}));
    EXPECT_EQ(LoadLogLines(), (Journal{line}));
}

TEST_F(PipelineTest, OptionalStepsRunOnlyWhenTheirFlagIsExactlyOne) {
    for (const char* off : {"0", "", "1 ", "ja"}) {
        // Clears the journal only. The log file keeps growing, which is why four flag texts leave
        // four lines at the end.
        journal.clear();
        ring.ShowPopup = ring.ChangeTitle = ring.PlaySound = off;
        Block(kNils);
        EXPECT_EQ(Steps().size(), 1u) << "flag text '" << off << "'";
        EXPECT_EQ(Steps().front().rfind("line ", 0), 0u);
    }
    EXPECT_EQ(LoadLogLines().size(), 4u);
}

TEST_F(PipelineTest, SettingsAreReadAfreshAtEveryBlock) {
    Block(kNils);
    main.SearchString = "NUM:";
    ring.PopupSeconds = "12";
    ring.ChangeTitle = "0";
    // This block gives no call: the search string is now "NUM:" while the text still says "NMBR =
    // ".
    Block(kNils);
    EXPECT_EQ(Only("line ").size(), 1u) << "the old search string no longer matches";
    Block("NUM: 031123456\r\n");
    EXPECT_EQ(Only("popup "), (Journal{"popup 0812345678|**** Inget namn ****|5000",
                                       "popup 031123456|**** Inget namn ****|12000"}));
    EXPECT_EQ(Only("title "), (Journal{"title Senaste: 0812345678"}));
}

TEST_F(PipelineTest, ANameBaseEditedBetweenCallsAppliesAtTheNextCall) {
    Block(kNils);
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils", kIgnored));
    Block(kNils);
    EXPECT_EQ(Only("popup "), (Journal{"popup 0812345678|**** Inget namn ****|5000", "popup 0812345678|Nils|5000"}));
    EXPECT_EQ(Only("modem"), (Journal{"modem ATA"}));
}

TEST_F(PipelineTest, AMissingNameBaseIsCreatedEmpty) {
    Block(kNils);
    EXPECT_TRUE(dir.Exists(kNameBaseFile));
    EXPECT_EQ(dir.Read(kNameBaseFile), "");
    EXPECT_EQ(Only("popup "), (Journal{"popup 0812345678|**** Inget namn ****|5000"}));
}

TEST_F(PipelineTest, ATwelveCharacterNumberPlaysAllTwelve) {
    Block("NMBR = 081234567890\r\n");
    EXPECT_EQ(Only("play ").size(), 12u);
    // Twelve characters leave one blank in the 13-wide number column; the final "1" is the first
    // digit of the time, 14:05:00.
    EXPECT_EQ(LoadLogLines().at(0).substr(0, 14), "081234567890 1");
}

TEST_F(PipelineTest, APopupSecondsTextThatIsNoNumberShowsUntilClicked) {
    ring.PopupSeconds = "fem";
    Block(kNils);
    EXPECT_EQ(Only("popup "), (Journal{"popup 0812345678|**** Inget namn ****|0"}));
    EXPECT_EQ(LoadLogLines().size(), 1u);
}

TEST(PopupCountdownOrZero, TheSecondsTextFollowedByThreeZeros) {
    // Only the digits 0 to 9 are accepted, so a sign, a blank, a decimal point or a trailing NUL
    // gives 0. The upper limit is that of a 32-bit int, 2147483647: 2147483 seconds give
    // 2147483000 and fit, while 2147484 would give 2147484000 and yields 0 instead. The NUL case
    // needs its explicit length of 2, or it would be plain "5".
    const std::pair<std::string, int> cases[] = {
        {"5", 5000},       {"", 0},           {"0", 0},          {"05", 5000},
        {"2147483", 2147483000}, {"2147484", 0}, {"99999999999999999999", 0},
        {"-5", 0},         {"+5", 0},         {" 5", 0},         {"5 ", 0},
        {"1.5", 0},        {"fem", 0},        {"\xB2", 0},       {std::string("5\0", 2), 0},
    };
    for (const auto& [text, ms] : cases) EXPECT_EQ(PopupCountdownOrZero(text), ms) << "'" << text << "'";
}

}  // namespace
}  // namespace ringlova
