/*
 * Handlers set in SetUp store each received block and count hang-ups; they run only while the test
 * processes events, so tests wait through WaitForReceived. Each test configures and starts the
 * port itself, and TearDown stops it even after a failed assertion. Blocks pile up for the whole
 * test, so a wait counts bytes from its start.
 */
#pragma once
// The serial component on a pseudo-terminal pair: the test plays the modem on
// the far side and records what the component raises.

#include "serial/comm32.h"

#include "common/text_file.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ringlova::test {

class Comm32Test : public ::testing::Test {
protected:
    void SetUp() override {
        modem.OnReceiveData = [this](const char* buffer, std::uint16_t length) {
            blocks.emplace_back(buffer, length);
            if (buffer[length] != 0) allZeroTerminated = false;
        };
        modem.OnRequestHangup = [this](TComm32* sender) {
            EXPECT_EQ(sender, &modem);
            ++hangups;
        };
    }
    void TearDown() override { modem.StopComm(); }

    std::string Received() const {
        std::string all;
        for (const auto& b : blocks) all += b;
        return all;
    }
    bool WaitForReceived(std::size_t count) {
        return ProcessEventsUntil([&] { return Received().size() >= count; });
    }
    bool Write(const std::string& bytes) {
        // The length has 16 bits: 65535 bytes is the most one call carries, and 65536 would turn
        // into 0.
        return modem.WriteCommData(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    }
    termios SlaveSettings() const {
        // Line settings belong to the terminal, not the descriptor, so this second one shows what
        // the component has set.
        int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        EXPECT_EQ(::tcgetattr(fd, &t), 0);
        ::close(fd);
        return t;
    }
    std::vector<std::string> LogLines(const std::string& name) const { return SplitLines(ReadFile(name)); }

    // The directory must exist before the pair puts COM2 in it, so it is declared first and
    // destroyed last.
    TempWorkDir dir;
    PtyPair pty;  // COM2 in the working directory
    TComm32 modem{nullptr};
    std::vector<std::string> blocks;
    bool allZeroTerminated = true;
    int hangups = 0;
};

}  // namespace ringlova::test
