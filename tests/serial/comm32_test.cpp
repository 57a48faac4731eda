// TComm32 over real pseudo-terminals: what arrives as blocks, what reaches the
// line, and how opening and closing fail and recover.
#include "common/error_report.h"
#include "tests/serial/comm32_fixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::Comm32Test;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

TEST_F(Comm32Test, DefaultsAreThoseOfTheDesign) {
    EXPECT_EQ(modem.CommPort(), "COM2");
    EXPECT_EQ(modem.BaudRate(), 9600);
    EXPECT_EQ(modem.ByteSize(), 8);
    EXPECT_EQ(modem.Parity(), pNone);
    EXPECT_EQ(modem.StopBits(), sb1_0);
    EXPECT_EQ(modem.CommsLogFileName(), "");
    EXPECT_EQ(modem.ReadInterval(), 250ms);
    EXPECT_FALSE(modem.IsOpen());
}

struct SilenceCase {
    const char* what;
    std::vector<std::chrono::milliseconds> gaps;  // before each piece after the first
    std::size_t blocks;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.what; }

class ReadInterval : public Comm32Test, public ::testing::WithParamInterface<SilenceCase> {};

// With a read interval of 400 ms, pieces of one line: a block ends only after
// a whole interval without a byte, counted from the last byte.
TEST_P(ReadInterval, OnlyAWholeIntervalOfSilenceEndsABlock) {
    const SilenceCase& c = GetParam();
    modem.SetReadInterval(400ms);
    ASSERT_TRUE(modem.StartComm());
    const std::string line = "\r\nDATE = 0321\r\nNMBR = 0812345678\r\n";
    const std::size_t piece = line.size() / (c.gaps.size() + 1);
    pty.Send(line.substr(0, piece));
    for (std::size_t i = 0; i < c.gaps.size(); ++i) {
        std::this_thread::sleep_for(c.gaps[i]);
        const std::size_t from = (i + 1) * piece;
        pty.Send(i + 1 == c.gaps.size() ? line.substr(from) : line.substr(from, piece));
    }
    ASSERT_TRUE(WaitForReceived(line.size()));
    ProcessEventsFor(500ms);
    EXPECT_EQ(blocks.size(), c.blocks);
    EXPECT_EQ(Received(), line);
}

INSTANTIATE_TEST_SUITE_P(
    Silences, ReadInterval,
    ::testing::Values(SilenceCase{"half an interval", {150ms}, 1},
                      SilenceCase{"an interval and a half", {600ms}, 2},
                      SilenceCase{"three short gaps longer than an interval together", {250ms, 250ms, 250ms}, 1}));

TEST_F(Comm32Test, ALineFollowedBySilenceArrivesAsOneBlock) {
    ASSERT_TRUE(modem.StartComm());
    EXPECT_TRUE(modem.IsOpen());
    const std::string line = "\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n";
    // Sent in pieces with short gaps: the block is cut only by 250 ms of silence.
    pty.Send(line.substr(0, 10));
    std::this_thread::sleep_for(30ms);
    pty.Send(line.substr(10));
    ASSERT_TRUE(WaitForReceived(line.size()));
    ProcessEventsFor(400ms);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], line);
    EXPECT_TRUE(allZeroTerminated);
}

TEST_F(Comm32Test, ALongBurstArrivesInBlocksOf2048InLineOrder) {
    ASSERT_TRUE(modem.StartComm());
    std::string burst;
    for (int i = 0; i < 5000; ++i) burst += static_cast<char>('0' + i % 43);
    pty.Send(burst);
    ASSERT_TRUE(WaitForReceived(burst.size()));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 2048u);
    EXPECT_EQ(blocks[1].size(), 2048u);
    EXPECT_EQ(blocks[2].size(), 904u);
    EXPECT_EQ(Received(), burst);
    EXPECT_TRUE(allZeroTerminated);
}

TEST_F(Comm32Test, WritesReachTheLineWholeAndInOrder) {
    ASSERT_TRUE(modem.StartComm());
    // A modem command: the text and a lone carriage return, as two writes.
    EXPECT_TRUE(Write("ATA"));
    EXPECT_TRUE(Write("\r"));
    EXPECT_EQ(pty.Receive(4), "ATA\r");

    // Length 0 is handed over and writes nothing; the thread goes on.
    EXPECT_TRUE(modem.WriteCommData("", 0));
    EXPECT_TRUE(Write("ATH\r"));
    // Anything the empty write sent would come first; the bytes after are
    // checked with the next write.
    EXPECT_EQ(pty.Receive(4), "ATH\r");

    // More than the line takes at once: resumed from the first unwritten byte.
    std::string big;
    for (int i = 0; i < 65535; ++i) big += static_cast<char>(i * 7 % 251);
    EXPECT_TRUE(Write(big));
    EXPECT_TRUE(Write("END"));
    EXPECT_EQ(pty.Receive(big.size() + 3), big + "END");
    EXPECT_EQ(hangups, 0);
}

TEST_F(Comm32Test, StopDuringAWriteLosesTheRestAndWhatIsQueued) {
    ASSERT_TRUE(modem.StartComm());
    // Nobody reads the far side, so the line fills and the writer waits.
    const std::string big(65535, 'x');
    EXPECT_TRUE(Write(big));
    EXPECT_TRUE(Write(big));
    EXPECT_TRUE(Write("TAIL"));
    ProcessEventsFor(300ms);
    modem.StopComm();
    const std::string sent = pty.ReceiveUntilQuiet(200ms);
    EXPECT_LT(sent.size(), 2 * big.size());
    EXPECT_EQ(sent.find("TAIL"), std::string::npos);
    ProcessEventsFor(100ms);
    EXPECT_EQ(hangups, 0);
}

TEST_F(Comm32Test, StartingTwiceIsRefusedAndLeavesThePortWorking) {
    ASSERT_TRUE(modem.StartComm());
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_STREQ(e.what(), "Har redan en com port \xF6ppnad");
    }
    EXPECT_TRUE(modem.IsOpen());
    EXPECT_TRUE(Write("AT\r"));
    EXPECT_EQ(pty.Receive(3), "AT\r");
}

TEST_F(Comm32Test, OpenFailuresLeaveTheComponentClosed) {
    dir.Write("COM5", "not a device");
    std::filesystem::create_symlink("/dev/serial/by-id/usb-none-if00", "COM6");
    struct Case {
        const char* port;
        const char* error;
        const char* reason;  // the line beside it
    } cases[] = {
        {"COM5", "File handle is not a comm handle. ",
         "Kan inte \xF6ppna COM5: det \xE4r ingen serieport utan en vanlig fil."},
        {"COM99", "Error opening com port",  // no COM99 here, and no /dev/ttyS98
         "Kan inte \xF6ppna COM99 (/dev/ttyS98): porten finns inte."},
        {"COM6", "Error opening com port",
         "Kan inte \xF6ppna COM6 (l\xE4nk till /dev/serial/by-id/usb-none-if00): enheten som l\xE4nken pekar p\xE5 "
         "finns inte (\xE4r modemet urkopplat?)."},
        {"missing-device", "Error opening com port", "Kan inte \xF6ppna missing-device: porten finns inte."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        modem.SetCommPort(c.port);
        try {
            modem.StartComm();
            FAIL() << "no error";
        } catch (const ECommsError& e) {
            EXPECT_EQ(e.Message(), c.error);
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(std::string(e.what()), std::string(c.error) + "\n" + c.reason);
        }
        EXPECT_FALSE(modem.IsOpen());
        EXPECT_FALSE(Write("x"));
    }
    // The ordinary file was closed again.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        EXPECT_NE(std::filesystem::read_symlink(fd.path(), ec), dir.path() / "COM5");
    }
}

TEST_F(Comm32Test, TwoComponentsCannotHoldOnePort) {
    ASSERT_TRUE(modem.StartComm());
    TComm32 other(nullptr);
    try {
        other.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_EQ(e.Message(), "Error opening com port");
        // This very process holds it: nobody else to name.
        EXPECT_EQ(e.Reason(), "Kan inte \xF6ppna COM2 (l\xE4nk till " + pty.SlavePath() +
                                  "): porten anv\xE4nds av ett annat program.");
    }
    EXPECT_FALSE(other.IsOpen());
    modem.StopComm();
    EXPECT_TRUE(other.StartComm());
    other.StopComm();
}

TEST_F(Comm32Test, StopThenStartReachesTheNewThreads) {
    EXPECT_FALSE(Write("before"));
    ASSERT_TRUE(modem.StartComm());
    modem.StopComm();
    EXPECT_FALSE(modem.IsOpen());
    EXPECT_FALSE(Write("after"));
    modem.StopComm();  // closed: no effect

    ASSERT_TRUE(modem.StartComm());
    EXPECT_TRUE(Write("AT#CID=4\r"));
    EXPECT_EQ(pty.Receive(9), "AT#CID=4\r");
    pty.Send("RING\r\n");
    ASSERT_TRUE(WaitForReceived(6));
    EXPECT_EQ(Received(), "RING\r\n");
}

TEST_F(Comm32Test, LineSettingsApplyAtOpenAndAreRestoredAtClose) {
    const termios before = SlaveSettings();
    ASSERT_TRUE(before.c_lflag & ECHO);
    modem.SetBaudRate(19200);
    ASSERT_TRUE(modem.StartComm());
    termios open = SlaveSettings();
    EXPECT_EQ(::cfgetospeed(&open), B19200);
    EXPECT_FALSE(open.c_lflag & (ECHO | ICANON));
    EXPECT_FALSE(open.c_cflag & PARENB);
    EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    // A change while open waits for the next open. (A pseudo-terminal keeps
    // no parity, so the stop bits and the speed show it.)
    modem.SetBaudRate(38400);
    modem.SetStopBits(sb2_0);
    termios still = SlaveSettings();
    EXPECT_FALSE(still.c_cflag & CSTOPB);
    EXPECT_EQ(::cfgetospeed(&still), B19200);
    modem.StopComm();
    const termios after = SlaveSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);

    ASSERT_TRUE(modem.StartComm());
    open = SlaveSettings();
    EXPECT_EQ(::cfgetospeed(&open), B38400);
    EXPECT_TRUE(open.c_cflag & CSTOPB);
}

TEST_F(Comm32Test, ACloseEventThatCannotBeMadeClosesThePortAndReturnsFalse) {
    modem.SetCommsLogFileName("serial.log");
    // Leave exactly two descriptors free: one for the log, one for the port.
    std::vector<int> free;
    while (free.size() < 2) free.push_back(::open("/dev/null", O_RDONLY));
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(free.back() + 1);
    for (int fd : free) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool started = modem.StartComm();
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(started);
    EXPECT_FALSE(modem.IsOpen());
    EXPECT_FALSE(Write("x"));
    // The port was closed again; the next start closes the log the failed one
    // left open.
    modem.SetCommsLogFileName("second.log");
    EXPECT_TRUE(modem.StartComm());
    // The failed start leaves the log open, so the refused write is logged too.
    EXPECT_EQ(LogLines("serial.log"),
              (std::vector<std::string>{"Unable to CreateEvent: GetLastError returned: \"Too many open files\"",
                                        "Write thread not created"}));
}

TEST_F(Comm32Test, FarSideClosingRequestsAHangupAndStaysOpenUntilStop) {
    modem.SetCommsLogFileName("serial.log");
    ASSERT_TRUE(modem.StartComm());
    pty.CloseMaster();
    ASSERT_TRUE(ProcessEventsUntil([&] { return hangups > 0; }));
    EXPECT_TRUE(modem.IsOpen());
    // The writer meets the vanished device at its next write: it ends without
    // a hang-up request, and from then on the component refuses writes.
    const int readerHangups = hangups;
    EXPECT_TRUE(Write("ATH\r"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Write("x"); }));
    QCoreApplication::sendPostedEvents();  // anything the writer posted before it ended
    EXPECT_EQ(hangups, readerHangups);
    EXPECT_TRUE(modem.IsOpen());
    modem.StopComm();
    EXPECT_FALSE(modem.IsOpen());
    const auto lines = LogLines("serial.log");
    auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    const std::string kVanished = "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.";
    const auto vanished = at(kVanished);
    const auto report = at("Unable to HandleReadEvent: GetLastError returned: \"Input/output error\"");
    const auto shutdown = at("Read thread shutting down");
    // The reader's own lines in its order; the main thread's may come between.
    ASSERT_LT(shutdown, static_cast<long>(lines.size()));
    EXPECT_LT(vanished, report);
    EXPECT_LT(report, shutdown);
    EXPECT_LT(at("Stopping the Comm"), static_cast<long>(lines.size()));
    // The writer's lines in its order, and the refusal after it has ended.
    auto it = lines.begin();
    for (const std::string& line : {std::string("Writing to comm port"), kVanished, std::string("Write thread shutting down"),
                                    std::string("Failed to Post to Write thread. ")}) {
        it = std::find(it, lines.end(), line);
        ASSERT_NE(it, lines.end()) << line;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Closing TAPI"), 0);
}

TEST_F(Comm32Test, AHangupOfAnEarlierOpenDoesNotReachALaterOne) {
    ASSERT_TRUE(modem.StartComm());
    pty.CloseMaster();
    // The reader meets the hang-up and posts its request, which waits unhandled
    // while the port is stopped and opened again on another device.
    std::this_thread::sleep_for(300ms);
    modem.StopComm();
    test::PtyPair other("COM3");
    modem.SetCommPort("COM3");
    ASSERT_TRUE(modem.StartComm());
    ProcessEventsFor(200ms);
    EXPECT_EQ(hangups, 0);
    EXPECT_TRUE(Write("AT\r"));
    EXPECT_EQ(other.Receive(3), "AT\r");
}

TEST_F(Comm32Test, AFailingHandlerEndsOnlyItsBlock) {
    std::vector<std::string> reported;
    SetErrorReporter([&](const std::string& text) { reported.push_back(text); });
    int calls = 0;
    modem.OnReceiveData = [&](const char* buffer, std::uint16_t length) {
        if (++calls == 1) throw std::runtime_error("kan inte skriva ringlova.log: No space left on device");
        blocks.emplace_back(buffer, length);
    };
    ASSERT_TRUE(modem.StartComm());
    pty.Send("first");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !reported.empty(); }));
    pty.Send("second");
    ASSERT_TRUE(WaitForReceived(6));
    SetErrorReporter({});
    EXPECT_EQ(reported, std::vector<std::string>{"kan inte skriva ringlova.log: No space left on device"});
    EXPECT_EQ(Received(), "second");
    EXPECT_TRUE(modem.IsOpen());
}

TEST_F(Comm32Test, AThreadGivingUpWhileStartingEndsTheStartWithAnError) {
    // /dev/null is a character device whose reads end at once, like a device
    // that vanished: the reader gives up before it is ready.
    ASSERT_EQ(::symlink("/dev/null", "COM7"), 0);
    modem.SetCommPort("COM7");
    modem.SetCommsLogFileName("failed.log");
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_STREQ(e.what(), "Error opening com port");
    }
    EXPECT_FALSE(modem.IsOpen());
    EXPECT_FALSE(Write("x"));
    EXPECT_EQ(hangups, 0);

    // A later start on a working port works; it closes the earlier log.
    modem.SetCommPort("COM2");
    modem.SetCommsLogFileName("second.log");
    ASSERT_TRUE(modem.StartComm());
    EXPECT_TRUE(Write("AT\r"));
    EXPECT_EQ(pty.Receive(3), "AT\r");
    const auto lines = LogLines("failed.log");
    const std::vector<std::string> expected = {
        "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.",
        "Unable to SetupReadEvent: GetLastError returned: \"Input/output error\"",
        "Read thread shutting down",
    };
    auto it = lines.begin();
    for (const auto& line : expected) {
        it = std::find(it, lines.end(), line);
        EXPECT_NE(it, lines.end()) << line;
    }
}

TEST_F(Comm32Test, DestroyedWhileOpenDropsLaterMessages) {
    auto* doomed = new TComm32(nullptr);
    int calls = 0;
    doomed->OnReceiveData = [&](const char*, std::uint16_t) { ++calls; };
    doomed->OnRequestHangup = [&](TComm32*) { ++calls; };
    ASSERT_TRUE(doomed->StartComm());
    delete doomed;
    pty.Send("RING\r\n");
    ProcessEventsFor(400ms);
    pty.CloseMaster();
    ProcessEventsFor(100ms);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ringlova
