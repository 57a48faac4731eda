// The direct line search must find exactly the lines that reading line by line
// (common's LineReader) finds.

#include "common/text_file.h"
#include "namebase/line_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {
namespace {

// Where each line starts, found by reading the text line by line.
std::vector<std::size_t> LineStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    LineReader reader(text);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        starts.push_back(static_cast<std::size_t>(line.data() - text.data()));
    }
    return starts;
}

std::size_t ReferenceFind(std::string_view text, std::string_view line, std::size_t from) {
    LineReader reader(text);
    while (!reader.AtEnd()) {
        std::string_view candidate = reader.ReadLineView();
        const auto start = static_cast<std::size_t>(candidate.data() - text.data());
        if (start >= from && candidate == line) return start;
    }
    return std::string_view::npos;
}

TEST(LineSearchTest, AgreesWithReadingLineByLine) {
    // Texts from the characters that matter: line ends of every kind, lone LFs,
    // the wanted lines' own characters and their prefixes.
    const char alphabet[] = {':', '0', '1', '\r', '\n', 'a', '\r', ':'};
    const std::string wanted[] = {"", ":01", ":0", "0", ":", "a:01", ":0101010101", "\n:0", "01\n"};
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 160, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        const auto starts = LineStarts(text);
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            const bool isStart = std::find(starts.begin(), starts.end(), pos) != starts.end();
            ASSERT_EQ(StartsLine(text, pos), isStart) << testing::PrintToString(text) << " at " << pos;
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : text.size();
            ASSERT_EQ(NextLineStart(text, starts[i]), next) << testing::PrintToString(text);
            ASSERT_EQ(LineAt(text, starts[i]), SplitLines(text)[i]) << testing::PrintToString(text);
        }
        for (const auto& line : wanted) {
            const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
            ASSERT_EQ(FindLine(text, line, from), ReferenceFind(text, line, from))
                << testing::PrintToString(text) << " line " << testing::PrintToString(line) << " from " << from;
            ASSERT_EQ(FindLine(text, line), ReferenceFind(text, line, 0)) << testing::PrintToString(text);
        }
    }
}

TEST(LineSearchTest, FindsNumberLinesInAWrittenNameBase) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += ":08" + std::to_string(1000000 + i * 37) + "\r\nNamn " + std::to_string(i) + "\r\n0000000000~0\r\n";
    }
    const std::size_t last = text.rfind(":081007363");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(FindLine(text, ":081007363"), last);  // the last entry, near the end
    EXPECT_EQ(FindLine(text, ":08100736"), std::string_view::npos);  // a prefix is no whole line
    EXPECT_EQ(FindLine(text, ":081000000"), 0u);
    EXPECT_EQ(FindLine(text, ":081000000", 1), std::string_view::npos);
    EXPECT_EQ(FindLine(text + ":0812", ":0812"), text.size());  // ended by the end of the text
    EXPECT_EQ(FindLine(text, ":081000000", text.size() + 1), std::string_view::npos);
}

}  // namespace
}  // namespace ringlova
