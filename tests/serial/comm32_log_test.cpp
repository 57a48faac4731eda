// The diagnostic log as the component and its threads write it.
#include "tests/serial/comm32_fixture.h"

#include "common/io_error.h"

#include <algorithm>
#include <filesystem>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::Comm32Test;
using test::ProcessEventsFor;

const std::vector<std::string> kQuietOpenAndClose = {
    "Waiting for a CommEvent (Error) to occur.",
    "Waiting for data from comm connection.",
    "Stopping the Comm",
    "Closing Read Thread ",
    "Read thread shutting down",
    "Closing Write Thread",
};

// The lines without the writer's own closing line, which may come anywhere
// after the close event was set ("Closing Read Thread ").
std::vector<std::string> WithoutWriterEnd(std::vector<std::string> lines) {
    auto closing = std::find(lines.begin(), lines.end(), "Closing Read Thread ");
    auto end = std::find(lines.begin(), lines.end(), "Write thread shutting down");
    EXPECT_NE(end, lines.end());
    EXPECT_LT(closing, end);
    if (end != lines.end()) lines.erase(end);
    return lines;
}

TEST_F(Comm32Test, NoLogNameWritesNoFile) {
    ASSERT_TRUE(modem.StartComm());
    EXPECT_TRUE(Write("AT\r"));
    EXPECT_EQ(pty.Receive(3), "AT\r");
    modem.StopComm();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"COM2"});
}

TEST_F(Comm32Test, QuietOpenAndCloseLogTheThreadsStartAndEnd) {
    modem.SetCommsLogFileName("serial.log");
    ASSERT_TRUE(modem.StartComm());
    modem.StopComm();
    EXPECT_EQ(WithoutWriterEnd(LogLines("serial.log")), kQuietOpenAndClose);
}

TEST_F(Comm32Test, TrafficIsLoggedAndTheNextOpenStartsTheLogEmpty) {
    modem.SetCommsLogFileName("serial.log");
    ASSERT_TRUE(modem.StartComm());
    pty.Send("RING\r\n");
    ASSERT_TRUE(WaitForReceived(6));
    EXPECT_TRUE(Write("ATA"));
    EXPECT_EQ(pty.Receive(3), "ATA");
    modem.StopComm();
    // The writer's line may come before or after the reader's next one.
    auto lines = WithoutWriterEnd(LogLines("serial.log"));
    auto got = std::find(lines.begin(), lines.end(), "Got something from Comm port!!!");
    auto writing = std::find(lines.begin(), lines.end(), "Writing to comm port");
    ASSERT_NE(writing, lines.end());
    EXPECT_LT(got, writing);
    lines.erase(writing);
    std::vector<std::string> expected = kQuietOpenAndClose;
    expected.insert(expected.begin() + 2, {"Got something from Comm port!!!", "Waiting for data from comm connection."});
    EXPECT_EQ(lines, expected);

    // The log is closed now: this failure is not written.
    const std::string closed = ReadFile("serial.log");
    EXPECT_FALSE(Write("x"));
    EXPECT_EQ(ReadFile("serial.log"), closed);

    ASSERT_TRUE(modem.StartComm());
    modem.StopComm();
    EXPECT_EQ(WithoutWriterEnd(LogLines("serial.log")), kQuietOpenAndClose);
}

TEST_F(Comm32Test, ALogThatCannotBeCreatedStopsTheOpenBeforeThePort) {
    std::filesystem::create_directory("serial.log");
    modem.SetCommsLogFileName("serial.log");
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("serial.log"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(modem.IsOpen());
    // The port was not touched: another component can have it.
    TComm32 other(nullptr);
    EXPECT_TRUE(other.StartComm());
    other.StopComm();
}

}  // namespace
}  // namespace ringlova
