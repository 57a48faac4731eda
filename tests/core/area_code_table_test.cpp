// The shipped area-code table (generated into the build tree) through the real
// look-up: real numbers must get the place a Swedish user expects, and the
// numbers that belong to no place must not borrow a town's name.
#include "core/locality.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ringlova {
namespace {

std::string ShippedTable() {
    std::ifstream in(std::string(RINGLOVA_BUILD_DATA_DIR) + "/ringlova.ort", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Padded(std::string name) {
    name.resize(26, ' ');
    return name;
}

TEST(ShippedAreaCodeTable, GivesRealNumbersTheirPlaces) {
    const std::string table = ShippedTable();
    ASSERT_FALSE(table.empty()) << "no ringlova.ort in " << RINGLOVA_BUILD_DATA_DIR;
    test::TempWorkDir dir;
    dir.Write(kAreaCodeFile, table);
    const struct {
        const char* number;
        std::string locality;
    } cases[] = {
        {"0812345678", Padded("Stockholm")},
        {"08123456 ", Padded("Stockholm")},  // 8 digits, cleaned to 9 characters
        {"031123456", Padded("G\xF6teborg")},
        {"0317654321", Padded("G\xF6teborg")},
        {"0401234567", Padded("Malm\xF6")},
        {"0186543210", Padded("Uppsala")},
        {"0120123456", Padded("\xC5tvidaberg")},
        {"0498123456", Padded("Gotland")},
        {"0901234567", Padded("Ume\xE5")},
        {"0980123456", Padded("Kiruna")},
        // Numbers of no place, each of which the two-digit fallback would
        // otherwise give to a town with the same first two digits.
        {"0101234567", Padded("Ortsoberoende nummer")},
        {"0201234567", Padded("Avgiftsfritt nummer")},
        {"0701234567", Padded("Mobiltelefon")},
        {"0731234567", Padded("Mobiltelefon")},
        {"0761234567", Padded("Mobiltelefon")},
        {"0791234567", Padded("Mobiltelefon")},
        {"0771234567", Padded("Riksnummer")},
        {"0900123456", Padded("Betalnummer")},
        {"0939123456", Padded("Betalnummer")},
        {"0944123456", Padded("Betalnummer")},
        {"004512345678", Padded("Utlandet")},
        // Unassigned codes are unknown, not the neighbouring town.
        {"0126123456", kUnknownLocality},
        {"0781234567", kUnknownLocality},
        {"0931234567", kUnknownLocality},  // not the 0939 line before it
        {"**SKYDDAT**", kUnknownLocality},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindLocality(c.number), c.locality) << c.number;
    }
}

TEST(ShippedAreaCodeTable, EveryLineIsACodeABlankAndANameInCp1252) {
    const std::string table = ShippedTable();
    ASSERT_FALSE(table.empty());
    std::size_t start = 0;
    int lines = 0;
    while (start < table.size()) {
        const std::size_t end = table.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF at byte " << start;
        const std::string line = table.substr(start, end - start);
        ++lines;
        ASSERT_EQ(line.size(), 31u) << line;
        const std::size_t codeLength = line.find(' ');
        EXPECT_TRUE(codeLength >= 2 && codeLength <= 4) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789"), codeLength) << line;
        EXPECT_EQ(line.find_first_not_of(' ', codeLength), 5u) << "the name starts in column 6: " << line;
        // UTF-8 would show as the lead byte of "Ã" before every Swedish letter.
        EXPECT_EQ(line.find('\xC3'), std::string::npos) << line;
        start = end + 2;
    }
    EXPECT_GT(lines, 200);
}

}  // namespace
}  // namespace ringlova
