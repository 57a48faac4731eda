// The modem simulator driven through the serial component, as the program and
// the end-to-end tests use it.
#include "serial/comm32.h"

#include "common/text_file.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. Spawn passes it on so that the simulator runs in
// the test's own environment.
extern char** environ;

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

// The bytes expected for one whole call: a ring, the caller's data and a second ring. Date and
// time are fixed, so a test that compares with this must start the simulator with --date 0321 and
// --time 1405.
std::string Call(const std::string& number) {
    return "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = " + number + "\r\n\r\nRING\r\n";
}

class ModemSimTest : public ::testing::Test {
protected:
    ModemSimTest() {
        modem.OnReceiveData = [this](const char* buffer, std::uint16_t length) { received.append(buffer, length); };
    }

    // The simulator with the given arguments; what Type() writes reaches its
    // standard input.
    void Spawn(std::vector<std::string> args) {
        // The program's own path goes first, as argv[0]; the caller gives only the real arguments.
        args.insert(args.begin(), MODEMSIM);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change between here and the
        // spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int input[2];
        // O_CLOEXEC keeps both pipe ends out of the simulator. The copy that dup2 makes on its
        // standard input does not carry the flag and stays open.
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        // The result is checked only after the clean-up below, because a failing ASSERT returns at
        // once and would leave the descriptors open.
        const int rc = ::posix_spawn(&pid, MODEMSIM, &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        // Stored before the checks, so TearDown closes it even when the spawn failed.
        typed = input[1];
        ASSERT_EQ(rc, 0);
        // The simulator makes the link some time after it starts. Waiting here lets a test call
        // StartComm directly after Spawn.
        ASSERT_TRUE(LinkExists());
    }
    void Type(const std::string& line) {
        const std::string bytes = line + "\n";
        ASSERT_EQ(::write(typed, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    static bool LinkExists() {
        struct stat st;
        // lstat looks at the link itself, so this holds even when the link's target is gone.
        return ProcessEventsUntil([&] { return ::lstat("COM2", &st) == 0; });
    }
    // Returns the raw status from waitpid: 0 means a normal exit with code 0, while death by the
    // signal itself would give another value. Clearing pid keeps TearDown from signalling a
    // process that has already been collected.
    int Stop() {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
        return status;
    }
    // Runs after a failed assertion too, so each step copes with a test that stopped halfway: pid
    // is 0 and typed is -1 until Spawn has set them.
    void TearDown() override {
        modem.StopComm();
        if (pid > 0) Stop();
        if (typed >= 0) ::close(typed);
    }
    bool Write(const std::string& command) {
        // The carriage return that ends the command is a second write, and is not tried when the
        // first one was refused.
        return modem.WriteCommData(command.data(), static_cast<std::uint16_t>(command.size())) &&
               modem.WriteCommData("\r", 1);
    }
    bool WaitFor(const std::string& text) {
        return ProcessEventsUntil([&] { return received.find(text) != std::string::npos; });
    }

    test::TempWorkDir dir;
    pid_t pid = 0;
    int typed = -1;
    TComm32 modem{nullptr};
    std::string received;
};

TEST_F(ModemSimTest, AnswersCommandsSendsCallsAndSurvivesAReopen) {
    Spawn({"--log", "sim.log", "--delay-ms", "0", "--ring-gap-ms", "50", "--date", "0321", "--time", "1405",
           "0812345678", "P"});
    ASSERT_TRUE(modem.StartComm());
    ASSERT_TRUE(Write("AT#CID=4"));
    const std::string call = Call("0812345678");
    const std::string withheld = Call("P");
    ASSERT_TRUE(WaitFor(withheld)) << received;
    // Equality, not a search: nothing may come between the OK and the first call, or between the
    // two calls.
    EXPECT_EQ(received, "\r\nOK\r\n" + call + withheld);

    received.clear();
    ASSERT_TRUE(Write("ATA"));
    ASSERT_TRUE(Write("ATH"));
    // Both replies in a row, one for ATA and one for ATH. Waiting for them also makes sure that
    // neither is still on its way when the port closes.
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
    // Takes one line at a time up to its LF. A last piece without an LF would be left out, and the
    // comparison below would then miss a command.
    for (std::size_t pos = 0, eol; (eol = log.find('\n', pos)) != std::string::npos; pos = eol + 1) {
        std::string line = log.substr(pos, eol - pos);
        // "YYYY-MM-DD HH:MM:SS.mmm command"
        ASSERT_GT(line.size(), 24u) << line;
        EXPECT_EQ(line[4], '-');
        // The date takes 10 characters, the space 1, the time with milliseconds 12 and the next
        // space 1, so the command starts at index 24. The dot before the milliseconds is at 19.
        EXPECT_EQ(line[19], '.');
        commands.push_back(line.substr(24));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"AT#CID=4", "ATA", "ATH", "hello", "AT"}));
}

TEST_F(ModemSimTest, AnsweringStopsOnlyTheRingingCall) {
    Spawn({"--ring-gap-ms", "300", "--date", "0321", "--time", "1405"});
    ASSERT_TRUE(modem.StartComm());
    Type("0811111111");
    Type("0822222222");
    ASSERT_TRUE(WaitFor("RING"));
    // Sent after the first RING, within the 300 ms gap, so that the answer arrives before the
    // caller's number has gone out.
    ASSERT_TRUE(Write("ATA"));
    ASSERT_TRUE(WaitFor(Call("0822222222"))) << received;
    EXPECT_EQ(received.find("0811111111"), std::string::npos) << "the answered call stops ringing";
}

TEST_F(ModemSimTest, WhatIsSentWhileThePortIsClosedIsLost) {
    Spawn({"--ring-gap-ms", "0", "--date", "0321", "--time", "1405"});
    ASSERT_TRUE(modem.StartComm());
    ASSERT_TRUE(Write("AT"));
    ASSERT_TRUE(WaitFor("OK"));
    modem.StopComm();
    Type("0811111111");  // rings while nobody listens
    // Gives the simulator time to send the whole call while the port is closed. Typing the second
    // number sooner could let the first call ring into the reopened port.
    ProcessEventsFor(300ms);
    received.clear();
    ASSERT_TRUE(modem.StartComm());
    Type("0822222222");
    ASSERT_TRUE(WaitFor(Call("0822222222"))) << received;
    EXPECT_EQ(received, Call("0822222222"));
}

TEST_F(ModemSimTest, UnplugHangsUpTheLineAndReplugBringsItBackUnderTheSameName) {
    Spawn({"--ring-gap-ms", "0", "--date", "0321", "--time", "1405"});
    int hangups = 0;
    modem.OnRequestHangup = [&](TComm32*) { ++hangups; };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        received.clear();
        ASSERT_TRUE(modem.StartComm());
        // A number of its own for each round: round 1 gives 0811111111, round 2 gives 0822222222.
        const std::string number = "08" + std::string(8, static_cast<char>('0' + round));
        Type(number);
        ASSERT_TRUE(WaitFor(Call(number))) << received;
        Type("unplug");
        // The count must grow by exactly one per round; a second hangup request from the same
        // unplugging would break a later comparison.
        ASSERT_TRUE(ProcessEventsUntil([&] { return hangups == round; }));
        struct stat st;
        // stat follows the link, unlike the lstat in LinkExists, so it fails whether the link is
        // gone or merely dangles.
        EXPECT_NE(::stat("COM2", &st), 0) << "the name leads nowhere while the device is away";
        modem.StopComm();
        EXPECT_THROW(modem.StartComm(), ECommsError);
        Type("replug");
        // The next round opens the port at once, so the name must lead to a device again first.
        ASSERT_TRUE(ProcessEventsUntil([&] { return ::stat("COM2", &st) == 0; }));
    }
}

TEST_F(ModemSimTest, ARefusedCommandIsAnsweredWithError) {
    Spawn({"--refuse", "AT#CID=4"});
    ASSERT_TRUE(modem.StartComm());
    // Lower case on purpose: the refusal was given in capitals and must match all the same.
    // AT#CID=1 differs in its value and gets OK.
    ASSERT_TRUE(Write("at#cid=4"));
    ASSERT_TRUE(Write("AT#CID=1"));
    ASSERT_TRUE(WaitFor("\r\nERROR\r\n\r\nOK\r\n")) << received;
}

}  // namespace
}  // namespace ringlova
