// The serial component's speed over a pseudo-terminal pair:
//  - DeliveryDelay: from the last byte of a burst to OnReceiveData on the main
//    thread, less the 250 ms of silence that ends a block (goal: p99 under 5 ms);
//  - QuietWakeups: context switches of the reader and writer threads while the
//    port is open and nothing comes (goal: none).
#include "bench/goal.h"
#include "serial/comm32.h"
#include "tests/support/pty_pair.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The figures that have a goal, kept for the verdicts printed at the end.
double deliveryP99Ms = -1;
double quietWakeupsPerSecond = -1;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

void DeliveryDelay(benchmark::State& state) {
    ringlova::test::PtyPair pty("");  // the port is opened by the slave's own path
    ringlova::TComm32 modem(nullptr);
    modem.SetCommPort(pty.SlavePath());
    Clock::time_point delivered;
    bool got = false;
    modem.OnReceiveData = [&](const char*, std::uint16_t) {
        delivered = Clock::now();
        got = true;
    };
    modem.StartComm();
    const std::string burst = "\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n";
    std::vector<double> extra;
    for (auto _ : state) {
        got = false;
        pty.Send(burst);
        const auto sent = Clock::now();
        while (!got) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::chrono::duration<double> took = delivered - sent;
        state.SetIterationTime(took.count());
        extra.push_back(took.count() * 1000.0 - 250.0);
    }
    modem.StopComm();
    if (!extra.empty()) {
        state.counters["p50_extra_ms"] = Percentile(extra, 0.50);
        deliveryP99Ms = Percentile(extra, 0.99);
        state.counters["p99_extra_ms"] = deliveryP99Ms;
        state.counters["max_extra_ms"] = *std::max_element(extra.begin(), extra.end());
    }
}
BENCHMARK(DeliveryDelay)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Voluntary and involuntary context switches of the serial threads.
long SerialThreadSwitches() {
    long total = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return -1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        if (name != "ringlova-read" && name != "ringlova-write") continue;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    ::closedir(dir);
    return total;
}

void QuietWakeups(benchmark::State& state) {
    ringlova::test::PtyPair pty("");
    ringlova::TComm32 modem(nullptr);
    modem.SetCommPort(pty.SlavePath());
    modem.StartComm();
    constexpr double kSeconds = 3.0;
    long switches = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the threads settle
        const long before = SerialThreadSwitches();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        switches = SerialThreadSwitches() - before;
        state.SetIterationTime(kSeconds);
    }
    modem.StopComm();
    quietWakeupsPerSecond = static_cast<double>(switches) / kSeconds;
    state.counters["serial_wakeups_per_s"] = quietWakeupsPerSecond;
}
BENCHMARK(QuietWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using ringlova::bench::ReportGoal;
    if (deliveryP99Ms >= 0) ReportGoal("delivery delay beyond the 250 ms of silence, p99", deliveryP99Ms, "ms", 5);
    if (quietWakeupsPerSecond >= 0) {
        ReportGoal("serial threads' wake-ups in 3 s of a quiet line", quietWakeupsPerSecond * 3.0, "", 1);  // none
    }
    return 0;
}
