// The name base and the area-code table are read whole at every call. This
// measures the look-ups against a plain read of the same file's bytes, so the
// cost of the scan itself shows as a ratio. The name base look-up is a plain
// scan for the number's line, made once per call: its goal is under 1 ms for
// 10,000 entries, a fifth of what the serial delivery may add to a call. The
// area-code look-up's goal is at most 2x its read.

#include "common/text_file.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"
#include "tests/support/name_base_entry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace ringlova {
namespace {

constexpr int kEntries = 10000;
constexpr int kAreaLines = 300;

// Numbers of the form 08xxxxxxxx; the wanted one stands in the middle so that
// the scan cannot stop early (the last match wins anyway).
std::string NumberOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "08%08d", i * 7919 % 100000000);
    return buf;
}

void WriteNameBase() {
    std::string bytes;
    for (int i = 0; i < kEntries; ++i) {
        bytes += test::Entry(NumberOf(i), "Namn nummer " + std::to_string(i) + " \xE5\xE4\xF6",
                             i % 10 == 0 ? test::kIgnored : test::kOff);
    }
    ReplaceFile(kNameBaseFile, bytes, kNameBaseTemp);
}

void WriteAreaCodes() {
    LineWriter out;
    for (int i = 0; i < kAreaLines; ++i) {
        // Codes of 2, 3 and 4 digits, name padded to 26 characters.
        std::string code = "0" + std::to_string(10 + i * 37 % 990);
        code.resize(5, ' ');
        std::string name = "Ort " + std::to_string(i);
        name.resize(26, ' ');
        out.Line(code + name);
    }
    ReplaceFile(kAreaCodeFile, out.Bytes());
}

void BM_ReadNameBase(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadFile(kNameBaseFile));
}
BENCHMARK(BM_ReadNameBase);

void BM_FindByNumber(benchmark::State& state) {
    const std::string wanted = NumberOf(kEntries / 2);
    for (auto _ : state) {
        auto found = FindByNumber(wanted);
        if (!found.found) state.SkipWithError("entry not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindByNumber);

// A caller who is not in the name base, the most common call.
void BM_FindUnknownNumber(benchmark::State& state) {
    for (auto _ : state) {
        auto found = FindByNumber("0899999999");
        if (found.found) state.SkipWithError("unexpected entry");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindUnknownNumber);

void BM_ReadAreaCodes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadFile(kAreaCodeFile));
}
BENCHMARK(BM_ReadAreaCodes);

void BM_FindLocality(benchmark::State& state) {
    const std::string number = "0812345678";
    for (auto _ : state) benchmark::DoNotOptimize(FindLocality(number));
}
BENCHMARK(BM_FindLocality);

// Prints the usual table, then each look-up's time over its plain read.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads as plain text.
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark; otherwise its one run.
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = Seconds(run);
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
                times_[name] = Seconds(run);
            }
        }
    }
    // The look-up's time and its ratio to the plain read, then the goal: under
    // goalMs when it is given, otherwise at most goalRatio times the read.
    void Print(const char* label, const char* lookup, const char* read, double goalRatio, double goalMs = 0) const {
        auto l = times_.find(lookup);
        auto r = times_.find(read);
        if (l == times_.end() || r == times_.end() || r->second <= 0) return;
        const double ms = l->second * 1e3;
        const double ratio = l->second / r->second;
        const bool met = goalMs > 0 ? ms < goalMs : ratio <= goalRatio;
        std::printf("%-31s %.3f ms, %.2fx the plain read (goal: ", label, ms, ratio);
        if (goalMs > 0) {
            std::printf("under %g ms", goalMs);
        } else {
            std::printf("at most %gx", goalRatio);
        }
        std::printf(", %s)\n", met ? "met" : "NOT met");
    }

private:
    static double Seconds(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    std::map<std::string, double> times_;  // seconds per look-up or read
    std::set<std::string> medians_;
};

}  // namespace
}  // namespace ringlova

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The program works on files in the current directory: use a fresh one.
    std::string pattern = (fs::temp_directory_path() / "ringlova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);
    ringlova::WriteNameBase();
    ringlova::WriteAreaCodes();
    std::printf("name base: %ju bytes, %d entries; area-code table: %ju bytes, %d lines\n",
                static_cast<std::uintmax_t>(fs::file_size(ringlova::kNameBaseFile)), ringlova::kEntries,
                static_cast<std::uintmax_t>(fs::file_size(ringlova::kAreaCodeFile)), ringlova::kAreaLines);

    ringlova::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("FindByNumber, 10,000 entries:", "BM_FindByNumber", "BM_ReadNameBase", 0, 1.0);
    reporter.Print("FindByNumber, unknown number:", "BM_FindUnknownNumber", "BM_ReadNameBase", 0, 1.0);
    reporter.Print("FindLocality, 300 lines:", "BM_FindLocality", "BM_ReadAreaCodes", 2.0);
    benchmark::Shutdown();

    fs::current_path(previous);
    fs::remove_all(pattern);
    return 0;
}
