/*
 * Cuts the fixed columns of a log line into fields, interprets them as number, date and hour, and
 * searches the log with them. A search goes through FindRows, which builds one LogMatcher from the
 * filter and runs it on the lines the index delivers. The matcher does the costly preparation
 * once, so that each line needs only byte comparisons and an integer range check. Fields are views
 * into the line they were cut from and are valid only as long as its bytes are.
 */
#include "core/call_history.h"

#include "core/call_pipeline.h"
#include "core/caller_id_scanner.h"

#include <array>
#include <chrono>

namespace ringlova {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Takes the zero-based columns from `from` up to but not including `to`. The check comes first
// because substr raises out_of_range when it starts past the end; a line that ends inside the
// column is simply cut short by substr.
std::string_view Column(std::string_view line, std::size_t from, std::size_t to) {
    if (from >= line.size()) return {};
    return Trimmed(line.substr(from, to - from));
}

// Maps every byte to its lower case, and to itself where it has none. In CP1252 the two cases lie
// 32 apart in both letter ranges (0xC4 Ä, 0xE4 ä); the four letters below 0xA0 do not follow that
// and are set one by one.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 32);  // × has no lower case
    }
    table[0x8A] = 0x9A;  // Š
    table[0x8C] = 0x9C;  // Œ
    table[0x8E] = 0x9E;  // Ž
    table[0x9F] = 0xFF;  // Ÿ
    return table;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// Whether the field holds the (already folded) needle, upper and lower case alike.
bool FoldedContains(std::string_view field, std::string_view needle) {
    // The needle must not be empty, since front() has no meaning then; TextMatches returns earlier
    // in that case. Only the field is folded here, so a needle with upper case letters would never
    // match.
    if (needle.size() > field.size()) return false;
    const auto first = static_cast<unsigned char>(needle.front());
    for (std::size_t i = 0; i + needle.size() <= field.size(); ++i) {
        if (kFold[static_cast<unsigned char>(field[i])] != first) continue;
        std::size_t j = 1;
        while (j < needle.size() &&
               kFold[static_cast<unsigned char>(field[i + j])] == static_cast<unsigned char>(needle[j])) {
            ++j;
        }
        if (j == needle.size()) return true;
    }
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as people write a number ("08-123 45 67", "+46 8 123"), in the
// national form the log holds; empty when it is not a number.
std::string AsNumber(std::string_view text) {
    // Blanks and hyphens are dropped, and any other character, a later '+' included, makes the
    // text no number. "+46 8 123" collects "468123" and becomes "08123"; "+45 12" becomes
    // "004512".
    std::string digits;
    std::size_t i = 0;
    bool international = false;
    if (!text.empty() && text.front() == '+') {
        international = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits += c;
        } else if (c != ' ' && c != '-') {
            return {};
        }
    }
    if (digits.empty()) return {};
    if (international) return digits.starts_with("46") ? "0" + digits.substr(2) : "00" + digits;
    return digits;
}

// Puts the year, month and day into one integer that sorts in date order: 21 March 2026 gives
// 20260321.
std::int32_t Key(const CallDate& d) { return d.year * 10000 + d.month * 100 + d.day; }

// The date a field "yy-mm-dd" stands for, its numbers as written (the day
// unchecked): the year is the one of those two digits that lies at most a year
// after currentYear and less than a hundred before it. Nothing when the field
// is not two digits, '-', two digits, '-', two digits.
std::optional<CallDate> DateDigits(std::string_view field, int currentYear) {
    if (field.size() != 8 || field[2] != '-' || field[5] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
        if (!IsDigit(field[i])) return std::nullopt;
    }
    auto two = [&field](std::size_t at) { return (field[at] - '0') * 10 + (field[at + 1] - '0'); };
    // Starts in the current century and moves a hundred years at most once. In 2026, "27" stays
    // 2027 while "28" passes the limit and becomes 1928; in 2099, "00" starts as 2000 and becomes
    // 2100.
    int year = currentYear - currentYear % 100 + two(0);
    if (year > currentYear + 1) {
        year -= 100;
    } else if (year + 100 <= currentYear + 1) {
        year += 100;
    }
    return CallDate{year, two(3), two(6)};
}

// The yyyymmdd of a date field ("97-03-21") without the calendar's checks:
// for comparing with a range of valid days, a day such as 26-02-30 can only
// fall where no valid day is asked for, so it needs no check of its own.
std::optional<std::int32_t> QuickKey(std::string_view field, int currentYear) {
    const std::optional<CallDate> date = DateDigits(field, currentYear);
    // The limits keep the key's digits in their places: month 13 would give 20261301, which lies
    // inside a range running from December into January.
    if (!date || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) return std::nullopt;
    return date->year * 10000 + date->month * 100 + date->day;
}

CallDate FromDays(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd(days);
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Day counts allow adding and subtracting days across month and year ends, which the yyyymmdd keys
// do not.
std::chrono::sys_days ToDays(const CallDate& d) {
    return std::chrono::year_month_day(std::chrono::year(d.year), std::chrono::month(static_cast<unsigned>(d.month)),
                                       std::chrono::day(static_cast<unsigned>(d.day)));
}

}  // namespace

unsigned char FoldCase(unsigned char byte) { return kFold[byte]; }

// The ends are exclusive, and the columns between time and date and between date and name are
// skipped.
LogLineFields SplitLogLine(std::string_view line) {
    return {Column(line, 0, 13), Column(line, 13, 18), Column(line, 21, 29), Column(line, 32, 54),
            Column(line, 54, 80)};
}

std::optional<CallDate> LineDate(std::string_view field, int currentYear) {
    const std::optional<CallDate> date = DateDigits(field, currentYear);
    if (!date) return std::nullopt;
    // The century is settled before this check, because whether 29 February exists depends on the
    // full year.
    const std::chrono::year_month_day ymd(std::chrono::year(date->year),
                                          std::chrono::month(static_cast<unsigned>(date->month)),
                                          std::chrono::day(static_cast<unsigned>(date->day)));
    if (!ymd.ok()) return std::nullopt;
    return date;
}

std::optional<int> LineHour(std::string_view field) {
    // Characters after the fifth are ignored, and the minutes need only be digits: "14:75" still
    // gives 14.
    if (field.size() < 5 || field[2] != ':' || !IsDigit(field[0]) || !IsDigit(field[1]) || !IsDigit(field[3]) ||
        !IsDigit(field[4])) {
        return std::nullopt;
    }
    const int hour = (field[0] - '0') * 10 + (field[1] - '0');
    if (hour > 23) return std::nullopt;
    return hour;
}

std::string CallerNumber(std::string_view numberField) {
    std::string number(Trimmed(numberField));
    // The withheld text must leave here, since its 11 characters would otherwise get a blank and
    // no longer equal kProtectedNumber. An empty field stays empty instead of becoming nine
    // blanks.
    if (number == kProtectedNumber || number.empty()) return number;
    if (number.size() < 9) {
        number.resize(9, ' ');
    } else if (number.size() == 11) {
        number += ' ';
    }
    return number;
}

bool IsWithheld(const LogLineFields& fields) { return fields.number == kProtectedNumber; }

bool LogFilter::Active() const {
    // Trims the text as LogMatcher does, so a text of blanks alone counts as no search.
    return !Trimmed(text).empty() || period != Period::All || withheldOnly || notInNameBase;
}

LogMatcher::LogMatcher(const LogFilter& filter, const CallDate& today)
    : currentYear_(today.year), withheldOnly_(filter.withheldOnly), notInNameBase_(filter.notInNameBase) {
    const std::string_view text = Trimmed(filter.text);
    // Folded by the same table as the fields later are, so both sides compare byte for byte.
    for (char c : text) folded_ += static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    digits_ = AsNumber(text);
    using namespace std::chrono;
    const sys_days day = ToDays(today);
    switch (filter.period) {
    case LogFilter::Period::All:
        break;
    case LogFilter::Period::Today:
        period_ = true;
        fromKey_ = toKey_ = Key(today);
        break;
    case LogFilter::Period::ThisWeek: {
        period_ = true;
        // Subtracting weekdays gives 0 to 6 days, counted round the week, so a Sunday goes back
        // six. For Sunday 1 March 2026 the range is 20260223 to 20260301.
        const sys_days monday = day - (weekday(day) - Monday);
        fromKey_ = Key(FromDays(monday));
        toKey_ = Key(FromDays(monday + days(6)));
        break;
    }
    case LogFilter::Period::ThisMonth:
        period_ = true;
        fromKey_ = Key({today.year, today.month, 1});
        // Day 31 serves for every month, as the key is only an upper bound and is never turned
        // back into a date: 20260231 still lies below 20260301.
        toKey_ = Key({today.year, today.month, 31});
        break;
    case LogFilter::Period::Range:
        period_ = true;
        // Both ends are taken as given; when `from` is later than `to`, no line matches.
        fromKey_ = Key(filter.from);
        toKey_ = Key(filter.to);
        break;
    }
}

// Tries the text as written in number and name first, then its digits against the digits of the
// number field. "08-123 45" thus finds "0812345678", which does not contain the hyphen or the
// blank.
bool LogMatcher::TextMatches(const LogLineFields& fields) const {
    if (folded_.empty()) return true;
    if (FoldedContains(fields.number, folded_) || FoldedContains(fields.name, folded_)) return true;
    if (digits_.empty()) return false;
    // The number field has at most 13 characters, so 16 places hold all its digits without an
    // allocation.
    std::array<char, 16> digits{};
    std::size_t n = 0;
    for (char c : fields.number) {
        if (IsDigit(c) && n < digits.size()) digits[n++] = c;
    }
    return std::string_view(digits.data(), n).find(digits_) != std::string_view::npos;
}

bool LogMatcher::Matches(std::string_view line) const {
    // Only the fields asked about are taken from the line: this runs for
    // every line of the log.
    LogLineFields fields;
    fields.number = Column(line, 0, 13);
    if (withheldOnly_ && fields.number != kProtectedNumber) return false;
    if (period_) {
        const std::optional<std::int32_t> key = QuickKey(Column(line, 21, 29), currentYear_);
        // A line whose date cannot be read fails every period, but still passes when no period is
        // set.
        if (!key || *key < fromKey_ || *key > toKey_) return false;
    }
    // With neither a text nor the name asked about, the line has passed and the name need not be
    // cut out.
    if (!notInNameBase_ && folded_.empty()) return true;
    // Must be filled in before TextMatches, which searches the name too.
    fields.name = Column(line, 32, 54);
    if (notInNameBase_ && fields.name != kNoName) return false;
    return TextMatches(fields);
}

std::vector<std::uint32_t> FindRows(const CallLogIndex& index, const LogFilter& filter, const CallDate& today,
                                    std::size_t first) {
    const LogMatcher matcher(filter, today);
    std::vector<std::uint32_t> rows;
    // Keeps only row numbers, not text. Rows before `first` are not looked at, so a caller can
    // search just the lines added since an earlier search.
    index.ForEachLine(first, [&](std::size_t row, std::string_view line) {
        if (matcher.Matches(line)) rows.push_back(static_cast<std::uint32_t>(row));
    });
    return rows;
}

}  // namespace ringlova
