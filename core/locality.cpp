#include "core/locality.h"

#include "common/text_file.h"

#include <array>
#include <string_view>

namespace ringlova {

namespace {

constexpr std::size_t kNameStart = 5;  // 0-based column 6
constexpr std::size_t kNameWidth = 26;
constexpr std::size_t kShortestCode = 2;
constexpr std::size_t kLongestCode = 4;

// Columns 6 to 31 of the line, blanks where the line has ended.
std::string NameColumns(std::string_view line) {
    std::string name(kNameWidth, ' ');
    for (std::size_t i = 0; i < kNameWidth && kNameStart + i < line.size(); ++i) {
        name[i] = line[kNameStart + i];
    }
    return name;
}

}  // namespace

std::string FindLocality(const std::string& number) {
    auto table = TryReadFile(kAreaCodeFile);
    if (!table) {
        CreateMissingFile(kAreaCodeFile);
        return kUnknownLocality;
    }

    // The last matching line for each code length 2, 3 and 4; the views point
    // into `table`, which outlives them.
    std::array<std::string_view, kLongestCode + 1> lastMatch {};
    std::array<bool, kLongestCode + 1> matched {};
    const std::string_view wanted(number);
    LineReader reader(*table);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        // A line that fails at one length fails at every longer one too.
        for (std::size_t k = kShortestCode; k <= kLongestCode; ++k) {
            if (line.size() < k || wanted.size() < k || line.substr(0, k) != wanted.substr(0, k)) break;
            lastMatch[k] = line;
            matched[k] = true;
        }
    }

    std::string result = kUnknownLocality;
    for (std::size_t k = kShortestCode; k <= kLongestCode; ++k) {
        if (!matched[k]) continue;
        std::string name = NameColumns(lastMatch[k]);
        if (name[0] != ' ') result = std::move(name);
    }
    return result;
}

}  // namespace ringlova
