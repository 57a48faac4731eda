// The viewer's index of the call log: what each kind of change costs it. The
// lines themselves are checked through the viewer (tests/ui); here the point
// is that an unchanged log is trusted at once and an appended call is read as
// growth, not as a new file.
#include "core/call_log_index.h"

#include "common/io_error.h"
#include "common/text_file.h"
#include "core/call_log_file.h"
#include "tests/support/file_edits.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using Change = CallLogIndex::Change;

const std::string kLine = std::string(80, 'x');

class CallLogIndexTest : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
    CallLogIndex index_;
};

TEST_F(CallLogIndexTest, OneReadIsTrustedAndACallIsReadAsGrowth) {
    dir_.Write(kCallLogFile, kLine + "\r\n" + kLine + "\r\n");
    EXPECT_EQ(index_.Update(), Change::Reindexed);
    // Straight after the read, in the same tick of any clock.
    EXPECT_EQ(index_.Update(), Change::None);
    EXPECT_EQ(index_.Update(), Change::None);

    AppendLogLine("0812345678");
    EXPECT_EQ(index_.Update(), Change::Grew);
    EXPECT_EQ(index_.Update(), Change::None);
    EXPECT_EQ(index_.LineCount(), 3u);
    EXPECT_EQ(index_.ReadLines(1, 5), (std::vector<std::string>{kLine, "0812345678"}));
}

TEST_F(CallLogIndexTest, AnIndexBuiltElsewhereIsTrustedWhereItGoes) {
    dir_.Write(kCallLogFile, kLine + "\r\n");
    CallLogIndex built;
    built.Update();
    index_ = std::move(built);
    EXPECT_EQ(index_.Update(), Change::None);
    AppendLogLine(kLine);
    EXPECT_EQ(index_.Update(), Change::Grew);
    EXPECT_EQ(index_.LineCount(), 2u);
}

TEST_F(CallLogIndexTest, ARewriteThatAlsoGrewIsReadAfresh) {
    dir_.Write(kCallLogFile, "A" + kLine + "\r\n");
    index_.Update();
    const std::string longer = "B" + kLine + "\r\n" + kLine + "\r\n";
    test::WriteInPlace(kCallLogFile, longer);
    EXPECT_EQ(index_.Update(), Change::Reindexed);
    EXPECT_EQ(index_.ReadLines(0, 1), (std::vector<std::string>{"B" + kLine}));
}

TEST_F(CallLogIndexTest, RowsTheFileNoLongerHoldsComeBackEmpty) {
    dir_.Write(kCallLogFile, "one\r\ntwo\r\nthree\r\n");
    index_.Update();
    ::truncate(kCallLogFile, 5);  // "one\r\n" and nothing of the rest
    EXPECT_EQ(index_.ReadLines(0, 3), (std::vector<std::string>{"one", "", ""}));
}

TEST_F(CallLogIndexTest, AFailedReadKeepsTheLinesAndReadsAfreshNextTime) {
    dir_.Write(kCallLogFile, "one\r\n");
    index_.Update();
    std::filesystem::remove(kCallLogFile);
    std::filesystem::create_directory(kCallLogFile);
    EXPECT_THROW(index_.Update(), IoError);
    EXPECT_EQ(index_.LineCount(), 1u);

    std::filesystem::remove(kCallLogFile);
    dir_.Write(kCallLogFile, "two\r\nthree\r\n");
    EXPECT_EQ(index_.Update(), Change::Reindexed);
    EXPECT_EQ(index_.LineCount(), 2u);
}

}  // namespace
}  // namespace ringlova
