// The diagnostic log's own rules: whole lines under load, the buffer, the
// report composition, failures.
#include "serial/comms_log.h"

#include "common/io_error.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <unistd.h>

namespace ringlova {
namespace {

// The unit log name and the open log outlive a test, so TearDown resets both. Lines() closes the
// log before reading, because short lines may still sit in the buffer; TearDown then closes it a
// second time, which has to stay harmless.
class CommsLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUnitLogName("diag.log");
        OpenCommsLog("diag.log");
    }
    void TearDown() override {
        CloseCommsLog();
        SetUnitLogName("");
    }
    std::vector<std::string> Lines() {
        CloseCommsLog();
        return SplitLines(ReadFile("diag.log"));
    }

    test::TempWorkDir dir;
};

TEST_F(CommsLogTest, LinesFromThreeThreadsNeverMix) {
    // Lengths that cross the 128-byte buffer at every offset.
    const std::string texts[3] = {"Got something from Comm port!!!", "Writing to comm port",
                                  std::string(150, 'm')};
    constexpr int kPerThread = 3000;
    std::vector<std::thread> threads;
    for (const auto& text : texts) {
        threads.emplace_back([&text] {
            // A marked thread drops log write failures instead of raising them; an exception
            // leaving a std::thread would end the whole test program.
            MarkWorkerThread();
            for (int i = 0; i < kPerThread; ++i) WriteLogLine(text);
        });
    }
    for (auto& t : threads) t.join();
    // The comma operator closes the log first, so its buffered tail is in the file before the
    // read.
    const std::string bytes = (CloseCommsLog(), ReadFile("diag.log"));
    std::map<std::string, int> seen;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        // With their line ends the texts take 33, 22 and 152 bytes; a torn or mixed line would
        // show up here as an extra key.
        ++seen[bytes.substr(pos, end - pos)];
        pos = end + 2;
    }
    // Comparing whole maps catches lost and doubled lines as well as foreign ones.
    EXPECT_EQ(seen, (std::map<std::string, int>{{texts[0], kPerThread}, {texts[1], kPerThread}, {texts[2], kPerThread}}));
}

TEST_F(CommsLogTest, ShortLinesWaitInTheBufferUntilClose) {
    WriteLogLine("Stopping the Comm");
    // Both lines with their ends take 19 + 34 = 53 bytes, well under the 128-byte buffer, so the
    // file is still empty at the next check.
    WriteLogLine("Unexpected Wait return value ", 258);
    EXPECT_EQ(dir.Read("diag.log"), "");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Stopping the Comm", "Unexpected Wait return value 258"}));
    // Closed: nothing more is written, though the name stays set.
    WriteLogLine("late");
    EXPECT_EQ(dir.Read("diag.log"), "Stopping the Comm\r\nUnexpected Wait return value 258\r\n");
}

TEST_F(CommsLogTest, ReportLinesAreComposedExactly) {
    struct Case {
        int code;
        const char* prefix;
        const char* line;
    } cases[] = {
        {EIO, "Error to writing to CommFile", "Error to writing to CommFileGetLastError returned: \"Input/output error\""},
        {EAGAIN, "Unable to CreateEvent: ", "Unable to CreateEvent: GetLastError returned: \"Resource temporarily unavailable\""},
        {ENOSPC, "", "GetLastError returned: \"No space left on device\""},
        // No text for the code: the look-up failure's own code takes its place.
        {98765, "Read WAIT_FAILED: ",
         "Read WAIT_FAILED: GetLastError returned: \"FormatMessage failed on error 98765 for the following reason: 22\""},
        // Percent signs and backslashes are plain text.
        {EIO, "%s%d\\n ", "%s%d\\n GetLastError returned: \"Input/output error\""},
    };
    for (const auto& c : cases) ReportLastError(c.code, c.prefix);
    const auto lines = Lines();
    // The sizes must match before the loop indexes both arrays.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line);
}

TEST_F(CommsLogTest, AReportLineIsCutTo1023Characters) {
    // The prefix alone passes the limit, so the cut removes its last 77 characters and the whole
    // error text.
    ReportLastError(EIO, std::string(1100, 'p'));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(1023, 'p'));
}

TEST(CommsLogFailure, AWriteFailureRaisesOnTheMainThreadAndIsDroppedOnAWorker) {
    test::TempWorkDir dir;
    // /dev/full opens normally but fails each write with ENOSPC, so the errors come from writing
    // and not from opening.
    ASSERT_EQ(::symlink("/dev/full", "full.log"), 0);
    SetUnitLogName("full.log");
    OpenCommsLog("full.log");
    std::thread worker([] {
        MarkWorkerThread();
        WriteLogLine(std::string(300, 'w'));  // fills the buffer: dropped quietly
    });
    // Joining first keeps the worker's dropped failure apart from the one expected on this thread.
    worker.join();
    try {
        // 300 characters overflow the buffer, which forces a write inside this call.
        WriteLogLine(std::string(300, 'm'));
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("full.log"), std::string::npos) << e.what();
    }
    // Four characters fit in the buffer, so this call succeeds and the failure surfaces only when
    // closing flushes them.
    WriteLogLine("rest");
    EXPECT_THROW(CloseCommsLog(), IoError);
    SetUnitLogName("");
}

TEST(CommsLogOff, NothingIsWrittenWithoutAName) {
    test::TempWorkDir dir;
    SetUnitLogName("");
    // The file name given here is not enough: the cleared unit log name alone keeps both kinds of
    // line out.
    OpenCommsLog("diag.log");
    WriteLogLine("Stopping the Comm");
    ReportLastError(EIO, "Unable to SetCommMask: ");
    CloseCommsLog();
    EXPECT_EQ(dir.Read("diag.log"), "");
}

}  // namespace
}  // namespace ringlova
