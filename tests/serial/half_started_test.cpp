// A start that fails after the reader is running: the port stays half started,
// refusing a second start and every write, until StopComm cleans up.
#include "tests/serial/comm32_fixture.h"

#include <algorithm>
#include <sys/resource.h>

namespace ringlova {
namespace {

using test::Comm32Test;

TEST_F(Comm32Test, AWriterThatCannotBeMadeLeavesThePortHalfStartedUntilStop) {
#ifdef RINGLOVA_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own, which this test uses up";
#endif
    modem.SetCommsLogFileName("serial.log");
    // Leave exactly four descriptors free: the log, the port, the close event
    // and the reader's block credits get them, the writer's queue gets none.
    std::vector<int> free;
    while (free.size() < 4) free.push_back(::open("/dev/null", O_RDONLY));
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(free.back() + 1);
    for (int fd : free) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::string error;
    try {
        modem.StartComm();
    } catch (const std::exception& e) {  // any error: the limit must be restored first
        error = e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, "Unable to create Write thread");

    // The port and the reader stay: data still arrives, but nothing can be
    // written and a second start is refused.
    EXPECT_TRUE(modem.IsOpen());
    pty.Send("RING\r\n");
    ASSERT_TRUE(WaitForReceived(6));
    EXPECT_EQ(Received(), "RING\r\n");
    EXPECT_FALSE(Write("AT\r"));
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_STREQ(e.what(), "Har redan en com port \xF6ppnad");
    }

    modem.StopComm();
    EXPECT_FALSE(modem.IsOpen());
    EXPECT_EQ(hangups, 0);
    // The main thread's lines, in order, without the reader's: no writer was
    // there to close.
    const std::vector<std::string> reader = {"Waiting for a CommEvent (Error) to occur.",
                                             "Waiting for data from comm connection.",
                                             "Got something from Comm port!!!", "Read thread shutting down"};
    auto lines = LogLines("serial.log");
    const auto closing = std::find(lines.begin(), lines.end(), "Closing Read Thread ");
    const auto shutdown = std::find(lines.begin(), lines.end(), "Read thread shutting down");
    ASSERT_NE(shutdown, lines.end());
    EXPECT_LT(closing, shutdown);
    std::erase_if(lines, [&](const std::string& l) { return std::find(reader.begin(), reader.end(), l) != reader.end(); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Unable to create Write threadGetLastError returned: \"Too many open files\"",
                         "Write thread not created",
                         "Stopping the Comm",
                         "Closing Read Thread ",
                     }));

    // Cleaned up: the next start works.
    ASSERT_TRUE(modem.StartComm());
    EXPECT_TRUE(Write("AT\r"));
    EXPECT_EQ(pty.Receive(3), "AT\r");
}

}  // namespace
}  // namespace ringlova
