/*
 * Reduces the log to counts in one pass and reads whole lines again only for the top callers.
 * CountCalls fixes the window of days, then its line callback fills the day and hour counts and
 * one tally per distinct number, kept in one of two maps by whether Packed can encode the number.
 * The tallies are then ranked together, and each winner's last row supplies the number and name
 * shown.
 */
#include "core/call_statistics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace ringlova {

namespace {

struct Tally {
    std::size_t calls = 0;
    std::size_t lastRow = 0;
};

// A number of up to 15 digits and blanks packed into one integer (4 bits a
// character, and its length), so that a million calls count without a
// string per call. Anything else does not pack.
std::optional<std::uint64_t> Packed(std::string_view number) {
    // Fifteen characters fill 60 bits and the length the top 4, so a sixteenth would push the
    // length out. With codes from 1 to 11, "08" gives 2, then 0x21, then 0x219.
    if (number.empty() || number.size() > 15) return std::nullopt;
    std::uint64_t key = number.size();
    for (char c : number) {
        unsigned code = 0;
        if (c >= '0' && c <= '9') {
            code = static_cast<unsigned>(c - '0') + 1;
        } else if (c == ' ') {
            code = 11;
        } else {
            return std::nullopt;
        }
        key = (key << 4) | code;
    }
    return key;
}

std::chrono::sys_days ToDays(const CallDate& d) {
    return std::chrono::year_month_day(std::chrono::year(d.year), std::chrono::month(static_cast<unsigned>(d.month)),
                                       std::chrono::day(static_cast<unsigned>(d.day)));
}

}  // namespace

CallStatistics CountCalls(const CallLogIndex& index, const CallDate& today, int days) {
    CallStatistics stats;
    days = std::max(days, 1);
    const std::chrono::sys_days last = ToDays(today);
    // Both ends count: 7 days ending on the 21st start on the 15th.
    const std::chrono::sys_days first = last - std::chrono::days(days - 1);
    {
        const std::chrono::year_month_day ymd(first);
        stats.firstDay = {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                          static_cast<int>(static_cast<unsigned>(ymd.day()))};
    }
    stats.perDay.assign(static_cast<std::size_t>(days), 0);

    std::unordered_map<std::uint64_t, Tally> packed;
    std::unordered_map<std::string, Tally> others;
    packed.reserve(4096);
    index.ForEachLine(0, [&](std::size_t row, std::string_view line) {
        ++stats.calls;
        const LogLineFields fields = SplitLogLine(line);
        if (const std::optional<int> hour = LineHour(fields.time)) ++stats.perHour[static_cast<std::size_t>(*hour)];
        if (const std::optional<CallDate> date = LineDate(fields.date, today.year)) {
            const std::chrono::sys_days day = ToDays(*date);
            // The bounds are tested before the difference becomes an index; a day outside them,
            // even one after today, still counts in the other totals.
            if (day >= first && day <= last) ++stats.perDay[static_cast<std::size_t>((day - first).count())];
        }
        // A withheld call, or a line whose number is no number, has no caller.
        if (fields.number.find_first_of("0123456789") == std::string_view::npos || IsWithheld(fields)) return;
        // A new number starts at zero, and the same text takes the same branch each time, so no
        // caller is split between the maps.
        Tally& tally = [&]() -> Tally& {
            if (const auto key = Packed(fields.number)) return packed[*key];
            return others[std::string(fields.number)];
        }();
        ++tally.calls;
        tally.lastRow = row;
    });

    std::vector<Tally> tallies;
    tallies.reserve(packed.size() + others.size());
    for (const auto& [key, tally] : packed) tallies.push_back(tally);
    for (const auto& [key, tally] : others) tallies.push_back(tally);
    const std::size_t top = std::min(kTopCallers, tallies.size());
    // A row belongs to one tally only, so lastRow settles every tie and the result does not depend
    // on the maps' order.
    std::partial_sort(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(top), tallies.end(),
                      [](const Tally& a, const Tally& b) {
                          return a.calls != b.calls ? a.calls > b.calls : a.lastRow > b.lastRow;
                      });
    tallies.resize(top);
    // Line i must belong to tally i below, so the rows are asked for in ranked order.
    std::vector<std::size_t> rows;
    for (const Tally& tally : tallies) rows.push_back(tally.lastRow);
    const std::vector<std::string> lines = index.ReadRows(rows);
    for (std::size_t i = 0; i < tallies.size(); ++i) {
        const LogLineFields fields = SplitLogLine(lines[i]);
        stats.topCallers.push_back({std::string(fields.number), std::string(fields.name), tallies[i].calls});
    }
    return stats;
}

}  // namespace ringlova
