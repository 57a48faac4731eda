// The network's cost to the computer with the modem, and its delay to a display,
// over a pseudo-terminal modem and the real pipeline, serial component and
// broker connection:
//  - ATA: from the last byte of a blocked caller's number to "ATA" + CR back on
//    the line, with no network, with the broker up, with the broker down (a
//    closed port) and with an address that never answers (a loopback port
//    whose queue is full). Goal: each within 1.1x of no network.
//  - Display: from the call's handling on the modem's computer (its line just
//    logged) to the call on a display connected to the same broker, and from
//    the modem's last byte. Goal: the network's part under 50 ms at p99.
// The broker is the one in RINGLOVA_TEST_MQTT_PORT (scripts/run-benchmarks.sh
// starts one); without it the broker-up figures are left out.
#include "bench/goal.h"
#include "bench/pipeline_rig.h"
#include "bench/work_files.h"
#include "core/network_call.h"
#include "namebase/name_base_file.h"
#include "net/mqtt_network.h"
#include "tests/support/black_hole.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ringlova;
using bench::Clock;
using bench::Ms;
using bench::Percentile;

constexpr int kCalls = 40;
constexpr const char* kBlocked = "0812345678";

// Notes when each call was handed on, then hands it on.
class TimedPublisher final : public ICallPublisher {
public:
    explicit TimedPublisher(ICallPublisher* next) : next_(next) {}
    void PublishCall(const NetworkCall& call) noexcept override {
        handed = Clock::now();
        if (next_) next_->PublishCall(call);
    }
    Clock::time_point handed;

private:
    ICallPublisher* next_;
};

struct Figures {
    std::vector<double> ata;      // last byte to ATA, ms
    std::vector<double> display;  // handed on to shown on the display, ms
    std::vector<double> total;    // last byte to shown on the display, ms
};

MqttSettings Settings(int port, const char* name) {
    MqttSettings s;
    s.Host = "127.0.0.1";
    s.Port = port;
    s.Topic = std::string("bench-") + std::to_string(::getpid());
    s.ClientId = s.Topic + "-" + name;
    return s;
}

// kCalls blocked calls through the pipeline; with a display when one is given.
Figures Run(ICallPublisher* publisher, std::optional<int> displayPort) {
    TimedPublisher timed(publisher);
    bench::PipelineRig rig;
    rig.pipeline.SetPublisher(&timed);
    rig.modem.OnReceiveData = [&](const char* bytes, std::uint16_t length) { rig.pipeline.HandleBlock(bytes, length); };
    rig.modem.StartComm();

    Clock::time_point shown;
    bool got = false;
    std::unique_ptr<MqttNetwork> display;
    if (displayPort) {
        MqttSettings s = Settings(*displayPort, "display");
        s.Role = MqttRole::Display;
        bool connected = false;
        display = std::make_unique<MqttNetwork>(
            s, MqttNetwork::Mode::Display,
            [&](const NetworkCall&) {
                shown = Clock::now();
                got = true;
            },
            [&](bool c, const std::string&) { connected = connected || c; });
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!connected && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);  // the subscription
    }

    Figures f;
    const std::string call = std::string("\r\nNMBR = ") + kBlocked + "\r\n";
    for (int i = 0; i < kCalls; ++i) {
        got = false;
        if (!rig.Say(call)) break;
        const auto sent = Clock::now();
        const std::optional<Clock::time_point> answered = rig.AwaitAta(sent);
        if (!answered) {
            std::printf("  no ATA for call %d\n", i + 1);
            continue;
        }
        f.ata.push_back(Ms(*answered - sent));
        if (display) {
            while (!got && Clock::now() < sent + std::chrono::seconds(3)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            if (got) {
                f.display.push_back(Ms(shown - timed.handed));
                f.total.push_back(Ms(shown - sent));
            }
        }
    }
    return f;
}

void Report(const char* what, const std::vector<double>& v, const std::vector<double>* base, bool ata = true) {
    if (v.empty()) return;
    const double p50 = Percentile(v, 0.5), p99 = Percentile(v, 0.99);
    std::printf("%-34s median %7.2f ms  p99 %7.2f ms", what, p50, p99);
    if (ata) std::printf("  (beyond the silence: median %.2f ms)", p50 - 250.0);
    if (base && !base->empty()) {
        const double r50 = p50 / Percentile(*base, 0.5), r99 = p99 / Percentile(*base, 0.99);
        std::printf("  %.3fx / %.3fx of no network (goal: at most 1.1x) %s", r50, r99,
                    r50 <= 1.1 && r99 <= 1.1 ? "met" : "NOT MET");
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::WorkDir dir{"ringlova-net-bench"};
    AppendEntry(kBlocked, "Telefonf\xF6rs\xE4ljare", true);

    std::optional<int> brokerPort;
    if (const char* p = std::getenv("RINGLOVA_TEST_MQTT_PORT"); p && *p) brokerPort = std::atoi(p);

    std::printf("== ATA after a blocked caller's number (%d calls each; 250 ms of that is the silence that ends the block)\n", kCalls);
    const Figures none = Run(nullptr, std::nullopt);
    Report("no network", none.ata, nullptr);
    if (brokerPort) {
        MqttNetwork up(Settings(*brokerPort, "up"), MqttNetwork::Mode::Publish);
        const Figures f = Run(&up, brokerPort);
        Report("broker up", f.ata, &none.ata);
        std::printf("== the call on a display\n");
        Report("after the call's handling", f.display, nullptr, false);
        if (!f.display.empty()) {
            bench::ReportGoal("the call on a display after the call's handling, p99", Percentile(f.display, 0.99), "ms",
                              50);
        }
        Report("after the modem's last byte", f.total, nullptr, false);
    } else {
        std::printf("(no broker in RINGLOVA_TEST_MQTT_PORT: broker up and the display left out)\n");
    }
    {
        MqttNetwork down(Settings(9, "down"), MqttNetwork::Mode::Publish);
        Report("broker down (closed port)", Run(&down, std::nullopt).ata, &none.ata);
    }
    {
        test::BlackHole hole;
        MqttNetwork unreachable(Settings(hole.Port(), "unreachable"), MqttNetwork::Mode::Publish);
        Report("address that never answers", Run(&unreachable, std::nullopt).ata, &none.ata);
    }
    return 0;
}
