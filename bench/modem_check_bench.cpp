// How long `ringlova --check-modem` takes over a pseudo-terminal pair, for the
// modems it meets: one that answers every command at once, one that answers
// nothing, and the slowest, one that answers AT and then falls silent, so that
// every later command waits out its limit (goal: the whole check under 20 s).
#include "bench/goal.h"
#include "serial/modem_check.h"
#include "tests/support/pty_pair.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class Modem { kAnswersAll, kSilent, kSilentAfterAt };

double seconds[3] = {-1, -1, -1};

// Plays the modem on the master side until told to stop.
void Answer(int master, Modem modem, const std::atomic<bool>& stop) {
    std::string line;
    int answered = 0;
    while (!stop) {
        pollfd in{master, POLLIN, 0};
        if (::poll(&in, 1, 50) <= 0) continue;
        char c;
        if (::read(master, &c, 1) != 1) continue;
        if (c != '\r') {
            line += c;
            continue;
        }
        line.clear();
        const bool reply = modem == Modem::kAnswersAll || (modem == Modem::kSilentAfterAt && answered < 1);
        if (reply) {
            ++answered;
            (void)::write(master, "\r\nOK\r\n", 6);
        }
    }
}

void Check(benchmark::State& state) {
    const auto modem = static_cast<Modem>(state.range(0));
    ringlova::test::PtyPair pty("");
    std::atomic<bool> stop{false};
    std::thread responder(Answer, pty.Master(), modem, std::cref(stop));
    for (auto _ : state) {
        const auto start = Clock::now();
        ringlova::TModemCheck check(pty.SlavePath());
        check.SetOtherDevices({});
        check.Run();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        seconds[state.range(0)] = s;
    }
    stop = true;
    responder.join();
}
BENCHMARK(Check)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using ringlova::bench::ReportFigure;
    using ringlova::bench::ReportGoal;
    if (seconds[0] >= 0) ReportFigure("modem check, a modem that answers at once", seconds[0], "s");
    if (seconds[1] >= 0) ReportFigure("modem check, a port where nothing answers", seconds[1], "s");
    if (seconds[2] >= 0) ReportGoal("modem check, a modem silent after AT (the slowest)", seconds[2], "s", 20);
    return 0;
}
