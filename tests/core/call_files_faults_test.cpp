// The call log and the area-code table under real faults: a full disk while a
// call line is appended, and files that are there but cannot be read.

#include "common/io_error.h"
#include "core/call_log_file.h"
#include "core/call_log_index.h"
#include "core/locality.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace ringlova {
namespace {

class CallFilesFaultsTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(CallFilesFaultsTest, ACallLineThatDoesNotFitLeavesTheLogAsItWasAndTheNextIsWhole) {
    const std::string first(80, 'a');
    AppendLogLine(first);
    const std::string before = dir.Read(kCallLogFile);
    for (std::size_t fits : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{80}, std::size_t{81}}) {
        SCOPED_TRACE(fits);
        test::ScopedFileSizeLimit full(before.size() + fits);
        try {
            AppendLogLine(std::string(80, 'b'));
            ADD_FAILURE() << "the append must fail";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "kan inte skriva ringlova.log: File too large");
        }
        ASSERT_EQ(dir.Read(kCallLogFile), before);
    }
    AppendLogLine(std::string(80, 'c'));
    EXPECT_EQ(LoadLogLines(), (std::vector<std::string>{first, std::string(80, 'c')}));
}

// File permissions need a user they apply to: root reads everything. CTest runs
// this suite again as another user (tests/support/as_other_user.sh).
class UnreadableCallFilesTest : public CallFilesFaultsTest {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user";
    }

    // Runs the operation on the file made write-only: it must raise the read
    // error, and the file must keep its bytes.
    void ExpectReportedAndKept(const char* file, const std::function<void()>& op) {
        SCOPED_TRACE(file);
        dir.Write(file, "08   Stockholm\r\n");
        ::chmod(file, 0200);
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("kan inte l\xE4sa ") + file + ": Permission denied");
        }
        ::chmod(file, 0600);
        EXPECT_EQ(dir.Read(file), "08   Stockholm\r\n");
    }
};

TEST_F(UnreadableCallFilesTest, AreReportedAndNeverEmptied) {
    ExpectReportedAndKept(kAreaCodeFile, [] { FindLocality("0812345678"); });
    ExpectReportedAndKept(kCallLogFile, [] { EnsureLog(); });
    ExpectReportedAndKept(kCallLogFile, [] { LoadLogLines(); });
    ExpectReportedAndKept(kCallLogFile, [] { CallLogIndex().Update(); });  // the log viewer's look
}

TEST_F(UnreadableCallFilesTest, AWriteOnlyLogStillTakesItsCalls) {
    dir.Write(kCallLogFile, std::string(80, 'a') + "\r\n");
    ::chmod(kCallLogFile, 0200);
    AppendLogLine(std::string(80, 'b'));
    ::chmod(kCallLogFile, 0600);
    EXPECT_EQ(LoadLogLines(), (std::vector<std::string>{std::string(80, 'a'), std::string(80, 'b')}));
}

}  // namespace
}  // namespace ringlova
