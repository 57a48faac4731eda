// The modem simulator driven through the serial component, as the program and
// the end-to-end tests use it.
#include "serial/comm32.h"

#include "common/text_file.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace ringlova {
namespace {

using test::ProcessEventsUntil;

class ModemSimTest : public ::testing::Test {
protected:
    void Spawn(std::vector<std::string> args) {
        args.insert(args.begin(), MODEMSIM);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&pid, MODEMSIM, nullptr, nullptr, argv.data(), environ), 0);
        struct stat st;
        ASSERT_TRUE(ProcessEventsUntil([&] { return ::lstat("COM2", &st) == 0; }));
    }
    int Stop() {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
        return status;
    }
    void TearDown() override {
        modem.StopComm();
        if (pid > 0) Stop();
    }
    bool Write(const std::string& command) {
        return modem.WriteCommData(command.data(), static_cast<std::uint16_t>(command.size())) &&
               modem.WriteCommData("\r", 1);
    }
    bool WaitFor(const std::string& text) {
        return ProcessEventsUntil([&] { return received.find(text) != std::string::npos; });
    }

    test::TempWorkDir dir;
    pid_t pid = 0;
    TComm32 modem{nullptr};
    std::string received;
};

TEST_F(ModemSimTest, AnswersCommandsSendsCallsAndSurvivesAReopen) {
    Spawn({"--log", "sim.log", "--delay-ms", "0", "--ring-gap-ms", "50", "--date", "0321", "--time", "1405",
           "0812345678", "P"});
    modem.OnReceiveData = [&](const char* buffer, std::uint16_t length) { received.append(buffer, length); };
    ASSERT_TRUE(modem.StartComm());
    ASSERT_TRUE(Write("AT#CID=4"));
    const std::string call = "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n\r\nRING\r\n";
    const std::string withheld = "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = P\r\n\r\nRING\r\n";
    ASSERT_TRUE(WaitFor(withheld)) << received;
    EXPECT_EQ(received, "\r\nOK\r\n" + call + withheld);

    received.clear();
    ASSERT_TRUE(Write("ATA"));
    ASSERT_TRUE(Write("ATH"));
    ASSERT_TRUE(WaitFor("\r\nOK\r\n\r\nOK\r\n"));

    // The program closes the port and opens it again: the line is still there.
    modem.StopComm();
    received.clear();
    ASSERT_TRUE(modem.StartComm());
    ASSERT_TRUE(Write("hello"));
    ASSERT_TRUE(Write("AT"));
    ASSERT_TRUE(WaitFor("\r\nERROR\r\n\r\nOK\r\n")) << received;
    modem.StopComm();

    EXPECT_EQ(Stop(), 0);
    struct stat st;
    EXPECT_NE(::lstat("COM2", &st), 0);  // the link goes with the simulator
    // One LF-ended line per command.
    std::vector<std::string> commands;
    const std::string log = ReadFile("sim.log");
    for (std::size_t pos = 0, eol; (eol = log.find('\n', pos)) != std::string::npos; pos = eol + 1) {
        std::string line = log.substr(pos, eol - pos);
        // "YYYY-MM-DD HH:MM:SS.mmm command"
        ASSERT_GT(line.size(), 24u) << line;
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[19], '.');
        commands.push_back(line.substr(24));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"AT#CID=4", "ATA", "ATH", "hello", "AT"}));
}

}  // namespace
}  // namespace ringlova
