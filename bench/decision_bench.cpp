// The reject decision at scale: 10,000 prefixes in ringlova-block.ini and a name
// base of 100,000 entries, through the real decision, pipeline and serial
// component over a pseudo-terminal modem.
//  - Decision: CallDecider::Decide per call (the file checks included), for
//    numbers in the name base, numbers a prefix catches and numbers let
//    through. Goal: under 1 ms at p99.
//  - ATA: from the block's arrival in the pipeline to "ATA" handed to the
//    serial component, for a caller a prefix catches and one whose entry has
//    the reject flag. Goal: under 2 ms at p99. Also from the modem's last
//    byte to "ATA" + CR back on the line, less the 250 ms of silence that
//    ends the block.
#include "bench/goal.h"
#include "bench/pipeline_rig.h"
#include "bench/work_files.h"
#include "core/call_decision.h"
#include "namebase/name_base_file.h"
#include "settings/block_rules.h"
#include "tests/support/name_base_entry.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ringlova;
using bench::Clock;
using bench::Ms;
using bench::Percentile;

constexpr int kEntries = 100000;
constexpr int kPrefixes = 10000;
constexpr int kCalls = 40;

std::string Digits(const char* head, int value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%s%0*d", head, width, value);
    return text;
}

void WriteFiles() {
    std::string names;
    names.reserve(static_cast<std::size_t>(kEntries) * 40);
    for (int i = 0; i < kEntries; ++i) {
        // Every tenth entry has the reject flag.
        names += test::Entry(Digits("07", i, 8), "Namn " + std::to_string(i), i % 10 ? test::kOff : test::kIgnored);
    }
    bench::WriteBytes(kNameBaseFile, names);
    std::string rules = "[block]\nprefix = 0900, 0939, 0944";
    for (int i = 0; i < kPrefixes - 3; ++i) rules += ", " + Digits("0", 100000 + i * 7, 6);  // 0100000 ...
    rules += "\nunknown = 0\n";
    bench::WriteBytes(kBlockRulesFile, rules);
}

// What the decision cost when the name base was read and searched at every
// call, for comparison.
void FileLookUpPerCall() {
    std::vector<double> times;
    for (int i = 0; i < 40; ++i) {
        const auto t = Clock::now();
        FindByNumber(Digits("07", (i * 997) % kEntries, 8));
        times.push_back(Ms(Clock::now() - t));
    }
    std::printf("  for comparison, reading and searching the file at every call: median %.2f ms, worst %.2f ms\n",
                Percentile(times, 0.5), Percentile(times, 1.0));
}

bool DecisionPerCall() {
    FileLookUpPerCall();
    CallDecider decider;
    const auto begin = Clock::now();
    decider.Prepare();
    bench::ReportFigure("reading 100,000 entries and 10,000 prefixes (once per change)", Ms(Clock::now() - begin),
                        "ms");
    std::printf("  %zu prefixes read\n", decider.Rules().prefixes.size());
    const LocalDateTime now{2026, 12, 22, 14, 5, 0};
    std::vector<double> known, caught, through;
    for (int i = 0; i < 3000; ++i) {
        const std::string numbers[] = {Digits("07", (i * 37) % kEntries, 8), Digits("0939", i, 6),
                                       Digits("031", i, 6)};
        std::vector<double>* into[] = {&known, &caught, &through};
        for (int k = 0; k < 3; ++k) {
            const auto t = Clock::now();
            const CallDecision d = decider.Decide(numbers[k], false, now);
            into[k]->push_back(Ms(Clock::now() - t));
            if ((k == 1) != (d.reason == RejectReason::Prefix)) std::printf("  wrong decision for %s\n", numbers[k].c_str());
        }
    }
    std::printf("  median: in the name base %.4f ms, caught by a prefix %.4f ms, let through %.4f ms\n",
                Percentile(known, 0.5), Percentile(caught, 0.5), Percentile(through, 0.5));
    std::vector<double> all = known;
    all.insert(all.end(), caught.begin(), caught.end());
    all.insert(all.end(), through.begin(), through.end());
    return bench::ReportGoal("decision per call, p99", Percentile(all, 0.99), "ms", 1.0);
}

bool AtaAfterABlock() {
    bench::PipelineRig rig;
    rig.pipeline.Decider().Prepare();  // as start-up does
    Clock::time_point arrived;
    rig.modem.OnReceiveData = [&](const char* bytes, std::uint16_t length) {
        arrived = Clock::now();
        rig.pipeline.HandleBlock(bytes, length);
    };
    rig.modem.StartComm();

    std::vector<double> inPipeline, onTheLine;
    for (int i = 0; i < kCalls; ++i) {
        // A caller a prefix catches, and one whose entry has the reject flag.
        const std::string number = i % 2 ? Digits("0939", 1000 + i, 6) : Digits("07", i * 10, 8);
        const std::string call = "\r\nRING\r\n\r\nNMBR = " + number + "\r\n";
        if (!rig.Say(call)) break;
        const auto sent = Clock::now();
        const std::optional<Clock::time_point> answered = rig.AwaitAta(sent);
        if (!answered) {
            std::printf("  no ATA for call %d (%s)\n", i + 1, number.c_str());
            continue;
        }
        onTheLine.push_back(Ms(*answered - sent) - 250.0);
        inPipeline.push_back(Ms(rig.surroundings.answered - arrived));
    }
    if (inPipeline.empty()) return false;
    std::printf("  last byte to ATA on the line, beyond the 250 ms silence: median %.2f ms, p99 %.2f ms\n",
                Percentile(onTheLine, 0.5), Percentile(onTheLine, 0.99));
    return bench::ReportGoal("block's arrival to ATA, p99", Percentile(inPipeline, 0.99), "ms", 2.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::WorkDir dir{"ringlova-decision-bench"};
    WriteFiles();
    std::printf("== the reject decision with %d name-base entries and %d prefixes\n", kEntries, kPrefixes);
    const bool decision = DecisionPerCall();
    const bool ata = AtaAfterABlock();
    (void)decision, (void)ata;  // each printed with its goal
    return 0;
}
