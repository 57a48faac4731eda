// The log viewer as the program uses it, with the real pipeline in front:
//  - FirstLoad: the first refresh of a fresh viewer, the whole log indexed
//    (goal: under 50 ms at a million lines);
//  - Call: one caller-ID block through the pipeline, which appends the call's
//    line and refreshes the viewer as often as the program does, the viewer
//    shown and repainted after the block; the bytes the viewer read for it are
//    counted (the call's line is 82);
//  - BlockWithoutCall: a 2048-byte block of modem chatter, refreshed as the
//    pipeline does and nothing changed.
// Each with an empty log and with large ones; the ratios of the million-line
// log to the empty one are printed at the end (goal: within 1.2).
#include "bench/goal.h"
#include "bench/viewer_rig.h"
#include "bench/work_files.h"
#include "common/text_file.h"
#include "core/call_log_file.h"
#include "core/call_pipeline.h"
#include "core/call_surroundings.h"
#include "core/clock.h"
#include "core/number_announcer.h"
#include "tests/support/fake_media_player.h"
#include "ui/log_viewer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace ringlova {
namespace {

constexpr std::size_t kBlock = 2048;
using bench::kCallBlock;
using bench::ViewerSurroundings;
using bench::WorkDir;

std::string CallLine(int i) {
    return ComposeLogLine(std::to_string(812000000 + i), "14:05:00", "1997-03-21", "Nils Nilsson-Ekbom",
                          "Stockholm                 ");
}

void WriteLog(int lines) {
    ClearLog();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(lines) * 82);
    for (int i = 0; i < lines; ++i) bytes += CallLine(i) + "\r\n";
    AppendToFile(kCallLogFile, bytes);
}

// One received block of ordinary modem chatter: no search text, so no call.
std::string BlockWithoutCall() {
    std::string block;
    while (block.size() < kBlock) block += "RING\r\n";
    block.resize(kBlock);
    return block;
}

// Bytes this process has read from files so far.
double BytesRead() {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);) {
        if (line.rfind("rchar:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

// A shown viewer holding the log, behind the real pipeline.
struct Rig {
    explicit Rig(int logLines) {
        player.record = false;  // nothing plays; a long run keeps no journal
        WriteLog(logLines);
        viewer.show();
        viewer.RefreshViewer();
        QCoreApplication::processEvents();
    }
    WorkDir dir;  // first: the others work in it
    MainSettings main{"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring{"1", "5", "0", kReservedLine, "1", "0"};
    TForm7 viewer;
    ViewerSurroundings surroundings{viewer};
    test::FakeMediaPlayer player;
    NumberAnnouncer announcer{player};
    SystemClock clock;
    CallPipeline pipeline{main, ring, surroundings, announcer, clock};
};

void BM_FirstLoad(benchmark::State& state) {
    WorkDir dir;
    WriteLog(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TForm7 viewer;
        viewer.RefreshViewer();
        if (viewer.Count() != state.range(0)) state.SkipWithError("the viewer does not hold the log");
    }
}

void BM_Call(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Rig rig(lines);
    // The name base and area-code table are missing (created empty): the
    // viewer's reads are all that is counted besides their look-ups.
    const double readBefore = BytesRead();
    for (auto _ : state) {
        rig.pipeline.HandleBlock(kCallBlock.data(), static_cast<std::uint16_t>(kCallBlock.size()));
        QCoreApplication::processEvents();  // the repaint after the block
    }
    state.counters["bytes_read_per_call"] = (BytesRead() - readBefore) / static_cast<double>(state.iterations());
    if (rig.viewer.Count() != lines + static_cast<int>(state.iterations())) {
        state.SkipWithError("the viewer missed a call");
    }
}

void BM_BlockWithoutCall(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Rig rig(lines);
    const std::string block = BlockWithoutCall();
    for (auto _ : state) {
        rig.pipeline.HandleBlock(block.data(), static_cast<std::uint16_t>(block.size()));
        QCoreApplication::processEvents();
    }
    if (rig.viewer.Count() != lines) state.SkipWithError("the viewer does not hold the log");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

// Arguments: lines already in ringlova.log.
BENCHMARK(BM_FirstLoad)->ArgName("log_lines")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call)->ArgName("log_lines")->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_BlockWithoutCall)->ArgName("log_lines")->Arg(0)->Arg(1000000)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace ringlova

int main(int argc, char** argv) {
    ringlova::bench::RatioReporter reporter;
    ringlova::bench::RunBenchmarks(argc, argv, reporter);
    const auto& times = reporter.times;
    auto ratio = [&reporter](const std::string& name, const char* what) {
        reporter.ReportRatio(what, name + "/log_lines:1000000/real_time", name + "/log_lines:0/real_time", 1.2);
    };
    ratio("BM_Call", "call with the viewer shown, 1000000-line log / empty log");
    ratio("BM_BlockWithoutCall", "block without a call, 1000000-line log / empty log");
    const auto first = times.find("BM_FirstLoad/log_lines:1000000/real_time");
    if (first != times.end()) ringlova::bench::ReportGoal("first load of a 1000000-line log", first->second, "ms", 50);
    return 0;
}
