// A flood of data from the line while the main thread is behind: the reader
// waits instead of queueing, so the far side is held back, and every byte still
// arrives, in order.
#include "tests/serial/comm32_fixture.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <thread>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::Comm32Test;
using test::ProcessEventsUntil;

char PatternByte(std::size_t i) { return static_cast<char>((i * 7919u + i / 251u) & 0xFF); }

// The far side sending `total` pattern bytes as fast as the line takes them.
class Flood {
public:
    Flood(int master, std::size_t total) : master_(master), total_(total) {
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        thread_ = std::thread([this] { Run(); });
    }
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Written() const { return written_; }

private:
    void Run() {
        char chunk[4096];
        while (written_ < total_ && !stop_) {
            const std::size_t at = written_;
            const std::size_t n = std::min(sizeof chunk, total_ - at);
            for (std::size_t i = 0; i < n; ++i) chunk[i] = PatternByte(at + i);
            ssize_t done = ::write(master_, chunk, n);
            if (done > 0) {
                written_ += static_cast<std::size_t>(done);
            } else {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }

    int master_;
    std::size_t total_;
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(Comm32Test, AFloodWhileTheMainThreadIsBehindHoldsTheLineBackAndLosesNothing) {
    constexpr std::size_t kTotal = 8u << 20;
    ASSERT_TRUE(modem.StartComm());
    std::size_t received = 0;
    std::size_t firstWrong = kTotal;
    modem.OnReceiveData = [&](const char* buffer, std::uint16_t length) {
        for (std::size_t i = 0; i < length; ++i, ++received) {
            if (buffer[i] != PatternByte(received) && firstWrong == kTotal) firstWrong = received;
        }
    };
    Flood flood(pty.Master(), kTotal);

    // The main thread handles nothing for a second. Unbounded, the reader
    // would take the whole flood into memory meanwhile; bounded, the line
    // holds what the kernel's buffers and the blocks in flight cannot.
    std::this_thread::sleep_for(1s);
    EXPECT_LT(flood.Written(), std::size_t{1} << 20);

    ASSERT_TRUE(ProcessEventsUntil([&] { return received >= kTotal; }, 60s)) << received << " of " << kTotal;
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(firstWrong, kTotal) << "first wrong byte at " << firstWrong;
    EXPECT_EQ(hangups, 0);
}

TEST_F(Comm32Test, StopWhileTheReaderWaitsForTheMainThreadEndsItQuietly) {
    modem.SetCommsLogFileName("serial.log");
    ASSERT_TRUE(modem.StartComm());
    Flood flood(pty.Master(), 8u << 20);
    std::this_thread::sleep_for(300ms);  // the blocks in flight are all taken
    modem.StopComm();
    EXPECT_FALSE(modem.IsOpen());
    test::ProcessEventsFor(100ms);  // the blocks that were waiting are dropped
    EXPECT_EQ(hangups, 0);
    const auto lines = LogLines("serial.log");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Read thread shutting down"), lines.end());
    for (const auto& line : lines) EXPECT_EQ(line.find("Unable"), std::string::npos) << line;
}

}  // namespace
}  // namespace ringlova
