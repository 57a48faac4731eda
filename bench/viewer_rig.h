#pragma once
// What the benchmarks of blocks through the call pipeline with the real log
// viewer behind it share: the block with a call, a window side that only
// refreshes the viewer, a reporter that keeps the runs' times for ratios, and
// the run under a Qt application.

#include "bench/goal.h"
#include "core/call_surroundings.h"
#include "ui/log_viewer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace ringlova::bench {

// Modem text around one call: ring messages, date and time, the number.
inline const std::string kCallBlock =
    "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n\r\nRING\r\n";

// The window side of a call does nothing but refresh the viewer.
class ViewerSurroundings final : public ICallSurroundings {
public:
    explicit ViewerSurroundings(TForm7& viewer) : viewer_(viewer) {}
    void SendModemCommand(const std::string&) override {}
    void EnableIgnoreTimer() override {}
    void ShowForCall(const std::string&, const std::string&, int) override {}
    void SetApplicationTitle(const std::string&) override {}
    void AddCallLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
    void RefreshViewer() override { viewer_.RefreshViewer(); }

private:
    TForm7& viewer_;
};

// Prints the runs as usual and keeps each one's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The goal line for run `large`'s time over run `empty`'s, when both ran.
    void ReportRatio(const char* what, const std::string& large, const std::string& empty, double goal) const {
        const auto l = times.find(large);
        const auto e = times.find(empty);
        if (l == times.end() || e == times.end() || e->second <= 0) return;
        ReportGoal(what, l->second / e->second, "x", goal);
    }
    std::map<std::string, double> times;
};

// Runs the benchmarks the command line asks for into `reporter`, with a Qt
// application on the offscreen platform unless the caller chose one.
inline void RunBenchmarks(int argc, char** argv, RatioReporter& reporter) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace ringlova::bench
