// A display under a flood, and the size and cost of a message:
//  - Flood: 10,000 valid calls a second from one publisher for 5 s to a real
//    display connection (the real broker, the real network thread and the
//    main thread's event loop), with a real call from another publisher every
//    half second. Figures: the delay of those calls from their publish to the
//    call handler (goal: the worst under 1000 ms), the calls let through from
//    the flood, and the growth of the process's memory (goal: under 20 MB).
//  - Idle: the network thread's wake-ups a second while connected and quiet
//    for 10 s, counted by the kernel (goal: under 0.2; the keep-alive alone).
//  - Message v2: its size for a typical call (goal: under 1024 bytes) and the
//    time to encode one (goal: under 50 us).
// The broker is the one in RINGLOVA_TEST_MQTT_PORT (scripts/run-benchmarks.sh
// starts one); without it the flood is left out.
#include "bench/goal.h"
#include "bench/work_files.h"
#include "core/call_log_file.h"
#include "net/call_message.h"
#include "net/json.h"
#include "net/mqtt_network.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace ringlova;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The resident memory of this process, in MB.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        std::getline(status, key);
    }
    return 0;
}

std::string NowIso() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

NetworkCall TypicalCall() {
    NetworkCall call;
    call.Number = "0812345678";
    call.Name = "Nils Nilsson";
    call.Locality = "Stockholm" + std::string(17, ' ');
    call.Time = {2026, 12, 22, 14, 5, 0};
    call.Known = true;
    call.Id = "5f3a9c21e07b44d1-17";
    call.Label = "Kontoret";
    call.Line = ComposeLogLine(call.Number, "14:05:00", "2026-12-22", call.Name, call.Locality);
    return call;
}

void MessageFigures() {
    const NetworkCall call = TypicalCall();
    const std::string message = EncodeCallMessage(call, "ringlova-kontoret-1a2b3c4d");
    bench::ReportGoal("v2 message, size of a typical call", static_cast<double>(message.size()), "bytes", 1024);
    constexpr int kRounds = 100000;
    std::size_t total = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) total += EncodeCallMessage(call, "ringlova-kontoret-1a2b3c4d").size();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
    bench::ReportGoal("v2 message, encoding one", us, "us", 50);
    const auto decodeStart = Clock::now();
    for (int i = 0; i < kRounds / 10; ++i) total += DecodeCallMessage(message).Problem.size();
    bench::ReportFigure("v2 message, decoding one",
                        std::chrono::duration<double, std::micro>(Clock::now() - decodeStart).count() / (kRounds / 10),
                        "us");
    if (total == 0) std::puts("");
}

// The context switches of this process's thread with that name so far.
long ThreadSwitches(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream status(task.path() / "status");
        std::string key;
        long total = 0;
        while (status >> key) {
            long value = 0;
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            } else {
                std::getline(status, key);
            }
        }
        return total;
    }
    return -1;
}

// A display's settings for the broker on loopback.
MqttSettings DisplaySettings(int port, const std::string& topic, const std::string& clientId) {
    MqttSettings s;
    s.Host = "127.0.0.1";
    s.Port = port;
    s.Topic = topic;
    s.Role = MqttRole::Display;
    s.ClientId = clientId;
    return s;
}

void Idle(int port) {
    const std::string topic = "bench-idle-" + std::to_string(::getpid());
    const MqttSettings s = DisplaySettings(port, topic, topic);
    bool connected = false;
    MqttNetwork::Handlers handlers;
    handlers.Status = [&](bool c, const std::string&) { connected = connected || c; };
    MqttNetwork display(s, MqttNetwork::Mode::Display, handlers);
    const auto until = Clock::now() + 5s;
    while (!connected && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    const long before = ThreadSwitches("ringlova-mqtt");
    std::this_thread::sleep_for(10s);
    const long after = ThreadSwitches("ringlova-mqtt");
    if (!connected || before < 0 || after < 0) {
        std::puts("idle: the network thread was not found; left out");
        return;
    }
    bench::ReportGoal("idle, network thread wake-ups while connected", static_cast<double>(after - before) / 10,
                      "per second", 0.2);
}

void Flood(int port) {
    const std::string topic = "bench-" + std::to_string(::getpid());
    const MqttSettings s = DisplaySettings(port, topic, topic + "-display");

    std::map<std::string, Clock::time_point> sent;  // id -> when published (main thread only after the flood)
    std::mutex sentMutex;
    std::vector<double> delays;
    std::size_t fromFlood = 0;
    bool connected = false;
    MqttNetwork::Handlers handlers;
    handlers.Status = [&](bool c, const std::string&) { connected = connected || c; };
    handlers.Call = [&](const NetworkCall& call) {
        if (call.Source != "kontoret") {
            ++fromFlood;
            return;
        }
        std::lock_guard lock(sentMutex);
        const auto it = sent.find(call.Id);
        if (it != sent.end()) delays.push_back(Ms(Clock::now() - it->second));
    };
    MqttNetwork display(s, MqttNetwork::Mode::Display, handlers);
    const auto until = Clock::now() + 5s;
    while (!connected && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!connected) {
        std::puts("flood: the display did not connect; left out");
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);  // the subscriptions
    const double before = ResidentMb();

    // The flood and the real calls come from a thread of their own, over a
    // client of their own, as from other computers.
    std::atomic<bool> done{false};
    std::atomic<long> published{0};
    std::thread publisher([&] {
        mosquitto* mosq = mosquitto_new(nullptr, true, nullptr);
        if (mosquitto_connect(mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
            done = true;
            return;
        }
        mosquitto_loop_start(mosq);
        const std::string topic = s.Topic + "/call";
        const std::string time = NowIso();
        const auto start = Clock::now();
        long n = 0;
        int real = 0;
        while (Clock::now() - start < 5s) {
            // 10 calls every millisecond.
            const auto due = start + std::chrono::microseconds(n * 100);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
            const std::string m = JsonText(Json{{"number", "0812345678"}, {"time", time}, {"source", "flood"},
                                                {"id", "f" + std::to_string(n)}});
            mosquitto_publish(mosq, nullptr, topic.c_str(), static_cast<int>(m.size()), m.data(), 0, false);
            ++n;
            if (n % 5000 == 0) {
                const std::string id = "k" + std::to_string(++real);
                const std::string call = JsonText(
                    Json{{"number", "031123456"}, {"time", time}, {"source", "kontoret"}, {"id", id}});
                {
                    std::lock_guard lock(sentMutex);
                    sent[id] = Clock::now();
                }
                mosquitto_publish(mosq, nullptr, topic.c_str(), static_cast<int>(call.size()), call.data(), 1, false);
            }
        }
        published = n;
        std::this_thread::sleep_for(200ms);
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, false);
        mosquitto_destroy(mosq);
        done = true;
    });
    double peak = before;
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        peak = std::max(peak, ResidentMb());
    }
    publisher.join();
    const auto drain = Clock::now() + 2s;
    while (Clock::now() < drain) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        peak = std::max(peak, ResidentMb());
    }
    std::printf("flood: %ld calls published in 5 s (%.0f a second), %zu of them let through\n", published.load(),
                static_cast<double>(published.load()) / 5, fromFlood);
    const double worst = delays.empty() ? 1e9 : *std::max_element(delays.begin(), delays.end());
    std::printf("flood: %zu of %zu real calls from another publisher arrived\n", delays.size(), sent.size());
    bench::ReportGoal("flood, delay of a real call from another publisher (worst)", worst, "ms", 1000);
    bench::ReportGoal("flood, growth of the display's memory", peak - before, "MB", 20);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::WorkDir folder("ringlova-reception");
    MessageFigures();
    const char* port = std::getenv("RINGLOVA_TEST_MQTT_PORT");
    if (!port) {
        std::puts("flood: no broker (RINGLOVA_TEST_MQTT_PORT); left out");
        return 0;
    }
    mosquitto_lib_init();
    Idle(std::atoi(port));
    Flood(std::atoi(port));
    return 0;
}
