// The writer thread on its own, on a device that refuses every write.
#include "serial/write_thread.h"

#include "common/text_file.h"
#include "serial/close_event.h"
#include "serial/comms_log.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace ringlova {
namespace {

class WriteThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opening /dev/full succeeds, but each write of data to it fails with ENOSPC, which gives
        // a write error without any real port.
        device = ::open("/dev/full", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(device, 0);
        close = TCloseEvent::Create();
        SetUnitLogName("diag.log");
        OpenCommsLog("diag.log");
        writer = std::make_unique<TWriteThread>(device, close, TCommTarget{window.Handle(), 1});
        writer->CreateSuspended();
        writer->Resume();
        // The thread reports ready through the window, and that message arrives only while events
        // run. Waiting for it means that no test posts before the writer is up.
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return readies == 1; }));
    }
    void TearDown() override {
        // The order matters: the thread is told to stop and has ended before its object, the log
        // and the descriptor go.
        close->Set();
        ASSERT_TRUE(writer->WaitFor(std::chrono::seconds(10)));
        writer.reset();
        CloseCommsLog();
        SetUnitLogName("");
        ::close(device);
    }
    // The block holds bare bytes without a closing zero, so the length travels beside it. Gives
    // the queue's answer, which is false once the thread has ended.
    bool Post(const std::string& bytes) {
        TCommBlock block = AllocateCommBlock(bytes.size());
        bytes.copy(block.get(), bytes.size());
        return writer->Queue().Post(TCommWriteMessage{std::move(block), bytes.size()});
    }
    std::vector<std::string> Lines() {
        // Closed before reading, so that the file holds all that was logged so far.
        CloseCommsLog();
        return SplitLines(ReadFile("diag.log"));
    }

    test::TempWorkDir dir;
    int device = -1;
    std::shared_ptr<TCloseEvent> close;
    int readies = 0;
    int hangups = 0;
    TCommWindow window{[this](TCommWindowMessage& m) {
        // get_if gives null for other kinds of message, which are passed over.
        if (auto* ready = std::get_if<TCommReadyMessage>(&m.Body)) {
            EXPECT_EQ(ready->From, TCommThreadKind::kWriter);
            ++readies;
        } else if (auto* hangup = std::get_if<TCommHangupMessage>(&m.Body)) {
            EXPECT_EQ(hangup->From, TCommThreadKind::kWriter);
            ++hangups;
        }
    }};
    // Declared last and so destroyed first, before the window and the close event that it was
    // given.
    std::unique_ptr<TWriteThread> writer;
};

TEST_F(WriteThreadTest, ARefusedWriteRequestsAHangupAndEndsTheThread) {
    ASSERT_TRUE(Post("ATA"));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return hangups > 0; }));
    // Without this wait the next Post could still find the thread running, and the last log lines
    // might be missing.
    ASSERT_TRUE(writer->WaitFor(std::chrono::seconds(10)));
    EXPECT_FALSE(Post("ATH"));
    EXPECT_EQ(hangups, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Writing to comm port",
                           "Error to writing to CommFileGetLastError returned: \"No space left on device\"",
                           "Closing TAPI",
                           "Write thread shutting down",
                       }));
}

TEST_F(WriteThreadTest, AnEmptyRequestWritesNothingAndTheThreadGoesOn) {
    ASSERT_TRUE(Post(""));
    ASSERT_TRUE(Post("x"));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return hangups > 0; }));
    const auto lines = Lines();
    // Only the first three lines are certain: this test waits for the hangup, not for the thread's
    // end, so the closing lines may or may not be there yet.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Writing to comm port");
    // The empty request logged the line before this one and no error. This one belongs to "x",
    // whose failure follows.
    EXPECT_EQ(lines[1], "Writing to comm port");
    EXPECT_EQ(lines[2], "Error to writing to CommFileGetLastError returned: \"No space left on device\"");
}

}  // namespace
}  // namespace ringlova
