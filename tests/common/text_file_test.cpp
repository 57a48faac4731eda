#include "common/io_error.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* label;
    std::string bytes;
    Lines lines;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, FollowsTheLineRules) {
    EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Conventions, SplitLinesTest,
    ::testing::Values(
        SplitCase{"empty", "", {}},
        SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        SplitCase{"lone_cr", "a\rb\r", {"a", "b"}},
        SplitCase{"lf_is_ordinary", "a\nb\r\n", {"a\nb"}},
        SplitCase{"lf_only_file_is_one_line", "a\nb\nc\n", {"a\nb\nc\n"}},
        SplitCase{"no_final_line_end", "a\r\nb", {"a", "b"}},
        SplitCase{"empty_lines_count", "\r\n\r\nx\r\n", {"", "", "x"}},
        SplitCase{"eof_byte_ends_file", std::string("a\r\nb\x1A" "c\r\nd\r\n"), {"a", "b"}},
        SplitCase{"eof_byte_first", std::string("\x1A" "a\r\n"), {}},
        SplitCase{"cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
        SplitCase{"high_bytes_and_nul", std::string("\xE4\xF6\x00z\r\n", 6), {std::string("\xE4\xF6\x00z", 4)}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineReaderTest, ReadingPastTheEndGivesEmptyText) {
    LineReader reader("one\r\n");
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "one");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(LineReaderTest, ReadsAMegabyteLineWhole) {
    std::string longLine(1 << 20, 'x');
    const std::string bytes = longLine + "\r\nnext";
    LineReader reader(bytes);
    EXPECT_EQ(reader.ReadLine().size(), longLine.size());
    EXPECT_EQ(reader.ReadLine(), "next");
}

TEST(LineWriterTest, EndsEveryLineWithCrLf) {
    LineWriter w;
    w.Line("[OPTION]").Line("").Line("x");
    EXPECT_EQ(w.Bytes(), "[OPTION]\r\n\r\nx\r\n");
}

class FileOpsTest : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
};

TEST_F(FileOpsTest, MissingFileCannotBeReadButIsNoError) {
    EXPECT_FALSE(TryReadFile("missing.dat").has_value());
    EXPECT_FALSE(CanOpenForReading("missing.dat"));
    EXPECT_THROW(ReadFile("missing.dat"), IoError);
}

TEST_F(FileOpsTest, EnsureFileCreatesEmptyAndKeepsExisting) {
    EnsureFile("a.log");
    EXPECT_TRUE(dir_.Exists("a.log"));
    EXPECT_EQ(dir_.Read("a.log"), "");
    dir_.Write("b.log", "keep\r\n");
    EnsureFile("b.log");
    EXPECT_EQ(dir_.Read("b.log"), "keep\r\n");
}

TEST_F(FileOpsTest, AppendCreatesThenAppends) {
    AppendToFile("x.log", "1\r\n");
    AppendToFile("x.log", "2\r\n");
    EXPECT_EQ(dir_.Read("x.log"), "1\r\n2\r\n");
}

TEST_F(FileOpsTest, DirectoryInPlaceOfFileGivesErrorNamingFileAndReason) {
    std::filesystem::create_directory(dir_.path() / "ringlova.log");
    try {
        TryReadFile("ringlova.log");
        FAIL() << "reading a directory must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte l\xE4sa ringlova.log: Is a directory");
    }
    try {
        AppendToFile("ringlova.log", "x\r\n");
        FAIL() << "appending to a directory must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte skriva ringlova.log: Is a directory");
    }
}

TEST_F(FileOpsTest, FullDiskOnAppendIsReported) {
    std::filesystem::create_symlink("/dev/full", dir_.path() / "full.log");
    try {
        AppendToFile("full.log", "line\r\n");
        FAIL() << "a full disk must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte skriva full.log: No space left on device");
    }
}

TEST_F(FileOpsTest, ReplaceFileSwapsContentAndLeavesNoTemp) {
    dir_.Write("ringlova.ini", "old\r\n");
    ReplaceFile("ringlova.ini", "new\r\n");
    EXPECT_EQ(dir_.Read("ringlova.ini"), "new\r\n");
    EXPECT_FALSE(dir_.Exists("ringlova.ini.tmp"));
}

TEST_F(FileOpsTest, FailedReplaceLeavesTheFileExactlyAsItWas) {
    dir_.Write("namnbas.dat", ":0812345678\r\nNils\r\n0000000000~0\r\n");
    const std::string before = dir_.Read("namnbas.dat");

    // Full disk while the new content is written.
    std::filesystem::create_symlink("/dev/full", dir_.path() / "Namnbas.tmp");
    EXPECT_THROW(ReplaceFile("namnbas.dat", std::string(100000, 'x'), "Namnbas.tmp"), IoError);
    EXPECT_EQ(dir_.Read("namnbas.dat"), before);

    // The temp file cannot be created at all.
    std::filesystem::remove(dir_.path() / "Namnbas.tmp");
    std::filesystem::create_directory(dir_.path() / "Namnbas.tmp");
    EXPECT_THROW(ReplaceFile("namnbas.dat", "x\r\n", "Namnbas.tmp"), IoError);
    EXPECT_EQ(dir_.Read("namnbas.dat"), before);
}

}  // namespace
}  // namespace ringlova
