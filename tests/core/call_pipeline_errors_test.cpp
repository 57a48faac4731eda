/*
 * Sends blocks of caller-ID text through the call pipeline while one of its surroundings fails: a
 * sound, the log, the name base, the area-code table or the viewer. The fixture records what the
 * pipeline does in a journal; Only picks entries by their prefix, and Failures returns the errors
 * a block reported. The rule tested throughout is that a fault costs as little as possible: the
 * second call of a block is still handled after the first has failed. The journal runs on from
 * block to block unless a test clears it, so later counts include earlier blocks.
 */
#include "core/call_pipeline.h"

#include "common/io_error.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using test::Journal;
using test::PipelineTest;

// Two calls in one block: a failure in the first must not cost the second.
const std::string kTwoCalls = "NMBR = 0312345678\r\nNMBR = 0812345678\r\n";

// Speaking stops at the first missing digit: 0312345678 gets as far as 0, and 0812345678 as far as
// 0, 8, 1, 2. Both lines must be logged all the same, and the viewer is refreshed once, after the
// whole block.
TEST_F(PipelineTest, AMissingSoundFileStillLeavesEveryCallOfTheBlockInTheLog) {
    player.missing = {"3.wav"};
    dir.Write(kNameBaseFile, Entry("0312345678", "Nils", kIgnored));
    const std::string missing = "kan inte \xF6ppna 3.wav: No such file";
    EXPECT_EQ(Failures(kTwoCalls), (Journal{missing, missing})) << "each failure is reported";

    const Journal lines = Only("line ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LoadLogLines(), (Journal{lines[0].substr(5), lines[1].substr(5)}));
    EXPECT_EQ(Only("play "), (Journal{"play 0.wav", "play 0.wav", "play 8.wav", "play 1.wav", "play 2.wav"}));
    EXPECT_EQ(Only("modem"), (Journal{"modem ATA"}));
    EXPECT_EQ(Only("refresh").size(), 1u);
    EXPECT_EQ(journal.back(), "refresh") << "what the failed calls logged is shown";
}

TEST_F(PipelineTest, AnUnopenableProtectedSoundStillLeavesTheCallInTheLog) {
    player.missing = {"skyddat.wav"};
    EXPECT_EQ(Failures("NMBR = P\r\n").size(), 1u);
    EXPECT_EQ(LoadLogLines().size(), 1u);
}

// Eight digits are cleaned to nine characters, the last a blank. Speaking that blank would ask for
// " .wav", which is made missing here so that the attempt would show as an error.
TEST_F(PipelineTest, AnEightDigitNumberIsSpokenAndLoggedWithoutAnError) {
    player.missing = {" .wav"};
    EXPECT_TRUE(Failures("NMBR = 08123456\r\n").empty());
    EXPECT_EQ(Only("play ").size(), 8u);
    EXPECT_EQ(LoadLogLines().at(0).substr(0, 13), "08123456     ");
}

TEST_F(PipelineTest, TheNextBlockAfterAFailedOneIsHandledNormally) {
    player.missing = {"3.wav"};
    EXPECT_EQ(Failures(kTwoCalls).size(), 2u);
    player.missing.clear();
    journal.clear();
    EXPECT_TRUE(Failures(kTwoCalls).empty());
    EXPECT_EQ(Only("line ").size(), 2u);
    EXPECT_EQ(Only("refresh").size(), 1u);
    EXPECT_EQ(LoadLogLines().size(), 4u);
}

// Twenty sounds are the ten digits of both numbers, so a log that fails does not silence the
// speech.
TEST_F(PipelineTest, ALogThatCannotBeWrittenFailsEachCallWithItsLineOnlyInTheCallList) {
    std::filesystem::create_directory(kCallLogFile);
    const Journal failures = Failures(kTwoCalls);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], "kan inte skriva ringlova.log: Is a directory");
    EXPECT_EQ(Only("line ").size(), 2u);
    EXPECT_EQ(Only("play ").size(), 20u);
    EXPECT_EQ(Only("refresh").size(), 1u);
}

// Each call meets two errors but reports one. The log error wins, since a lost line matters more
// than an unspoken number.
TEST_F(PipelineTest, WhenSoundAndLogBothFailTheLogErrorIsTheOneReported) {
    player.missing = {"0.wav"};
    std::filesystem::create_symlink("/dev/full", kCallLogFile);
    const Journal failures = Failures(kTwoCalls);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], "kan inte skriva ringlova.log: No space left on device");
    EXPECT_EQ(Only("line ").size(), 2u);
}

// An unreadable name base is a notice, not a failure, and one notice covers both calls of the
// block. Reading it successfully resets this, so the next fault is told again. Without the name
// base the first caller's reject flag is unknown, so the modem is not used. Four blocks of two
// calls make the eight lines at the end.
TEST_F(PipelineTest, ANameBaseThatCannotBeReadCostsTheCallsOnlyTheirNamesAndIsToldOnce) {
    const std::string unreadable = "notice kan inte l\xE4sa namnbas.dat: Is a directory";
    std::filesystem::create_directory(kNameBaseFile);
    EXPECT_EQ(Failures(kTwoCalls), Journal{});
    EXPECT_EQ(Only("notice "), Journal{unreadable});
    EXPECT_EQ(Only("popup "), (Journal{"popup 0312345678|**** Inget namn ****|5000",
                                       "popup 0812345678|**** Inget namn ****|5000"}));
    EXPECT_EQ(Only("play ").size(), 20u);  // both numbers spoken
    EXPECT_EQ(LoadLogLines().size(), 2u);
    EXPECT_TRUE(Only("modem ").empty());
    EXPECT_TRUE(std::filesystem::is_directory(kNameBaseFile));  // nothing written in its place

    // Still unreadable: not told again. Readable in between: told again.
    Block(kTwoCalls);
    EXPECT_EQ(Only("notice ").size(), 1u);
    std::filesystem::remove(kNameBaseFile);
    dir.Write(kNameBaseFile, Entry("0312345678", "Nils", kIgnored));
    Block(kTwoCalls);
    EXPECT_EQ(Only("popup 0312345678|Nils").size(), 1u);
    EXPECT_EQ(Only("modem ATA").size(), 1u);
    std::filesystem::remove(kNameBaseFile);
    std::filesystem::create_directory(kNameBaseFile);
    Block(kTwoCalls);
    EXPECT_EQ(Only("notice "), (Journal{unreadable, unreadable}));
    EXPECT_EQ(LoadLogLines().size(), 8u);
}

// A name base its user may not read (root reads every file: CTest runs this
// again as another user, tests/support/as_other_user.sh).
class UnreadableNameBaseCallsTest : public PipelineTest {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user";
    }
};

TEST_F(UnreadableNameBaseCallsTest, CallsGoOnAsUnknownCallersAndTheFileKeepsItsBytes) {
    const std::string base = Entry("0312345678", "Nils", kIgnored);
    dir.Write(kNameBaseFile, base);
    ::chmod(kNameBaseFile, 0200);
    Block(kTwoCalls);
    Block(kTwoCalls);
    ::chmod(kNameBaseFile, 0600);
    EXPECT_EQ(Only("notice "), Journal{"notice kan inte l\xE4sa namnbas.dat: Permission denied"});
    EXPECT_TRUE(Only("modem ").empty());  // its reject flag could not be read
    EXPECT_EQ(LoadLogLines().size(), 4u);
    EXPECT_EQ(dir.Read(kNameBaseFile), base);
}

// The line needs the locality, so without the table nothing is spoken or logged. Rejecting, popup
// and title come before the look-up and are still done for both calls.
TEST_F(PipelineTest, AnUnreadableAreaCodeTableEndsEachCallAfterItsTitle) {
    std::filesystem::remove(kAreaCodeFile);
    std::filesystem::create_directory(kAreaCodeFile);
    dir.Write(kNameBaseFile, Entry("0312345678", "Nils", kIgnored));
    EXPECT_EQ(Failures(kTwoCalls).size(), 2u);
    EXPECT_EQ(Steps(), (Journal{"modem ATA", "timer", "popup 0312345678|Nils|5000", "title Senaste: 0312345678",
                                "popup 0812345678|**** Inget namn ****|5000", "title Senaste: 0812345678"}));
    EXPECT_FALSE(dir.Exists(kCallLogFile));
}

// The refresh comes once per block, after both lines are in the log, so its failure gives one
// error and loses no call.
TEST_F(PipelineTest, AViewerThatCannotRefreshIsReportedOnceAndTheCallsGoOn) {
    surroundings.failRefresh = true;
    EXPECT_EQ(Failures(kTwoCalls), (Journal{"kan inte l\xE4sa ringlova.log: Permission denied"}));
    EXPECT_EQ(Only("line ").size(), 2u);
    EXPECT_EQ(LoadLogLines().size(), 2u);
}

}  // namespace
}  // namespace ringlova
