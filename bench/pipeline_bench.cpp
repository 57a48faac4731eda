// One received block through the call pipeline, as the main window hands it
// over: a typical caller-ID block of about 60 bytes holding one call, with a
// 10,000-entry name base and a 300-line area-code table on disk, sound off and
// the real log viewer (hidden, as it mostly is) refreshed as the pipeline asks;
// the rest of the window side does nothing. Run with an empty and with a large
// ringlova.log: the time per byte must not depend on the log's size (the call
// only appends to it, and the viewer reads only what was added). A block of
// the same length without a call shows the cost of the scan alone.

#include "bench/goal.h"
#include "core/call_log_file.h"
#include "core/call_pipeline.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/name_base_entry.h"
#include "ui/log_viewer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace ringlova {
namespace {

// Modem text around one call: ring messages, date and time, the number.
const std::string kCallBlock = "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n\r\nRING\r\n";
const std::string kQuietBlock = "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNAME = NILSSON NILS  \r\n\r\nRING\r\n";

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


void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh working directory with the name base and the area-code table, and
// a log of `logLines` call lines.
class Workspace {
public:
    explicit Workspace(std::size_t logLines) {
        char pattern[] = "/tmp/ringlova-pipeline-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);

        std::string names;
        for (int i = 0; i < 10000; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "0%09d", 700000000 + i);
            names += test::Entry(number, "Namn Nummer " + std::to_string(i));
        }
        names += test::Entry("0812345678", "Nils Nilsson-Ekbom");
        WriteFile(kNameBaseFile, names);

        std::string table;
        for (int i = 0; i < 300; ++i) {
            std::string code = "0" + std::to_string(100 + i);
            std::string name = "Ort nummer " + std::to_string(i);
            code.resize(5, ' ');
            name.resize(26, ' ');
            table += code + name + "\r\n";
        }
        table += "08   Stockholm                 \r\n";
        WriteFile(kAreaCodeFile, table);

        const std::string line =
            ComposeLogLine("0812345678", "14:05:00", "1997-03-21", "Nils Nilsson-Ekbom", table.substr(5, 26));
        std::string log;
        log.reserve(logLines * (line.size() + 2));
        for (std::size_t i = 0; i < logLines; ++i) log += line + "\r\n";
        WriteFile(kCallLogFile, log);
    }
    ~Workspace() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

void RunBlock(benchmark::State& state, const std::string& block) {
    Workspace workspace(static_cast<std::size_t>(state.range(0)));
    MainSettings main {"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring {"1", "5", "0", kReservedLine, "1", "0"};
    TForm7 viewer;
    viewer.RefreshViewer();  // the log as the program holds it before the block
    ViewerSurroundings surroundings(viewer);
    test::FakeMediaPlayer player;
    player.record = false;  // nothing plays; a long run keeps no journal
    NumberAnnouncer announcer(player);
    test::FixedClock clock;
    CallPipeline pipeline(main, ring, surroundings, announcer, clock);
    const auto length = static_cast<std::uint16_t>(block.size());
    for (auto _ : state) pipeline.HandleBlock(block.data(), length);
    if (viewer.Count() < state.range(0)) state.SkipWithError("the viewer does not hold the log");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * length);
    state.counters["block_bytes"] = static_cast<double>(length);
    state.counters["time_per_byte"] = benchmark::Counter(static_cast<double>(length),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void BM_BlockWithOneCall(benchmark::State& state) { RunBlock(state, kCallBlock); }
void BM_BlockWithoutCall(benchmark::State& state) { RunBlock(state, kQuietBlock); }

// Arguments: lines already in ringlova.log (none, and about 16 MB).
BENCHMARK(BM_BlockWithOneCall)->ArgName("log_lines")->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockWithoutCall)->ArgName("log_lines")->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual and keeps each one's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace ringlova

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ringlova::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* name : {"BM_BlockWithOneCall", "BM_BlockWithoutCall"}) {
        const auto empty = reporter.times.find(std::string(name) + "/log_lines:0");
        const auto large = reporter.times.find(std::string(name) + "/log_lines:200000");
        if (empty == reporter.times.end() || large == reporter.times.end() || empty->second <= 0) continue;
        const std::string what = std::string(name).substr(3) + ", 200000-line log / empty log";
        ringlova::bench::ReportGoal(what.c_str(), large->second / empty->second, "x", 1.2);
    }
    return 0;
}
