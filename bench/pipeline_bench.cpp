// One received block through the call pipeline, as the main window hands it
// over: a typical caller-ID block of about 60 bytes holding one call, with a
// 10,000-entry name base and a 300-line area-code table on disk, sound off and
// the real log viewer (hidden, as it mostly is) refreshed as the pipeline asks;
// the rest of the window side does nothing. Run with an empty and with a large
// ringlova.log: the time per byte must not depend on the log's size (the call
// only appends to it, and the viewer reads only what was added). A block of
// the same length without a call shows the cost of the scan alone.

#include "bench/goal.h"
#include "bench/viewer_rig.h"
#include "bench/work_files.h"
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

using bench::kCallBlock;
using bench::ViewerSurroundings;
using bench::WriteBytes;

// The same text with a name and no number: the scan alone, no call.
const std::string kQuietBlock = "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNAME = NILSSON NILS  \r\n\r\nRING\r\n";

// A fresh working directory with the name base and the area-code table, and
// a log of `logLines` call lines.
class Workspace {
public:
    explicit Workspace(std::size_t logLines) {
        std::string names;
        for (int i = 0; i < 10000; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "0%09d", 700000000 + i);
            names += test::Entry(number, "Namn Nummer " + std::to_string(i));
        }
        names += test::Entry("0812345678", "Nils Nilsson-Ekbom");
        WriteBytes(kNameBaseFile, names);

        const std::string table = bench::AreaCodeTable();
        WriteBytes(kAreaCodeFile, table);

        const std::string line =
            ComposeLogLine("0812345678", "14:05:00", "1997-03-21", "Nils Nilsson-Ekbom", table.substr(5, 26));
        std::string log;
        log.reserve(logLines * (line.size() + 2));
        for (std::size_t i = 0; i < logLines; ++i) log += line + "\r\n";
        WriteBytes(kCallLogFile, log);
    }

private:
    bench::WorkDir dir_{"ringlova-pipeline-bench"};  // first: the files are made in it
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

}  // namespace
}  // namespace ringlova

int main(int argc, char** argv) {
    ringlova::bench::RatioReporter reporter;
    ringlova::bench::RunBenchmarks(argc, argv, reporter);
    for (const std::string name : {"BM_BlockWithOneCall", "BM_BlockWithoutCall"}) {
        const std::string what = name.substr(3) + ", 200000-line log / empty log";
        reporter.ReportRatio(what.c_str(), name + "/log_lines:200000", name + "/log_lines:0", 1.2);
    }
    return 0;
}
