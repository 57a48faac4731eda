// The call history at a million lines (82 MB), as the user meets it:
//  - PlainRead: one read of the whole file, the yardstick for the rest;
//  - Search: the log viewer's search strip applied (core's search over the
//    viewer's index, the list laid out and its first page read), for a part
//    of a name with a Swedish letter, a part of a number, this month, and
//    withheld calls of this month (goal: under 100 ms each);
//  - Statistics: the statistics window counting and drawing the log, 90
//    days (goal: under 300 ms);
//  - Export: the whole log written as CSV.
// The log has 2000 callers, a tenth of them not in the name base and one
// call in twenty withheld, over the 400 days up to today.
#include "bench/goal.h"
#include "bench/viewer_rig.h"
#include "bench/work_files.h"
#include "common/text_file.h"
#include "core/call_history.h"
#include "core/call_log_csv.h"
#include "core/call_log_file.h"
#include "core/call_log_index.h"
#include "core/clock.h"
#include "ui/log_viewer.h"
#include "ui/parts/log_list.h"
#include "ui/statistics_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ringlova {
namespace {

constexpr int kLines = 1000000;
constexpr int kCallers = 2000;

void WriteLog(const LocalDateTime& today) {
    const QDate last(today.year, today.month, today.day);
    const char* first[] = {"Nils", "G\xF6ran", "\xC5sa", "Birgitta", "Erik", "\xC9lise", "Karin", "Olof"};
    const char* family[] = {"Str\xF6m", "Nilsson-Ekbom", "\xC5kesson", "Lindqvist", ("\xD6" "berg"), "Berg"};
    std::vector<std::string> numbers, names;
    for (int i = 0; i < kCallers; ++i) {
        numbers.push_back((i % 3 == 0 ? "070" : "08") + std::to_string(1000000 + i * 37));
        names.push_back(i % 10 == 0 ? std::string("**** Inget namn ****")
                                    : std::string(first[i % 8]) + " " + family[(i / 8) % 6]);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kLines) * 82);
    for (int i = 0; i < kLines; ++i) {
        const QDate day = last.addDays(-(400 - static_cast<qint64>(i) * 400 / kLines));
        const std::string date = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:00", (i * 7) % 24, (i * 13) % 60);
        const int caller = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % kCallers);
        if (i % 20 == 0) {
            bytes += ComposeLogLine("**SKYDDAT**", time, date, "** SKYDDAT NUMMER **", "******* Ok\xE4nd ort ******* ");
        } else {
            bytes += ComposeLogLine(numbers[caller], time, date, names[caller], "Stockholm                 ");
        }
        bytes += "\r\n";
    }
    AppendToFile(kCallLogFile, bytes);
}

class Today final : public IClock {
public:
    LocalDateTime Now() override { return now; }
    LocalDateTime now = SystemClock().Now();
};

Today& TheClock() {
    static Today clock;
    return clock;
}

void BM_PlainRead(benchmark::State& state) {
    std::string buffer(1 << 20, '\0');
    for (auto _ : state) {
        const int fd = ::open(kCallLogFile, O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}

struct SearchCase {
    const char* text;
    int period;
    bool withheld;
};
const SearchCase kSearches[] = {
    {"str\xF6m", 0, false},  // ström: part of a name, Swedish letter, either case
    {"0701", 0, false},      // part of a number
    {"", 3, false},          // this month
    {"", 3, true},           // withheld calls this month
};

void BM_Search(benchmark::State& state) {
    const SearchCase& c = kSearches[state.range(0)];
    TForm7 viewer;
    viewer.SetClock(TheClock());
    viewer.RefreshViewer();
    if (viewer.Count() != kLines) state.SkipWithError("the viewer does not hold the log");
    viewer.Search->setText(QString::fromLatin1(c.text));
    viewer.WithheldOnly->setChecked(c.withheld);
    viewer.Period->setCurrentIndex(c.period);
    for (auto _ : state) {
        viewer.ApplyFilter();  // the whole search, each time
        benchmark::DoNotOptimize(viewer.Memo2Rows->Row(0));  // the first page, as drawn
    }
    state.counters["matches"] = viewer.Shown();
}

void BM_Statistics(benchmark::State& state) {
    CallLogIndex index;
    index.Update();
    TStatistics window;
    window.DaysChoice->setCurrentIndex(1);
    const LocalDateTime now = TheClock().now;
    for (auto _ : state) window.ShowCounts(index, {now.year, now.month, now.day});
    state.counters["top_calls"] = static_cast<double>(window.Counts().topCallers.front().calls);
}

void BM_Export(benchmark::State& state) {
    CallLogIndex index;
    index.Update();
    for (auto _ : state) {
        if (ExportCsv(index, CsvRows{}, TheClock().now.year, "samtal.csv") != kLines) {
            state.SkipWithError("not every call was written");
        }
    }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace ringlova

int main(int argc, char** argv) {
    using namespace ringlova;
    bench::WorkDir dir("ringlova-history");
    WriteLog(TheClock().now);
    bench::RatioReporter reporter;
    bench::RunBenchmarks(argc, argv, reporter);
    const auto& times = reporter.times;
    const auto read = times.find("BM_PlainRead/real_time");
    if (read == times.end()) return 0;
    bench::ReportFigure("one plain read of the 1000000-line log", read->second, "ms");
    const char* searches[] = {"search for part of a name", "search for part of a number", "search for this month",
                              "search for withheld calls this month"};
    for (int i = 0; i < 4; ++i) {
        const auto t = times.find("BM_Search/case:" + std::to_string(i) + "/real_time");
        if (t == times.end()) continue;
        bench::ReportGoal((std::string(searches[i]) + ", 1000000 lines").c_str(), t->second, "ms", 100);
        bench::ReportFigure("  the same against one plain read", t->second / read->second, "x");
    }
    if (const auto t = times.find("BM_Statistics/real_time"); t != times.end()) {
        bench::ReportGoal("statistics of 90 days, 1000000 lines", t->second, "ms", 300);
        bench::ReportFigure("  the same against one plain read", t->second / read->second, "x");
    }
    if (const auto t = times.find("BM_Export/iterations:3/real_time"); t != times.end()) {
        bench::ReportFigure("CSV export of 1000000 lines", t->second, "ms");
        bench::ReportFigure("  the same against one plain read", t->second / read->second, "x");
    }
    return 0;
}
