#pragma once
// The blocking rules, "ringlova-block.ini" in the working directory (UTF-8, LF
// line ends), beside the name base's own reject flag:
//
//     [block]
//     prefix = 0900, 0939, 0944
//     unknown = 0
//     quiet = 22:00-07:00
//
//  - prefix: a call whose number (in national form, as the scanner cleans it)
//    begins with one of these whole prefixes is rejected like a name-base
//    number with the reject flag; digits only;
//  - unknown = 1: only numbers in the name base ring through;
//  - quiet: between the two times no pop-up and no sound; the call is still
//    logged. Empty: never quiet. The end may lie before the start (overnight).
//
// A missing file means no rules. A line the reader cannot use (an unknown key, a
// prefix with letters, an empty item, a NUL byte, bad UTF-8) is skipped and
// named in the result, so that the valid lines still apply.

#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

inline constexpr const char* kBlockRulesFile = "ringlova-block.ini";

struct QuietHours {
    int fromMinute = -1;  // minutes after midnight; -1: no quiet hours
    int toMinute = -1;
    bool On() const { return fromMinute >= 0 && toMinute >= 0 && fromMinute != toMinute; }
    // Whether a moment of the day (minutes after midnight) lies in them: from
    // the start, up to but not including the end.
    bool Holds(int minuteOfDay) const;
};

struct BlockRules {
    std::vector<std::string> prefixes;  // digits only, each at least one
    bool unknownRejected = false;
    QuietHours quiet;
};

struct BlockRulesRead {
    BlockRules rules;
    // One text for each line skipped, "rad 3: okänd nyckel \"foo\"" (CP1252).
    std::vector<std::string> skipped;
};

// The longest prefix kept: a cleaned number has at most 12 characters.
inline constexpr std::size_t kMaxPrefixLength = 12;

// Reads the rules from the file's text. Never raises.
BlockRulesRead ParseBlockRules(std::string_view text);

// The file's text for the rules (what the dialog saves).
std::string FormatBlockRules(const BlockRules& rules);

// "22:00-07:00" for quiet hours, empty when they are off.
std::string FormatQuietHours(const QuietHours& quiet);

// Reads ringlova-block.ini; a missing file gives no rules and nothing skipped.
// Raises IoError when the file is there but cannot be read.
BlockRulesRead ReadBlockRules();

// Writes the file with nothing switched on, when it is missing.
void CreateBlockRulesIfMissing();

// Rewrites the file whole (temp file and rename).
void SaveBlockRules(const BlockRules& rules);

// The lines skipped, as one text for a notice; empty when none were.
std::string SkippedLinesNotice(const std::vector<std::string>& skipped);

}  // namespace ringlova
