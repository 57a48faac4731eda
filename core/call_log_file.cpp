/*
 * Builds a call's fixed-column line and passes whole lines to and from the log through the common
 * text-file helpers, with the line end added on appending and split off on loading.
 */
#include "core/call_log_file.h"

#include "common/text_file.h"

namespace ringlova {

namespace {

constexpr std::size_t kNumberField = 13;
constexpr std::size_t kTimeWidth = 5;
constexpr std::size_t kDateStart = 2;  // characters 3 to 10 of the date text
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kLocalityColumn = 54;  // 0-based start of columns 55-80
constexpr std::size_t kLocalityWidth = 26;

// `width` characters of `text` from `start`, blanks where the text has ended.
void AppendField(std::string& out, const std::string& text, std::size_t start, std::size_t width) {
    for (std::size_t i = start; i < start + width; ++i) out += i < text.size() ? text[i] : ' ';
}

}  // namespace

std::string ComposeLogLine(const std::string& number, const std::string& timeText,
                           const std::string& dateText, const std::string& name,
                           const std::string& locality) {
    std::string line = number;
    // This only pads: a number longer than 13 characters would push every later column to the
    // right.
    if (line.size() < kNumberField) line.resize(kNumberField, ' ');
    AppendField(line, timeText, 0, kTimeWidth);
    line += "   ";
    // A date text of "2026-12-22" gives "26-12-22" here.
    AppendField(line, dateText, kDateStart, kDateWidth);
    line += "   ";
    line += name;
    line.resize(kLogLineLength, ' ');
    // The name starts at 0-based column 32 (13 + 5 + 3 + 8 + 3), so blanking from 54 cuts it after
    // 22 characters; without this, a long name would show behind a short locality.
    line.replace(kLocalityColumn, kLocalityWidth, std::string(kLocalityWidth, ' '));
    for (std::size_t i = 0; i < kLocalityWidth && i < locality.size(); ++i) {
        line[kLocalityColumn + i] = locality[i];
    }
    return line;
}

void AppendLogLine(const std::string& line) {
    std::string bytes = line;
    bytes += kLineEnd;
    AppendLines(kCallLogFile, bytes);
}

void EnsureLog() { EnsureFile(kCallLogFile); }

void ClearLog() { CreateEmptyFile(kCallLogFile); }

std::vector<std::string> LoadLogLines() {
    auto bytes = TryReadFile(kCallLogFile);
    if (!bytes) return {};
    return SplitLines(*bytes);
}

}  // namespace ringlova
