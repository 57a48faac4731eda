#pragma once
// The call's path from the line for the benchmarks that time it: a modem on a
// pseudo-terminal (the benchmark writes the modem's side), the real serial
// component on the other end and the real call pipeline behind it, with a
// window side that only answers the modem and a media player that plays
// nothing. Blocked calls are answered and hung up as in the program.

#include "core/call_pipeline.h"
#include "core/clock.h"
#include "core/number_announcer.h"
#include "serial/comm32.h"
#include "settings/settings_files.h"
#include "tests/support/fake_media_player.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ringlova::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value at p (0-1) of the sorted figures, the nearest rank.
inline double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// The window side with only the modem; notes when "ATA" was handed on.
class ModemOnly final : public ICallSurroundings {
public:
    explicit ModemOnly(TComm32& modem) : modem_(modem) {}
    void SendModemCommand(const std::string& command) override {
        if (command == "ATA") answered = Clock::now();
        modem_.WriteCommData(command.data(), static_cast<std::uint16_t>(command.size()));
        modem_.WriteCommData("\r", 1);
    }
    void EnableIgnoreTimer() override {}
    void ShowForCall(const std::string&, const std::string&, int) override {}
    void SetApplicationTitle(const std::string&) override {}
    void AddCallLine(const std::string&) override {}
    void RefreshViewer() override {}
    Clock::time_point answered;

private:
    TComm32& modem_;
};

// Not started: the benchmark sets modem.OnReceiveData, then calls
// modem.StartComm(). Needs a QCoreApplication.
class PipelineRig {
public:
    PipelineRig() {
        ::grantpt(master_);
        ::unlockpt(master_);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        modem.SetCommPort(::ptsname(master_));
        player.record = false;
    }
    ~PipelineRig() {
        modem.StopComm();
        ::close(master_);
    }
    PipelineRig(const PipelineRig&) = delete;
    PipelineRig& operator=(const PipelineRig&) = delete;

    // Writes the bytes to the line as the modem; false when not all of them went.
    bool Say(std::string_view bytes) {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Runs the event loop and reads the line until "ATA" + CR comes back, for
    // at most 3 s after since: the moment it was read, nothing when it did not come.
    std::optional<Clock::time_point> AwaitAta(Clock::time_point since) {
        std::string heard;
        while (heard.find("ATA\r") == std::string::npos && Clock::now() < since + std::chrono::seconds(3)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            char buffer[64];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
        }
        const Clock::time_point read = Clock::now();
        if (heard.find("ATA\r") == std::string::npos) return std::nullopt;
        return read;
    }

private:
    int master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);

public:
    TComm32 modem{nullptr};
    ModemOnly surroundings{modem};
    test::FakeMediaPlayer player;
    NumberAnnouncer announcer{player};
    SystemClock clock;
    MainSettings main{"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring{"0", "5", "0", "", "0", "0"};
    CallPipeline pipeline{main, ring, surroundings, announcer, clock};
};

}  // namespace ringlova::bench
