// The log viewer's refresh, which the call pipeline runs after every received
// byte: one 2048-byte block without a call, through the real pipeline, while
// the viewer holds a 100,000-line log, against the same block with an empty
// log. An unchanged file must cost next to nothing to refresh, so the two
// should be close; the ratio is printed at the end (goal: under 1.5).
// A third figure is the price of one refresh after the log changed, the cost
// the viewer pays once per call.
#include "core/call_log_file.h"
#include "core/call_pipeline.h"
#include "core/call_surroundings.h"
#include "core/clock.h"
#include "core/number_announcer.h"
#include "common/text_file.h"
#include "tests/support/fake_media_player.h"
#include "ui/log_viewer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace ringlova {
namespace {

constexpr int kLargeLog = 100000;
constexpr std::size_t kBlock = 2048;


// Only the viewer refresh matters here: the block holds no call.
class ViewerSurroundings final : public ICallSurroundings {
public:
    explicit ViewerSurroundings(TForm7& viewer) : viewer_(viewer) {}
    void SendModemCommand(const std::string&) override {}
    void EnableIgnoreTimer() override {}
    void ShowForCall(const std::string&, const std::string&, int) override {}
    void SetApplicationTitle(const std::string&) override {}
    void AddCallLine(const std::string&) override {}
    void RefreshViewer() override { viewer_.RefreshViewer(); }

private:
    TForm7& viewer_;
};

// A fresh working directory for one benchmark, removed afterwards.
class WorkDir {
public:
    WorkDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ringlova-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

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

void BlockRefresh(benchmark::State& state, int logLines) {
    WorkDir dir;
    WriteLog(logLines);
    MainSettings main{"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring{"1", "5", "1", "0", "1", "0"};
    TForm7 viewer;
    viewer.show();
    ViewerSurroundings surroundings(viewer);
    test::FakeMediaPlayer player;
    player.record = false;  // nothing plays; a long run keeps no journal
    NumberAnnouncer announcer(player);
    SystemClock clock;
    CallPipeline pipeline(main, ring, surroundings, announcer, clock);
    const std::string block = BlockWithoutCall();

    viewer.RefreshViewer();  // the viewer holds the log before the block arrives
    QCoreApplication::processEvents();
    for (auto _ : state) {
        pipeline.HandleBlock(block.data(), static_cast<std::uint16_t>(block.size()));
        QCoreApplication::processEvents();  // the repaint after the block
    }
    if (viewer.Count() != logLines) state.SkipWithError("the viewer does not hold the log");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

void BM_BlockWithEmptyLog(benchmark::State& state) { BlockRefresh(state, 0); }
void BM_BlockWithLargeLog(benchmark::State& state) { BlockRefresh(state, kLargeLog); }

// One refresh after a call was appended: the whole file is read again.
void BM_RefreshAfterACall(benchmark::State& state) {
    WorkDir dir;
    WriteLog(kLargeLog);
    TForm7 viewer;
    viewer.show();
    viewer.RefreshViewer();
    int calls = 0;
    for (auto _ : state) {
        AppendLogLine(CallLine(kLargeLog + calls++));
        viewer.RefreshViewer();
        QCoreApplication::processEvents();
    }
    if (viewer.Count() != kLargeLog + calls) state.SkipWithError("the viewer missed a call");
}

BENCHMARK(BM_BlockWithEmptyLog)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BlockWithLargeLog)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RefreshAfterACall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Prints the runs as usual and keeps each one's real time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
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
    const auto empty = reporter.times.find("BM_BlockWithEmptyLog");
    const auto large = reporter.times.find("BM_BlockWithLargeLog");
    if (empty != reporter.times.end() && large != reporter.times.end() && empty->second > 0) {
        std::printf("block refresh, 100000-line log / empty log: %.3f (goal: under 1.5)\n",
                    large->second / empty->second);
    }
    return 0;
}
