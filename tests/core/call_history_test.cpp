// Searching, counting and exporting a real ringlova.log through its index.
#include "core/call_history.h"

#include "common/io_error.h"
#include "core/call_log_csv.h"
#include "core/call_log_file.h"
#include "core/call_log_index.h"
#include "core/call_statistics.h"
#include "tests/support/call_history_log.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using Rows = std::vector<std::uint32_t>;
using Period = LogFilter::Period;

// Each test of this fixture starts with the same eight lines, rows 0 to 7, already indexed. The
// file must be written before Update(), since searching and counting go through the index, and a
// test that changes the log later has to call Update() again. Expected rows are positions in the
// log, so a line put in the middle would shift them.
class CallHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write(kCallLogFile, test::HistoryLogBytes());
        index_.Update();
    }
    test::TempWorkDir dir_;
    CallLogIndex index_;
};

// The text holds CP1252 bytes, so Swedish letters are hex escapes; an escape swallows hex digits
// after it, so a letter from a to f right behind one needs a split literal. what ends up in the
// test's name, where gtest takes only letters, digits and underscores, and no name twice.
struct SearchCase {
    const char* what;
    std::string text;  // CP1252
    Rows rows;
};
// gtest finds this through the argument's namespace, so it must stay beside the struct; without it
// a failure prints raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }

class SearchText : public CallHistoryTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchText, FindsTheRowsWhoseNumberOrNameHoldsIt) {
    LogFilter filter;
    filter.text = GetParam().text;
    EXPECT_EQ(FindRows(index_, filter, test::kHistoryToday), GetParam().rows);
}

// Blanks around the text are dropped: "nilsson " finds Nilsson-Ekbom, where a hyphen follows the
// name. Upper and lower case match for Swedish letters too, but a does not stand for å. Numbers
// are compared without their punctuation: "08-123 45" looks for 0812345 and "+46 8 1234 5678" for
// 0812345678, both in rows 1 and 5. Row 6 holds just 12345678, so it matches 2345678 but neither
// of those.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchText,
    ::testing::Values(
        SearchCase{"nothing_typed", "", {0, 1, 2, 3, 4, 5, 6, 7}},
        SearchCase{"blanks_only", "   ", {0, 1, 2, 3, 4, 5, 6, 7}},
        SearchCase{"part_of_a_name", "nils", {1, 5}},
        SearchCase{"name_in_other_case", "NILSSON-ek", {5}},
        SearchCase{"blanks_around", "  nilsson ", {5}},
        SearchCase{"swedish_lower_finds_upper", "\xE9mile \xF6sterg\xE5rd", {0}},  // émile östergård
        SearchCase{"swedish_upper_finds_lower", "G\xD6RAN \xC5KES", {4}},        // GÖRAN ÅKES
        SearchCase{"a_is_not_aa", "akesson", {}},
        SearchCase{"part_of_a_number", "2345678", {1, 5, 6}},
        SearchCase{"number_as_people_write_it", "08-123 45", {1, 5}},
        SearchCase{"international_form", "+46 8 1234 5678", {1, 5}},
        SearchCase{"withheld_by_its_text", "skyddat", {3}},
        SearchCase{"unknown_callers_text", "inget namn", {2}},
        SearchCase{"comma_in_a_name", "dubbel, \"c", {6}},
        SearchCase{"locality_is_not_searched", "stockholm", {}},
        SearchCase{"no_call_line", "trasig", {7}},
        SearchCase{"nothing_matches", "xyz", {}}),
    [](const auto& info) { return std::string(info.param.what); });

struct FilterCase {
    const char* what;
    LogFilter filter;
    Rows rows;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.what; }

LogFilter Filter(Period period, CallDate from = {}, CallDate to = {}) {
    LogFilter f;
    f.period = period;
    f.from = from;
    f.to = to;
    return f;
}

LogFilter Withheld() {
    LogFilter f;
    f.withheldOnly = true;
    return f;
}

// This means a caller whose number was shown but had no name: row 2 passes, the withheld call in
// row 3 and the broken line in row 7 do not.
LogFilter Unknown(std::string text = {}) {
    LogFilter f;
    f.notInNameBase = true;
    f.text = std::move(text);
    return f;
}

LogFilter WithText(LogFilter f, std::string text) {
    f.text = std::move(text);
    return f;
}

class SearchFilter : public CallHistoryTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SearchFilter, KeepsTheRowsItDescribes) {
    EXPECT_EQ(FindRows(index_, GetParam().filter, test::kHistoryToday), GetParam().rows);
}

// Today is Tuesday 22 December 2026, so the week is the 21st to the 27th and takes rows 4 and 5.
// Row 6, on the 28th, is outside the week but inside the month, which includes days still to come.
// A range that ends before it starts gives no rows and no error. Conditions are combined, so a row
// has to meet each one that is set.
INSTANTIATE_TEST_SUITE_P(
    Filters, SearchFilter,
    ::testing::Values(
        FilterCase{"today", Filter(Period::Today), {5}},
        FilterCase{"this_week_monday_to_sunday", Filter(Period::ThisWeek), {4, 5}},
        FilterCase{"this_month", Filter(Period::ThisMonth), {2, 3, 4, 5, 6}},
        FilterCase{"range_both_days_included", Filter(Period::Range, {2026, 11, 30}, {2026, 12, 1}), {1, 2}},
        FilterCase{"range_of_the_last_century", Filter(Period::Range, {1997, 1, 1}, {1997, 12, 31}), {0}},
        FilterCase{"range_backwards_is_empty", Filter(Period::Range, {2026, 12, 31}, {2026, 12, 1}), {}},
        FilterCase{"withheld_only", Withheld(), {3}},
        FilterCase{"not_in_the_name_base", Unknown(), {2}},
        FilterCase{"not_in_the_name_base_and_a_text", Unknown("nils"), {}},
        FilterCase{"month_and_a_text", WithText(Filter(Period::ThisMonth), "nils"), {5}},
        FilterCase{"today_and_withheld", [] {
                       LogFilter f = Withheld();
                       f.period = Period::Today;
                       return f;
                   }(), {}}),
    [](const auto& info) { return std::string(info.param.what); });

// The last argument is the row to start at, while the result still counts rows from the top of the
// log. The appended copy of row 5 becomes row 8; starting at 6 skips the matches in rows 1 and 5.
TEST_F(CallHistoryTest, SearchGoesOnFromARowForTheCallsThatCame) {
    LogFilter filter;
    filter.text = "nils";
    AppendLogLine(test::HistoryLines()[5]);
    index_.Update();
    EXPECT_EQ(FindRows(index_, filter, test::kHistoryToday, 6), (Rows{8}));
}

TEST(CallHistoryFilterTest, IsActiveOnlyWhenItLeavesSomethingOut) {
    EXPECT_FALSE(LogFilter{}.Active());
    EXPECT_FALSE(WithText(LogFilter{}, "  ").Active());
    EXPECT_TRUE(WithText(LogFilter{}, "a").Active());
    EXPECT_TRUE(Filter(Period::Today).Active());
    EXPECT_TRUE(Withheld().Active());
    EXPECT_TRUE(Unknown().Active());
}

struct DateCase {
    const char* field;
    int currentYear;
    std::optional<CallDate> date;
};

// The year chosen is the latest with those two digits that is not past next year. In 2026, 27
// becomes 2027 but 28 becomes 1928; in 2099, 00 becomes 2100. A field of another shape, or a day
// the calendar lacks such as 29 February 2026, gives no date.
TEST(CallHistoryDateTest, TwoDigitYearsTakeTheCenturyUpToNextYear) {
    const DateCase cases[] = {
        {"97-03-21", 2026, CallDate{1997, 3, 21}}, {"26-12-22", 2026, CallDate{2026, 12, 22}},
        {"27-01-01", 2026, CallDate{2027, 1, 1}},  {"28-01-01", 2026, CallDate{1928, 1, 1}},
        {"00-01-01", 2099, CallDate{2100, 1, 1}},  {"99-12-31", 2100, CallDate{2099, 12, 31}},
        {"24-02-29", 2026, CallDate{2024, 2, 29}}, {"26-02-29", 2026, std::nullopt},
        {"26-13-01", 2026, std::nullopt},          {"26-12-2", 2026, std::nullopt},
        {"26/12/22", 2026, std::nullopt},          {"", 2026, std::nullopt},
    };
    for (const DateCase& c : cases) EXPECT_EQ(LineDate(c.field, c.currentYear), c.date) << c.field;
}

// The log pads numbers to 13 columns, so the original length has to be worked out. Short numbers
// come back with nine characters, so eight digits keep one blank and four keep five; eleven digits
// come back with twelve. Ten digits, and the eleven characters of the withheld text, get no blank.
TEST(CallHistoryNumberTest, TheCallersNumberComesBackWithItsOwnBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"0812345678   ", "0812345678"}, {"031123456    ", "031123456"},  {"08123456     ", "08123456 "},
        {"081234567890 ", "081234567890"}, {"08123456789  ", "08123456789 "}, {"08 123 45    ", "08 123 45"},
        {"0812         ", "0812     "},  {"**SKYDDAT**  ", "**SKYDDAT**"}, {"", ""},
    };
    for (const auto& [field, number] : cases) EXPECT_EQ(CallerNumber(field), number) << field;
}

// The 30 days end with today, so index 0 is 23 November and 30 November is index 7. Only perDay
// keeps to that window: the total takes in all eight lines, and perHour counts the calls of 1997
// and of the 28th as well. The broken line has no hour, which leaves seven.
TEST_F(CallHistoryTest, StatisticsCountDaysHoursAndCallers) {
    const CallStatistics stats = CountCalls(index_, test::kHistoryToday, 30);
    EXPECT_EQ(stats.calls, 8u);
    EXPECT_EQ(stats.firstDay, (CallDate{2026, 11, 23}));
    std::vector<std::size_t> perDay(30, 0);
    perDay[7] = 1;   // 30 November
    perDay[8] = 1;   // 1 December
    perDay[27] = 1;  // 20 December, withheld
    perDay[28] = 1;  // 21 December
    perDay[29] = 1;  // today; the 28th is not yet and 1997 long ago
    EXPECT_EQ(stats.perDay, perDay);
    std::array<std::size_t, 24> perHour{};
    for (int hour : {7, 10, 8, 23, 9, 14, 12}) ++perHour[static_cast<std::size_t>(hour)];
    EXPECT_EQ(stats.perHour, perHour);

    // The withheld call and the line without a number are no callers; ties go newest first.
    ASSERT_EQ(stats.topCallers.size(), 5u);
    EXPECT_EQ(stats.topCallers[0].number, "0812345678");
    EXPECT_EQ(stats.topCallers[0].name, "Nils Nilsson-Ekbom");  // the name of the latest call
    EXPECT_EQ(stats.topCallers[0].calls, 2u);
    const std::vector<std::string> rest{"12345678", "031123456", "0701234567", "046123456"};
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(stats.topCallers[i + 1].number, rest[i]);
        EXPECT_EQ(stats.topCallers[i + 1].calls, 1u);
    }
}

// Caller n rings n + 1 times, so the twelve callers make 1 + 2 + ... + 12 = 78 calls, all today.
// The ten kept are callers 11 down to 2, with 12 down to 3 calls; callers 0 and 1 drop out.
TEST_F(CallHistoryTest, StatisticsKeepTheTenMostFrequentCallers) {
    std::string bytes;
    for (int caller = 0; caller < 12; ++caller) {
        for (int call = 0; call <= caller; ++call) {
            bytes += ComposeLogLine("07000000" + std::to_string(10 + caller), "12:00:00", "2026-12-22",
                                    "Nummer " + std::to_string(caller), "Mobil") + "\r\n";
        }
    }
    dir_.Write(kCallLogFile, bytes);
    index_.Update();
    const CallStatistics stats = CountCalls(index_, test::kHistoryToday, 90);
    ASSERT_EQ(stats.perDay.size(), 90u);
    EXPECT_EQ(stats.perDay.back(), 78u);
    ASSERT_EQ(stats.topCallers.size(), kTopCallers);
    EXPECT_EQ(stats.topCallers.front().name, "Nummer 11");
    EXPECT_EQ(stats.topCallers.front().calls, 12u);
    EXPECT_EQ(stats.topCallers.back().name, "Nummer 2");
    EXPECT_EQ(stats.topCallers.back().calls, 3u);
}

// A field is quoted only when it holds a comma, a quote or a line break, and a quote inside it is
// doubled. Letters go from CP1252 to UTF-8, so the single byte C9 becomes C3 89. A line that is no
// call keeps its text in the first field and leaves the other four empty.
TEST_F(CallHistoryTest, CsvRecordsQuoteWhatRfc4180AsksAndAreUtf8) {
    const std::vector<std::string> lines = test::HistoryLines();
    const std::pair<std::size_t, std::string> cases[] = {
        {5, "0812345678,2026-12-22,14:05,Nils Nilsson-Ekbom,Stockholm\r\n"},
        {0, "046123456,1997-03-21,07:45,\xC3\x89MILE \xC3\x96STERG\xC3\x85RD,Lund\r\n"},
        {3, "**SKYDDAT**,2026-12-20,23:59,** SKYDDAT NUMMER **,******* Ok\xC3\xA4nd ort *******\r\n"},
        {6, "12345678,2026-12-28,12:00,\"Dubbel, \"\"Citat\"\"\",Stockholm\r\n"},
        {7, "trasig rad,,,,\r\n"},
    };
    for (const auto& [row, record] : cases) EXPECT_EQ(CsvRecord(lines[row], 2026), record) << row;
    // A lone LF does not end a log line, so a name can contain one; here the line also stops
    // before the locality columns.
    EXPECT_EQ(CsvRecord("0812345678   14:05   97-03-21   Rad\nbrytning", 2026),
              "0812345678,1997-03-21,14:05,\"Rad\nbrytning\",\r\n");
}

// newestFirst turns the ascending row list round, so row 5 is written before row 1. The returned
// count leaves out the header. A default CsvRows means the whole log, oldest line first.
TEST_F(CallHistoryTest, ExportWritesTheChosenRowsInTheirOrder) {
    CsvRows rows;
    rows.all = false;
    rows.rows = {1, 5};
    rows.newestFirst = true;
    EXPECT_EQ(ExportCsv(index_, rows, 2026, "nils.csv"), 2u);
    EXPECT_EQ(dir_.Read("nils.csv"), std::string(kCsvHeader) +
                                         "0812345678,2026-12-22,14:05,Nils Nilsson-Ekbom,Stockholm\r\n"
                                         "0812345678,2026-11-30,10:30,Nils N,Stockholm\r\n");
    EXPECT_EQ(ExportCsv(index_, CsvRows{}, 2026, "all.csv"), 8u);
    EXPECT_TRUE(dir_.Read("all.csv").starts_with(std::string(kCsvHeader) + "046123456,1997-03-21"));
}

// The export is written to a .tmp file beside the target, which is why the first message names
// that file. When writing fails halfway, the old export must still be there byte for byte and the
// .tmp file must be gone.
TEST_F(CallHistoryTest, AFailedExportNamesTheFileAndLeavesWhatWasThere) {
    try {
        ExportCsv(index_, CsvRows{}, 2026, "saknas/samtal.csv");
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "kan inte skapa saknas/samtal.csv.tmp: No such file or directory");
    }

    dir_.Write("samtal.csv", "old export\r\n");
    {
        test::ScopedFileSizeLimit full(200);  // the header and a record or two fit, not all
        try {
            ExportCsv(index_, CsvRows{}, 2026, "samtal.csv");
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), "kan inte skriva samtal.csv: File too large");
        }
    }
    EXPECT_EQ(dir_.Read("samtal.csv"), "old export\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ringlova.log", "samtal.csv"}));  // no half-written file
}

}  // namespace
}  // namespace ringlova
