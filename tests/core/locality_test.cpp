/*
 * Checks the lookup of a place name by area code in a table file. FindLocality reads the file at
 * the time of the call: columns 1 to 4 hold the code and columns 6 to 31 the name. The longest
 * match between number and code wins, tried at four, three and two characters, and among lines
 * that match at the same length the last one counts. The tests write a table into a working
 * directory of their own and compare the result, which is a name padded to 26 characters or the
 * text for an unknown place.
 */
#include "core/locality.h"

#include "common/io_error.h"
#include "tests/core/area_code_line.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using test::AreaCode;

// A found name comes back as the full 26 columns, so a short one ends in blanks: "Stockholm" has 9
// characters and gets 17.
std::string Padded(const std::string& name) {
    std::string s = name;
    s.resize(26, ' ');
    return s;
}

const std::string kGoteborg = "G\xF6teborg";

struct LocalityCase {
    const char* what;
    std::string table;
    std::string number;
    std::string locality;
};

void PrintTo(const LocalityCase& c, std::ostream* os) { *os << c.what; }

class LocalityTable : public ::testing::TestWithParam<LocalityCase> {
protected:
    test::TempWorkDir dir;
};

TEST_P(LocalityTable, FindsTheLocality) {
    const LocalityCase& c = GetParam();
    dir.Write(kAreaCodeFile, c.table);
    const std::string number = c.number;
    EXPECT_EQ(FindLocality(number), c.locality) << c.what;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(dir.Read(kAreaCodeFile), c.table) << "the table is only read";
}

// These strings are built from kGoteborg and used by the table of cases below, so they must stand
// between the two: objects in one file are initialised in the order of their definition.
const std::string kTwoLines = AreaCode("08", "Stockholm") + AreaCode("031", kGoteborg);
const std::string kVarbergLast = AreaCode("031", kGoteborg) + AreaCode("0340", "Varberg");
const std::string kVarbergFirst = AreaCode("0340", "Varberg") + AreaCode("031", kGoteborg);

// Where a line with a code and no name is the last match of its length, that length gives nothing
// and the next shorter one is tried. With 08 Stockholm followed by 0812, the second line is the
// last match at four, three and also two characters, so 0812345678 ends as unknown.
const LocalityCase kLocalityCases[] = {
    {"two-digit code", kTwoLines, "0812345678", Padded("Stockholm")},
    {"three-digit code", kTwoLines, "0311234567", Padded(kGoteborg)},
    {"no code matches", kTwoLines, "0911234567", kUnknownLocality},
    {"four-digit match", kVarbergLast, "0340123456", Padded("Varberg")},
    {"last length-2 match wins", kVarbergLast, "0351234567", Padded("Varberg")},
    {"other order, other winner", kVarbergFirst, "0351234567", Padded(kGoteborg)},
    {"longer match beats a later shorter one", kVarbergFirst, "0311234567", Padded(kGoteborg)},
    {"longer match beats a later line that matches fewer of its digits", kVarbergLast, "0311234567",
     Padded(kGoteborg)},
    {"empty table", "", "0812345678", kUnknownLocality},
    {"protected number", kTwoLines, "**SKYDDAT**", kUnknownLocality},
    {"a line with only a code", "08\r\n", "0812345678", kUnknownLocality},
    {"a code-only line falls back to a shorter match", "0812\r\n" + AreaCode("08", "Stockholm"), "0812345678",
     Padded("Stockholm")},
    {"a later code-only line hides an earlier match of its length",
     AreaCode("081", "Norrort") + "081\r\n" + AreaCode("08", "Stockholm"), "0812345678", Padded("Stockholm")},
    {"a code-only line last at length 2 hides every length-2 match", AreaCode("08", "Stockholm") + "0812\r\n",
     "0812345678", kUnknownLocality},
    {"columns 32 on are not read", "08   Stockholm                 XYZ and more\r\n", "0812345678",
     Padded("Stockholm")},
    {"column 5 is not read", "08  XStockholm\r\n", "0812345678", Padded("Stockholm")},
    {"a name in column 5 only is none", "08  X\r\n", "0812345678", kUnknownLocality},
    {"a blank in column 6 gives nothing", "08    Stockholm\r\n", "0812345678", kUnknownLocality},
    {"a 2-digit code line matches at length 2 only", AreaCode("08", "Stockholm") + AreaCode("081", "Norrort"),
     "0812345678", Padded("Norrort")},
    {"a code blank matches a number blank", AreaCode("08 1", "Blankt"), "08 123456", Padded("Blankt")},
    {"LF-only line ends make one long line", "08   Stockholm\n031  G\xF6teborg\n", "0311234567",
     kUnknownLocality},
    {"lines after 0x1A are not seen", AreaCode("08", "Stockholm") + "\x1A" + AreaCode("08", "Dold"), "0812345678",
     Padded("Stockholm")},
    {"a last line without CR LF counts", "08   Stockholm", "0812345678", Padded("Stockholm")},
    {"bytes 0x80 to 0xFF pass through", AreaCode("08", "\xC5\xC4\xD6\xFF\x80"), "0812345678",
     Padded("\xC5\xC4\xD6\xFF\x80")},
};

INSTANTIATE_TEST_SUITE_P(Tables, LocalityTable, ::testing::ValuesIn(kLocalityCases));

class LocalityFileTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(LocalityFileTest, TheUnknownTextHas26Characters) {
    EXPECT_EQ(std::string(kUnknownLocality), "******* Ok\xE4nd ort ******* ");
    EXPECT_EQ(std::string(kUnknownLocality).size(), 26u);
}

TEST_F(LocalityFileTest, AMissingTableIsCreatedEmpty) {
    EXPECT_EQ(FindLocality("0812345678"), kUnknownLocality);
    EXPECT_TRUE(dir.Exists(kAreaCodeFile));
    EXPECT_EQ(dir.Read(kAreaCodeFile), "");
}

TEST_F(LocalityFileTest, AnEditedTableAppliesAtTheNextCall) {
    dir.Write(kAreaCodeFile, AreaCode("08", "Stockholm"));
    EXPECT_EQ(FindLocality("0812345678"), Padded("Stockholm"));
    dir.Write(kAreaCodeFile, AreaCode("08", "Sthlm"));
    EXPECT_EQ(FindLocality("0812345678"), Padded("Sthlm"));
}

TEST_F(LocalityFileTest, AMegabyteLineContributesOnlyItsColumns) {
    dir.Write(kAreaCodeFile, "08   Stockholm" + std::string(1 << 20, 'x') + "\r\n");
    // The name field takes the 9 characters of Stockholm and 17 of the filler, 26 together; the
    // rest of the line must not reach the result.
    EXPECT_EQ(FindLocality("0812345678"), Padded("Stockholm" + std::string(17, 'x')));
}

TEST_F(LocalityFileTest, AnUnreadableTableRaisesAnErrorNamingIt) {
    // A directory under the table's name exists but cannot be read as a file, which separates this
    // error from the missing table that is created.
    std::filesystem::create_directory(kAreaCodeFile);
    try {
        FindLocality("0812345678");
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(kAreaCodeFile), std::string::npos) << e.what();
    }
}

TEST_F(LocalityFileTest, ATableThatCannotBeCreatedRaisesAnError) {
    // The link's target lies in a directory that does not exist, so there is no table to read and
    // creating one through the link fails as well.
    std::filesystem::create_symlink("missing-dir/ringlova.ort", kAreaCodeFile);
    EXPECT_THROW(FindLocality("0812345678"), IoError);
}

}  // namespace
}  // namespace ringlova
