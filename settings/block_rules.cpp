/*
 * Turns the text of the blocking rules into a BlockRules value and back again. ParseBlockRules
 * takes the text line by line from IniLines, screens the raw bytes, then judges each line by its
 * section and key; a line it cannot use becomes a numbered text in skipped and the reading goes
 * on. Prefixes and times pass through small parsers that return nothing, or -1, for bad input, and
 * the caller words the message. ReadBlockRules and SaveBlockRules tie the parser and
 * FormatBlockRules to the file in the working directory.
 */
#include "settings/block_rules.h"

#include "common/cp1252.h"
#include "common/ini_lines.h"
#include "common/text_file.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <cstdio>

namespace ringlova {

namespace {

// The empty text is refused on its own, since all_of is true for an empty range.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        if (!DecodeUtf8(s, pos)) return false;
    }
    return true;
}

// What the user wrote, for a message: CP1252, at most 40 characters.
std::string Shown(std::string_view value) {
    // Converted before the cut: CP1252 has one byte to a character, so cutting at 40 cannot split
    // one, as it could in UTF-8.
    std::string text = Utf8ToCp1252(value);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return "\"" + text + "\"";
}

// A prefix in national form: "+46" and "0046" become "0", any other "+" "00".
// Nothing when the item is not a prefix.
std::optional<std::string> NationalPrefix(std::string_view item) {
    std::string digits;
    // Tested before the general "+", which would otherwise turn "+468" into "00468" instead of
    // "08".
    if (item.substr(0, 3) == "+46") {
        digits = "0" + std::string(item.substr(3));
        // A bare "+46" would leave just "0", a prefix of every number written with a leading zero.
        if (item.size() == 3) return std::nullopt;
    } else if (item.substr(0, 1) == "+") {
        digits = "00" + std::string(item.substr(1));
        if (item.size() == 1) return std::nullopt;
    } else if (item.substr(0, 4) == "0046" && item.size() > 4) {
        digits = "0" + std::string(item.substr(4));
    } else {
        digits = std::string(item);
    }
    // The length is measured after the rewriting, so "+46" and eleven more digits still fits: it
    // becomes "0" and the eleven. The digit test also catches letters, blanks inside the item and
    // a second "+".
    if (!AllDigits(digits) || digits.size() > kMaxPrefixLength) return std::nullopt;
    return digits;
}

// "HH:MM" as minutes after midnight, or -1.
int MinuteOfDay(std::string_view text) {
    // The size is tested first, so the indexing and both substr calls stay inside the text. Both
    // hour digits are needed: "7:00" fails, "07:00" gives 420.
    if (text.size() != 5 || text[2] != ':' || !AllDigits(text.substr(0, 2)) || !AllDigits(text.substr(3)))
        return -1;
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int minute = (text[3] - '0') * 10 + (text[4] - '0');
    if (hour > 23 || minute > 59) return -1;
    return hour * 60 + minute;
}

// Nothing means the text is wrong; a QuietHours with both ends at -1 means off. An empty value is
// therefore valid and switches the quiet hours off.
std::optional<QuietHours> ParseQuiet(std::string_view value) {
    if (value.empty()) return QuietHours{};
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    QuietHours quiet;
    // Blanks around the dash are allowed: "22:00 - 07:00" gives 1320 and 420.
    quiet.fromMinute = MinuteOfDay(TrimIniBlanks(value.substr(0, dash)));
    quiet.toMinute = MinuteOfDay(TrimIniBlanks(value.substr(dash + 1)));
    if (quiet.fromMinute < 0 || quiet.toMinute < 0) return std::nullopt;
    return quiet;
}

std::string Clock(int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}

}  // namespace

// Equal ends stop at On(); in the overnight test below they would hold for the whole day.
bool QuietHours::Holds(int minuteOfDay) const {
    if (!On()) return false;
    if (fromMinute < toMinute) return minuteOfDay >= fromMinute && minuteOfDay < toMinute;
    // With 22:00-07:00 (1320 and 420), 23:00 (1380) passes the first half, 01:00 (60) the second,
    // and noon (720) neither.
    return minuteOfDay >= fromMinute || minuteOfDay < toMinute;  // overnight
}

BlockRulesRead ParseBlockRules(std::string_view text) {
    BlockRulesRead read;
    bool inSection = false;
    int lineNumber = 0;
    // Holds lineNumber by reference, so the loop must set it before anything on that line can be
    // skipped.
    auto skip = [&read, &lineNumber](const std::string& why) {
        read.skipped.push_back("rad " + std::to_string(lineNumber) + ": " + why);
    };
    IniLines lines(WithoutUtf8Bom(text));
    while (const std::optional<IniLine> line = lines.Next()) {
        lineNumber = line->number;
        // Both byte checks come before the kind is looked at, so a damaged line is reported
        // whatever its kind and section. A damaged section line leaves inSection as it was.
        if (line->raw.find('\0') != std::string_view::npos) {
            skip("otill\xE5tet tecken (NUL)");  // otillåtet
            continue;
        }
        if (!ValidUtf8(line->raw)) {
            skip("inte UTF-8");
            continue;
        }
        if (line->kind == IniLine::Kind::Blank) continue;
        if (line->kind == IniLine::Kind::Section) {
            // Any other section ends [block]; its entries are then reported one by one until
            // [block] comes again.
            inSection = line->text == "[block]";
            if (!inSection) skip("ok\xE4nd del " + Shown(line->text));  // okänd
            continue;
        }
        if (!inSection) {
            skip("utanf\xF6r [block]");  // utanför
            continue;
        }
        if (line->kind != IniLine::Kind::Entry) {
            skip("ingen nyckel = v\xE4rde: " + Shown(line->text));  // värde
            continue;
        }
        const std::string_view key = line->key;
        const std::string_view value = line->value;
        if (key == "prefix") {
            // The whole line or nothing: a line that says something wrong is
            // not guessed at, and blocks nothing.
            std::vector<std::string> prefixes;
            std::string fault;
            std::string_view rest = value;
            // One item each turn, until the last one or the first fault: "0900, +468" gathers
            // "0900" and then "08". A trailing comma leaves an empty last item, which is a fault.
            while (fault.empty()) {
                const std::size_t comma = rest.find(',');
                const std::string_view item = TrimIniBlanks(rest.substr(0, comma));
                if (item.empty()) {
                    if (comma == std::string_view::npos && prefixes.empty() && value.empty()) break;  // "prefix ="
                    fault = "tom post i prefix";
                } else if (auto prefix = NationalPrefix(item)) {
                    prefixes.push_back(*prefix);
                } else {
                    fault = Shown(item) + " \xE4r inget prefix (1-12 siffror)";  // är
                }
                // Must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing
                // and read the last item for ever.
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            if (!fault.empty()) {
                skip(fault);
                continue;
            }
            // Several prefix lines add up, whereas a later valid unknown or quiet line replaces
            // the earlier one.
            read.rules.prefixes.insert(read.rules.prefixes.end(), prefixes.begin(), prefixes.end());
        } else if (key == "unknown") {
            if (value == "0" || value == "1") {
                read.rules.unknownRejected = value == "1";
            } else {
                skip("unknown m\xE5ste vara 0 eller 1: " + Shown(value));  // måste
            }
        } else if (key == "quiet") {
            if (auto quiet = ParseQuiet(value)) {
                read.rules.quiet = *quiet;
            } else {
                skip("quiet m\xE5ste vara TT:MM-TT:MM: " + Shown(value));
            }
        } else {
            skip("ok\xE4nd nyckel " + Shown(key));
        }
    }
    // Each prefix once, in the order first given.
    std::vector<std::string> unique;
    // Compared in national form, so "+468" and "08" count as the same prefix.
    std::unordered_set<std::string> seen;
    for (const std::string& prefix : read.rules.prefixes) {
        if (seen.insert(prefix).second) unique.push_back(prefix);
    }
    read.rules.prefixes = std::move(unique);
    return read;
}

std::string FormatQuietHours(const QuietHours& quiet) {
    // Equal ends count as off too and are written as an empty value, which reads back as -1 for
    // both.
    if (!quiet.On()) return {};
    return Clock(quiet.fromMinute) + "-" + Clock(quiet.toMinute);
}

std::string FormatBlockRules(const BlockRules& rules) {
    std::string text = "[block]\n";
    text += "prefix =";
    // With no prefixes the line stays "prefix =", the one empty form ParseBlockRules accepts
    // without a fault.
    for (std::size_t i = 0; i < rules.prefixes.size(); ++i) text += (i ? ", " : " ") + rules.prefixes[i];
    text += "\nunknown = ";
    text += rules.unknownRejected ? "1" : "0";
    text += "\nquiet =";
    const std::string quiet = FormatQuietHours(rules.quiet);
    if (!quiet.empty()) text += " " + quiet;
    text += "\n";
    return text;
}

BlockRulesRead ReadBlockRules() {
    const std::optional<std::string> bytes = TryReadFile(kBlockRulesFile);
    if (!bytes) return {};
    return ParseBlockRules(*bytes);
}

void CreateBlockRulesIfMissing() {
    if (!FileMissing(kBlockRulesFile)) return;
    ReplaceFile(kBlockRulesFile, FormatBlockRules(BlockRules{}));
}

void SaveBlockRules(const BlockRules& rules) { ReplaceFile(kBlockRulesFile, FormatBlockRules(rules)); }

std::string SkippedLinesNotice(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return {};
    std::string text = std::string(kBlockRulesFile) + ": dessa rader hoppades \xF6ver och sp\xE4rrar ingenting:";
    // At most 20 lines are listed and the rest counted: 25 skipped lines give 20 and "... och 5
    // till".
    const std::size_t shown = std::min<std::size_t>(skipped.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + skipped[i];
    if (skipped.size() > shown) text += "\n... och " + std::to_string(skipped.size() - shown) + " till";
    return text;
}

}  // namespace ringlova
