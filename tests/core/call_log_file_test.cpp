/*
 * Checks the call log from the making of a line to its reading back. ComposeLogLine builds a
 * record of exactly 80 characters in fixed columns, AppendLogLine adds it with CR LF, and
 * LoadLogLines returns the lines without their ends. The file tests work on a log in a temporary
 * directory, where the log may be missing, end without a line break, or be something that cannot
 * be written. Other code finds the fields by column, so a shift of one column matters as much as a
 * lost line.
 */
#include "core/call_log_file.h"

#include "common/io_error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ringlova {
namespace {

const std::string kTime = "14:05:00";
const std::string kDate = "1997-03-21";
const std::string kStockholm = "Stockholm                 ";  // 26 characters

// Takes columns as the comments give them, counted from 1 with both ends included: 14 to 18 is
// substr(13, 5). substr throws when the start is past the end, so the length is asserted first.
std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
    return line.substr(first - 1, last - first + 1);
}

struct LineCase {
    std::string number;
    std::string name;
    std::string numberField;  // columns 1-13
    std::string nameField;    // columns 33-54
};

TEST(ComposeLogLine, FixedColumnsForEveryNumberAndNameLength) {
    // The name has 22 columns: one of exactly 22 characters fills them, a longer one is cut there,
    // and a shorter one is padded. The locality must begin in column 55 whatever the name's
    // length.
    const LineCase cases[] = {
        {"031123456", "Nils Nilsson-Ekbom", "031123456    ", "Nils Nilsson-Ekbom    "},
        {"0812345678", "Nils Nilsson-Ekbom", "0812345678   ", "Nils Nilsson-Ekbom    "},
        {"**SKYDDAT**", "** SKYDDAT NUMMER **", "**SKYDDAT**  ", "** SKYDDAT NUMMER **  "},
        {"081234567890", "", "081234567890 ", std::string(22, ' ')},
        {"0812345678", "Tjugotv\xE5 tecken exakta", "0812345678   ", "Tjugotv\xE5 tecken exakta"},
        {"0812345678", "Trettio tecken av namn h\xE4r, ok", "0812345678   ", "Trettio tecken av namn"},
        // Longer than the 48 columns after the date: the line is still cut to 80.
        {"0812345678", "Sextio tecken: " + std::string(45, 'n'), "0812345678   ", "Sextio tecken: nnnnnnn"},
    };
    for (const auto& c : cases) {
        const std::string line = ComposeLogLine(c.number, kTime, kDate, c.name, kStockholm);
        SCOPED_TRACE(c.number + "/" + c.name);
        ASSERT_EQ(line.size(), 80u);
        EXPECT_EQ(Columns(line, 1, 13), c.numberField);
        EXPECT_EQ(Columns(line, 14, 18), "14:05");
        EXPECT_EQ(Columns(line, 19, 21), "   ");
        EXPECT_EQ(Columns(line, 22, 29), "97-03-21");
        EXPECT_EQ(Columns(line, 30, 32), "   ");
        EXPECT_EQ(Columns(line, 33, 54), c.nameField);
        EXPECT_EQ(Columns(line, 55, 80), kStockholm);
    }
}

TEST(ComposeLogLine, ShortTimeDateAndLocalityTextsGiveBlanks) {
    const std::string line = ComposeLogLine("0812345678", "9:5", "97-3", "Nils", "Sthlm");
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(Columns(line, 14, 18), "9:5  ");
    // The first two characters of the date are dropped as the century, whatever they are, so
    // "97-3" leaves "-3".
    EXPECT_EQ(Columns(line, 22, 29), "-3      ");
    EXPECT_EQ(Columns(line, 55, 80), "Sthlm" + std::string(21, ' '));
    const std::string empty = ComposeLogLine("0812345678", "", "", "", "");
    EXPECT_EQ(empty, "0812345678" + std::string(70, ' '));
}

TEST(ComposeLogLine, ALongLocalityIsCutAtColumn80) {
    const std::string line = ComposeLogLine("0812345678", kTime, kDate, "Nils", kStockholm + "XYZ");
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(Columns(line, 55, 80), kStockholm);
}

class CallLogFileTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(CallLogFileTest, AppendCreatesTheFileThenAddsLines) {
    const std::string first = ComposeLogLine("0812345678", kTime, kDate, "Nils", kStockholm);
    const std::string second = ComposeLogLine("**SKYDDAT**", kTime, kDate, "** SKYDDAT NUMMER **", kStockholm);
    AppendLogLine(first);
    EXPECT_EQ(dir.Read(kCallLogFile), first + "\r\n");
    AppendLogLine(second);
    EXPECT_EQ(dir.Read(kCallLogFile), first + "\r\n" + second + "\r\n");
    EXPECT_EQ(LoadLogLines(), (std::vector<std::string>{first, second}));
}

// Text without a line end first gets CR LF, so the new call does not run on from it. A lone CR
// already counts as a line end, so nothing is put between.
TEST_F(CallLogFileTest, AppendKeepsWhatOtherProgramsWroteAndStartsALineOfItsOwn) {
    dir.Write(kCallLogFile, "no line end");
    AppendLogLine("next");
    EXPECT_EQ(dir.Read(kCallLogFile), "no line end\r\nnext\r\n");
    dir.Write(kCallLogFile, "lone cr\r");
    AppendLogLine("next");
    EXPECT_EQ(dir.Read(kCallLogFile), "lone cr\rnext\r\n");
}

TEST_F(CallLogFileTest, EnsureCreatesAMissingFileAndKeepsAnExistingOne) {
    EnsureLog();
    EXPECT_TRUE(dir.Exists(kCallLogFile));
    EXPECT_EQ(dir.Read(kCallLogFile), "");
    dir.Write(kCallLogFile, "line\r\n");
    EnsureLog();
    EXPECT_EQ(dir.Read(kCallLogFile), "line\r\n");
}

TEST_F(CallLogFileTest, ClearEmptiesTheFile) {
    dir.Write(kCallLogFile, "line\r\nline\r\n");
    ClearLog();
    EXPECT_TRUE(dir.Exists(kCallLogFile));
    EXPECT_EQ(dir.Read(kCallLogFile), "");
    EXPECT_TRUE(LoadLogLines().empty());
}

// CR LF and a lone CR end a line, a lone LF stays inside it, and an empty line counts. Byte 1A
// ends the file: "five" is still a line, and what follows is not read.
TEST_F(CallLogFileTest, LoadFollowsTheTextFileRules) {
    dir.Write(kCallLogFile, "one\r\ntwo\rthree\nstill three\r\n\r\nfive\x1Ahidden\r\n");
    EXPECT_EQ(LoadLogLines(), (std::vector<std::string>{"one", "two", "three\nstill three", "", "five"}));
}

TEST_F(CallLogFileTest, LoadOfAMissingFileHasNoLinesAndCreatesNothing) {
    EXPECT_TRUE(LoadLogLines().empty());
    EXPECT_FALSE(dir.Exists(kCallLogFile));
}

TEST_F(CallLogFileTest, FailuresRaiseAnErrorNamingTheFile) {
    std::filesystem::create_directory(kCallLogFile);
    // The plus turns each lambda into a plain function pointer; without it the three have
    // different types and the list does not compile.
    for (auto op : {+[] { AppendLogLine("x"); }, +[] { ClearLog(); }, +[] { LoadLogLines(); }}) {
        try {
            op();
            ADD_FAILURE() << "no error with a directory in the log's place";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(kCallLogFile), std::string::npos) << e.what();
        }
    }
}

// /dev/full can be opened, but writes to it fail for lack of space, so the error has to come from
// the writing.
TEST_F(CallLogFileTest, AFullDiskRaisesAnError) {
    std::filesystem::create_symlink("/dev/full", kCallLogFile);
    EXPECT_THROW(AppendLogLine(std::string(80, 'x')), IoError);
}

}  // namespace
}  // namespace ringlova
