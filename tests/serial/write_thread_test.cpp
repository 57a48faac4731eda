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
        device = ::open("/dev/full", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(device, 0);
        close = TCloseEvent::Create();
        SetUnitLogName("diag.log");
        OpenCommsLog("diag.log");
        writer.FHandle = device;
        writer.FCloseEvent = close;
        writer.FWindow = TCommTarget{window.Handle(), 1};
        writer.CreateSuspended();
        writer.Resume();
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return Has(kCommReadyMessage); }));
    }
    void TearDown() override {
        close->Set();
        ASSERT_TRUE(writer.WaitFor(std::chrono::seconds(10)));
        CloseCommsLog();
        SetUnitLogName("");
        ::close(device);
    }
    bool Post(unsigned message, const std::string& bytes) {
        TCommBlock block = AllocateCommBlock(bytes.size());
        bytes.copy(block.get(), bytes.size());
        return writer.Queue().Post(TCommMessage{message, bytes.size(), std::move(block), 1});
    }
    bool Has(unsigned message) const { return std::find(received.begin(), received.end(), message) != received.end(); }
    std::vector<std::string> Lines() {
        CloseCommsLog();
        return SplitLines(ReadFile("diag.log"));
    }

    test::TempWorkDir dir;
    int device = -1;
    std::shared_ptr<TCloseEvent> close;
    std::vector<unsigned> received;
    TCommWindow window{[this](TCommMessage& m) { received.push_back(m.Message); }};
    TWriteThread writer;
};

TEST_F(WriteThreadTest, ARefusedWriteRequestsAHangupAndEndsTheThread) {
    ASSERT_TRUE(Post(kCommWriteMessage, "ATA"));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Has(kCommHangupMessage); }));
    ASSERT_TRUE(writer.WaitFor(std::chrono::seconds(10)));
    EXPECT_FALSE(Post(kCommWriteMessage, "ATH"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Writing to comm port",
                           "Error to writing to CommFileGetLastError returned: \"No space left on device\"",
                           "Closing TAPI",
                           "Write thread shutting down",
                       }));
}

TEST_F(WriteThreadTest, AnUnknownMessageIsLoggedAndTheThreadGoesOn) {
    ASSERT_TRUE(Post(1030, ""));
    ASSERT_TRUE(Post(kCommWriteMessage, ""));  // nothing to write: no failure
    ASSERT_TRUE(Post(kCommWriteMessage, "x"));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Has(kCommHangupMessage); }));
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Unexpected message posted to Write thread: 1030");
    EXPECT_EQ(lines[1], "Writing to comm port");
    EXPECT_EQ(lines[2], "Writing to comm port");
}

}  // namespace
}  // namespace ringlova
