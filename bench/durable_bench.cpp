// What it costs that every append reaches the disk before it counts as done
// (fdatasync), and that the modem's answer never waits for it:
//  - one call line appended to ringlova.log, synced, against the same bytes
//    appended without the sync (figures: median and slowest of 200);
//  - a blocked caller's block through the call pipeline with the real files:
//    from the start of the block to its "ATA", and to the end of the block,
//    whose log append (and its sync) comes after the answer (goal: the answer
//    within 5 ms of the block, and before the log's sync in every call);
//  - two blocked calls in one block: the second call's "ATA" comes after the
//    first one's line has been synced (a figure; a modem sends one call a
//    block, seconds apart).
// Run in a fresh folder under the system's temporary folder, on its disk.
#include "bench/goal.h"
#include "bench/work_files.h"
#include "common/text_file.h"
#include "core/call_log_file.h"
#include "core/call_pipeline.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/name_base_entry.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ringlova {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

const std::string kLine =
    ComposeLogLine("0812345678", "14:05:00", "1997-03-21", "Nils Nilsson-Ekbom", "Stockholm                 ");

void AppendCost() {
    bench::WorkDir dir("ringlova-durable-bench");
    std::vector<double> synced, plain;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        AppendLines(kCallLogFile, kLine + "\r\n");
        synced.push_back(Ms(Clock::now() - start));

        start = Clock::now();
        const int fd = ::open("plain.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::string bytes = kLine + "\r\n";
        [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ::close(fd);
        plain.push_back(Ms(Clock::now() - start));
    }
    bench::ReportFigure("call line appended and synced, median", Median(synced), "ms");
    bench::ReportFigure("call line appended and synced, slowest", Max(synced), "ms");
    bench::ReportFigure("call line appended without a sync, median", Median(plain), "ms");
}

// Times the modem's answer and the call line against the block's start.
class TimedSurroundings final : public ICallSurroundings {
public:
    void SendModemCommand(const std::string& command) override {
        if (command == "ATA") answers.push_back(Clock::now());
    }
    void EnableIgnoreTimer() override {}
    void ShowForCall(const std::string&, const std::string&, int) override {}
    void SetApplicationTitle(const std::string&) override {}
    void AddCallLine(const std::string&) override { lines.push_back(Clock::now()); }  // right before the log's append
    void RefreshViewer() override {}

    std::vector<Clock::time_point> answers, lines;
};

void AnswerDelay() {
    bench::WorkDir dir("ringlova-durable-bench");
    std::string names;
    for (int i = 0; i < 1000; ++i) names += test::Entry("0" + std::to_string(700000000 + i), "Namn " + std::to_string(i));
    names += test::Entry("0812345678", "Nils Nilsson", test::kIgnored);
    bench::WriteBytes(kNameBaseFile, names);
    bench::WriteBytes(kAreaCodeFile, bench::AreaCodeTable());

    MainSettings main{"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring{"1", "5", "0", kReservedLine, "1", "0"};
    TimedSurroundings surroundings;
    test::FakeMediaPlayer player;
    player.record = false;
    NumberAnnouncer announcer(player);
    test::FixedClock clock;
    CallPipeline pipeline(main, ring, surroundings, announcer, clock);

    const std::string one = "RING\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 0812345678\r\n";
    const std::string two = one + one;
    std::vector<double> answer, block, secondAnswer;
    int answeredFirst = 0;
    for (int i = 0; i < kRuns; ++i) {
        surroundings.answers.clear();
        surroundings.lines.clear();
        auto start = Clock::now();
        pipeline.HandleBlock(one.data(), static_cast<std::uint16_t>(one.size()));
        block.push_back(Ms(Clock::now() - start));
        answer.push_back(Ms(surroundings.answers.at(0) - start));
        if (surroundings.answers.at(0) < surroundings.lines.at(0)) ++answeredFirst;

        surroundings.answers.clear();
        start = Clock::now();
        pipeline.HandleBlock(two.data(), static_cast<std::uint16_t>(two.size()));
        secondAnswer.push_back(Ms(surroundings.answers.at(1) - start));
    }
    bench::ReportGoal("ATA of a blocked call after the block's start, median", Median(answer), "ms", 5);
    bench::ReportFigure("ATA of a blocked call after the block's start, slowest", Max(answer), "ms");
    bench::ReportFigure("the whole block with its synced log line, median", Median(block), "ms");
    bench::ReportGoal("calls whose ATA went out before their log line's sync", answeredFirst, "of 200", kRuns - 1,
                      bench::Better::Higher);
    bench::ReportFigure("ATA of the second blocked call in one block, median", Median(secondAnswer), "ms");
}

}  // namespace
}  // namespace ringlova

int main() {
    ringlova::AppendCost();
    ringlova::AnswerDelay();
    return 0;
}
