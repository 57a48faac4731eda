#include "core/call_pipeline.h"

#include "common/io_error.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using test::Journal;
using test::PipelineTest;

// Two calls and more bytes after them: an error in the first call must leave
// the second unhandled and the remaining bytes unscanned.
const std::string kTwoCalls = "NMBR = 0312345678\r\nNMBR = 0812345678\r\n";
constexpr std::size_t kFirstCallByte = 7;

TEST_F(PipelineTest, AMissingSoundFileStillLeavesTheCallInTheLog) {
    player.missing = {"3.wav"};
    dir.Write(kNameBaseFile, Entry("0312345678", "Nils", kIgnored));
    EXPECT_THROW(Block(kTwoCalls), MediaError);

    const Journal lines = Only("line ");
    ASSERT_EQ(lines.size(), 1u) << "the second call is not handled";
    EXPECT_EQ(LoadLogLines(), (Journal{lines[0].substr(5)}));
    EXPECT_EQ(Only("play "), (Journal{"play 0.wav"}));
    EXPECT_EQ(Only("modem"), (Journal{"modem ATA"})) << "what was done stays done";
    EXPECT_EQ(Only("refresh").size(), kFirstCallByte - 1) << "the rest of the block is not scanned";
}

TEST_F(PipelineTest, AnUnopenableProtectedSoundStillLeavesTheCallInTheLog) {
    player.missing = {"skyddat.wav"};
    EXPECT_THROW(Block("NMBR = P\r\n"), MediaError);
    EXPECT_EQ(LoadLogLines().size(), 1u);
}

TEST_F(PipelineTest, AnEightDigitNumberIsSpokenAndLoggedWithoutAnError) {
    player.missing = {" .wav"};
    Block("NMBR = 08123456\r\n");
    EXPECT_EQ(Only("play ").size(), 8u);
    EXPECT_EQ(LoadLogLines().at(0).substr(0, 13), "08123456     ");
}

TEST_F(PipelineTest, TheNextBlockAfterAnErrorIsHandledNormally) {
    player.missing = {"3.wav"};
    EXPECT_THROW(Block(kTwoCalls), MediaError);
    player.missing.clear();
    journal.clear();
    Block(kTwoCalls);
    EXPECT_EQ(Only("line ").size(), 2u);
    EXPECT_EQ(Only("refresh").size(), kTwoCalls.size());
    EXPECT_EQ(LoadLogLines().size(), 3u);
}

TEST_F(PipelineTest, ALogThatCannotBeWrittenEndsTheBlockWithTheLineOnlyInTheCallList) {
    std::filesystem::create_directory(kCallLogFile);
    try {
        Block(kTwoCalls);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(kCallLogFile), std::string::npos) << e.what();
    }
    EXPECT_EQ(Only("line ").size(), 1u);
    EXPECT_EQ(Only("play ").size(), 10u);
    EXPECT_EQ(Only("refresh").size(), kFirstCallByte - 1);
}

TEST_F(PipelineTest, WhenSoundAndLogBothFailTheLogErrorIsTheOneReported) {
    player.missing = {"0.wav"};
    std::filesystem::create_symlink("/dev/full", kCallLogFile);
    EXPECT_THROW(Block(kTwoCalls), IoError);
    EXPECT_EQ(Only("line ").size(), 1u);
}

TEST_F(PipelineTest, AnUnreadableNameBaseEndsTheBlockBeforeAnythingOfTheCall) {
    std::filesystem::create_directory(kNameBaseFile);
    EXPECT_THROW(Block(kTwoCalls), IoError);
    EXPECT_EQ(journal, Journal(kFirstCallByte - 1, "refresh"));
    EXPECT_FALSE(dir.Exists(kCallLogFile));
}

TEST_F(PipelineTest, AnUnreadableAreaCodeTableEndsTheBlockAfterTheTitle) {
    std::filesystem::remove(kAreaCodeFile);
    std::filesystem::create_directory(kAreaCodeFile);
    dir.Write(kNameBaseFile, Entry("0312345678", "Nils", kIgnored));
    EXPECT_THROW(Block(kTwoCalls), IoError);
    EXPECT_EQ(Steps(), (Journal{"modem ATA", "timer", "popup 0312345678|Nils|5000", "title Senaste: 0312345678"}));
    EXPECT_FALSE(dir.Exists(kCallLogFile));
}

}  // namespace
}  // namespace ringlova
