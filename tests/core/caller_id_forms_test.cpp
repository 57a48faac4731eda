// The caller-ID texts that modems and line boxes send, each through the whole
// pipeline with a real name base and area-code table: which calls they give,
// under which number, name and locality, and which are answered and hung up.
#include "core/call_pipeline.h"

#include "core/call_log_file.h"
#include "core/locality.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ringlova {
namespace {

using test::AreaCode;
using test::Entry;
using test::FixedClock;
using test::Journal;
using test::kIgnored;
using test::PipelineTest;

struct Call {
    std::string number;
    std::string name;
    std::string locality;  // as the table holds it, before padding to 26
    bool rejected = false;

    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& c, std::ostream* os) {
    *os << "{" << c.number << " | " << c.name << " | " << c.locality << (c.rejected ? " | rejected}" : "}");
}

struct FormCase {
    const char* what;
    std::vector<std::string> blocks;  // one after the other, as the serial side delivers them
    std::vector<Call> calls;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

const Call kNils {"0812345678", "Nils Nilsson", "Stockholm"};
const Call kSeller {"0701234567", "S\xE4ljare", "Mobiltelefon", true};
const Call kGothenburg {"031123456", kNoName, "G\xF6teborg"};
const Call kAbroad {"004989123456", "Moster Ilse", "Utlandet"};
const Call kWithheld {kProtectedNumber, kProtectedName, kUnknownLocality, true};

const std::string kRing = "\r\nRING\r\n";

// One caller-ID burst: date and time, then the given lines, each ended by CR LF.
std::string Burst(std::initializer_list<std::string> lines) {
    std::string burst = "\r\nDATE = 0321\r\nTIME = 1405\r\n";
    for (const auto& line : lines) burst += line + "\r\n";
    return burst;
}

// A ring with the burst between its first and second RING.
std::string Ringing(std::initializer_list<std::string> lines) { return kRing + Burst(lines) + kRing; }

class CallerIdForms : public PipelineTest, public ::testing::WithParamInterface<FormCase> {
protected:
    CallerIdForms() {
        dir.Write(kNameBaseFile, Entry("0812345678", "Nils Nilsson") + Entry("0701234567", "S\xE4ljare", kIgnored) +
                                     Entry("004989123456", "Moster Ilse"));
        dir.Write(kAreaCodeFile, AreaCode("08", "Stockholm") + AreaCode("031", "G\xF6teborg") +
                                     AreaCode("070", "Mobiltelefon") + AreaCode("00", "Utlandet"));
        ring.IgnoreProtected = "1";
        ring.PlaySound = "0";
    }

    // The calls as the window side saw them: "modem ATA" before a pop-up makes
    // that call a rejected one; its call line gives the locality.
    std::vector<Call> Calls() const {
        std::vector<Call> calls;
        bool answered = false;
        for (const std::string& e : Steps()) {
            if (e == "modem ATA") {
                answered = true;
            } else if (e.rfind("popup ", 0) == 0) {
                const std::size_t bar = e.find('|');
                calls.push_back({e.substr(6, bar - 6), e.substr(bar + 1, e.rfind('|') - bar - 1), "", answered});
                answered = false;
            } else if (e.rfind("line ", 0) == 0 && !calls.empty()) {
                std::string locality = e.substr(5 + 54);
                locality.erase(locality.find_last_not_of(' ') + 1);
                calls.back().locality = locality;
            }
        }
        return calls;
    }
};

TEST_P(CallerIdForms, GiveTheirCalls) {
    const FormCase& c = GetParam();
    for (const std::string& block : c.blocks) Block(block);

    std::vector<Call> expected = c.calls;
    for (Call& call : expected) call.locality.erase(call.locality.find_last_not_of(' ') + 1);
    EXPECT_EQ(Calls(), expected);

    // Each call's number is the one in its title and at the head of its log line.
    Journal titles;
    for (const Call& call : expected) titles.push_back("title " + std::string(kTitlePrefix) + call.number);
    EXPECT_EQ(Only("title "), titles);
    const std::vector<std::string> logged = LoadLogLines();
    ASSERT_EQ(logged.size(), expected.size());
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].substr(0, 13), (expected[i].number + std::string(13, ' ')).substr(0, 13));
    }
}

const FormCase kForms[] = {
    // Where the burst comes, and what comes with it.
    {"burst between the first and the second RING", {Ringing({"NMBR = 0812345678"})}, {kNils}},
    {"burst before the first RING", {Burst({"NMBR = 0812345678"}) + kRing + kRing}, {kNils}},
    {"burst with no RING", {Burst({"NMBR = 0812345678"})}, {kNils}},
    {"NAME after NMBR", {Ringing({"NMBR = 0812345678", "NAME = NILS NILSSON"})}, {kNils}},
    {"NAME before NMBR", {Ringing({"NAME = NILS NILSSON", "NMBR = 0812345678"})}, {kNils}},
    {"MESG beside the number", {Ringing({"MESG = 060342", "NMBR = 031123456"})}, {kGothenburg}},
    {"MESG alone", {kRing + "\r\nMESG = 060342\r\n" + kRing}, {}},
    {"NMBR= without blanks is not the pattern", {kRing + "\r\nDATE=0321\r\nTIME=1405\r\nNMBR=0812345678\r\n" + kRing},
     {}},
    {"two rings in one block", {Ringing({"NMBR = 0812345678"}) + Ringing({"NMBR = 0701234567"})}, {kNils, kSeller}},

    // The number itself.
    {"withheld: P", {Ringing({"NMBR = P"})}, {kWithheld}},
    {"unavailable: O", {Ringing({"NMBR = O"})}, {kWithheld}},
    {"eight digits", {Ringing({"NMBR = 08123456"})}, {{"08123456 ", kNoName, "Stockholm"}}},
    {"nine digits", {Ringing({"NMBR = 031123456"})}, {kGothenburg}},
    {"eleven digits", {Ringing({"NMBR = 08123456789"})}, {{"08123456789 ", kNoName, "Stockholm"}}},
    {"twelve digits", {Ringing({"NMBR = 081234567890"})}, {{"081234567890", kNoName, "Stockholm"}}},
    {"+46 is the national 0", {Ringing({"NMBR = +46812345678"})}, {kNils}},
    {"+46 and a blocked number", {Ringing({"NMBR = +46701234567"})}, {kSeller}},
    {"+46 and eight national digits", {Ringing({"NMBR = +468123456"})}, {{"08123456 ", kNoName, "Stockholm"}}},
    {"+46 and twelve national digits", {Ringing({"NMBR = +4681234567890"})}, {{"081234567890", kNoName, "Stockholm"}}},
    {"another country's + is 00", {Ringing({"NMBR = +4989123456"})}, {kAbroad}},

    // The dialled number beside the caller's.
    {"DDN_NMBR after NMBR", {Ringing({"NMBR = 0812345678", "DDN_NMBR = 031123456"})}, {kNils}},
    {"DDN_NMBR before NMBR", {Ringing({"DDN_NMBR = 031123456", "NMBR = 0812345678"})}, {kNils}},
    {"DDN_NMBR beside a withheld caller", {Ringing({"NMBR = P", "DDN_NMBR = 031123456"})}, {kWithheld}},
    {"DDN_NMBR beside +46", {Ringing({"NMBR = +46701234567", "DDN_NMBR = +4631123456"})}, {kSeller}},
    {"DDN_NMBR alone", {Ringing({"DDN_NMBR = 0812345678"})}, {kNils}},
    {"DDN_NMBR beside NMBR, two rings in one block",
     {Ringing({"NMBR = 0812345678", "DDN_NMBR = 031123456"}) + Ringing({"DDN_NMBR = 031123456", "NMBR = 0701234567"})},
     {kNils, kSeller}},
    {"DDN_ at the end of the block before",
     {kRing + "\r\nDATE = 0321\r\nTIME = 1405\r\nDDN_", "NMBR = 031123456\r\nNMBR = 0812345678\r\n" + kRing},
     {kNils}},
    {"DDN_ cut inside", {kRing + "\r\nDD", "N_NMBR = 031123456\r\nNMBR = 0812345678\r\n" + kRing}, {kNils}},
    {"DDN_ at the end of the block before, no NMBR", {kRing + "\r\nDDN_", "NMBR = 0812345678\r\n" + kRing},
     {kNils}},
    {"the pattern cut over two blocks", {kRing + "\r\nNMBR", " = 0812345678\r\n" + kRing}, {}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CallerIdForms, ::testing::ValuesIn(kForms));

// With the search string NMBR= (lines written without blanks) the forms with
// and without blanks are both calls, and the dialled number is still told apart.
class CallerIdFormsWithoutBlanks : public CallerIdForms {};

TEST_P(CallerIdFormsWithoutBlanks, GiveTheirCalls) {
    main.SearchString = "NMBR=";
    const FormCase& c = GetParam();
    for (const std::string& block : c.blocks) Block(block);
    std::vector<Call> expected = c.calls;
    for (Call& call : expected) call.locality.erase(call.locality.find_last_not_of(' ') + 1);
    EXPECT_EQ(Calls(), expected);
}

const FormCase kFormsWithoutBlanks[] = {
    {"NMBR= without blanks", {kRing + "\r\nDATE=0321\r\nTIME=1405\r\nNMBR=0812345678\r\n" + kRing}, {kNils}},
    {"NMBR= with a blank", {kRing + "\r\nNMBR= 0812345678\r\n" + kRing}, {kNils}},
    {"withheld", {kRing + "\r\nNMBR=P\r\n" + kRing}, {kWithheld}},
    {"DDN_NMBR= after NMBR=", {kRing + "\r\nNMBR=+46701234567\r\nDDN_NMBR=031123456\r\n" + kRing}, {kSeller}},
    {"DDN_NMBR= before NMBR=", {kRing + "\r\nDDN_NMBR=031123456\r\nNMBR=0812345678\r\n" + kRing}, {kNils}},
    {"DDN_NMBR= alone", {kRing + "\r\nDDN_NMBR=031123456\r\n" + kRing}, {kGothenburg}},
    {"the blanked form with its blank before the =", {Ringing({"NMBR = 0812345678"})}, {}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CallerIdFormsWithoutBlanks, ::testing::ValuesIn(kFormsWithoutBlanks));

TEST_F(PipelineTest, AnInternationalNumberIsTheNationalOneEverywhere) {
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils Nilsson", kIgnored));
    // What one block does to the window side, the sound and the log.
    auto run = [&](const std::string& block) {
        journal.clear();
        dir.Write(kCallLogFile, "");
        FixedClock fixed;
        CallPipeline fresh {main, ring, surroundings, announcer, fixed};
        fresh.HandleBlock(block.data(), static_cast<std::uint16_t>(block.size()));
        return std::pair{Steps(), dir.Read(kCallLogFile)};
    };
    const auto international = run("NMBR = +46812345678\r\n");
    // Name base, answer, pop-up, title, locality, call line, digits, log.
    EXPECT_EQ(international, run("NMBR = 0812345678\r\n"));
    ASSERT_FALSE(international.first.empty());
    EXPECT_EQ(international.first.front(), "modem ATA");
    EXPECT_EQ(Only("play ").front(), "play 0.wav");
}

}  // namespace
}  // namespace ringlova
