/*
 * Tests how the program splits, builds and stores its text files. SplitLines and LineReader take
 * CR LF or a lone CR as a line end, and LineWriter writes CR LF. The file functions keep a missing
 * file apart from one that is there but cannot be read, and report the latter as an IoError with
 * the file's name and the system's reason. Appending must leave the old bytes intact when it
 * fails, and ReplaceFile swaps in new content through a temporary file. Both are driven into
 * failure with size limits, /dev/full and directories in the way.
 */
#include "common/io_error.h"
#include "common/text_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// In "a\r\r\nb" the first CR ends "a" and the CR LF after it ends an empty line. The byte 0x1A
// ends the text wherever it stands, and what comes before it still counts as a line. Literals are
// split after \x1A because a following "a" or "c" would be read as another hex digit. The case
// with a NUL gives its length, since the literal would otherwise stop there. Labels become part of
// the test names, so they may hold only letters, digits and underscores and must be unique.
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
    // Past the end the reader gives the same empty text as for an empty line, so only AtEnd tells
    // the two apart.
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(LineReaderTest, ReadsAMegabyteLineWhole) {
    std::string longLine(1 << 20, 'x');
    const std::string bytes = longLine + "\r\nnext";
    LineReader reader(bytes);
    // Compares sizes, so that a failure does not print a megabyte.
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
    // Also the working directory, which is why the functions under test get bare names such as
    // "x.log".
    test::TempWorkDir dir_;
};

TEST_F(FileOpsTest, MissingFileCannotBeReadButIsNoError) {
    EXPECT_FALSE(TryReadFile("missing.dat").has_value());
    EXPECT_TRUE(FileMissing("missing.dat"));
    EXPECT_THROW(ReadFile("missing.dat"), IoError);
}

TEST_F(FileOpsTest, OnlyAMissingFileCountsAsAbsent) {
    // The link itself exists, but its target does not, and the target decides.
    std::filesystem::create_symlink("nowhere.dat", dir_.path() / "dangling.dat");
    EXPECT_TRUE(FileMissing("dangling.dat"));
    EXPECT_FALSE(TryReadFile("dangling.dat").has_value());
    std::filesystem::create_directory(dir_.path() / "folder.dat");
    EXPECT_FALSE(FileMissing("folder.dat"));
    // A directory under the name is not a missing file, but it cannot serve as one either, so this
    // must fail and not pass quietly.
    EXPECT_THROW(CreateMissingFile("folder.dat"), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "folder.dat"));

    dir_.Write("kept.dat", "data\r\n");
    CreateMissingFile("kept.dat");  // never truncates
    EXPECT_EQ(dir_.Read("kept.dat"), "data\r\n");
    CreateMissingFile("new.dat");
    EXPECT_TRUE(dir_.Exists("new.dat"));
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
        // The empty result is kept for a missing file; any other reason throws here just as in
        // ReadFile.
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
    // Opening /dev/full works and writing to it fails with ENOSPC, so the error comes from the
    // write and not from the open.
    std::filesystem::create_symlink("/dev/full", dir_.path() / "full.log");
    try {
        AppendToFile("full.log", "line\r\n");
        FAIL() << "a full disk must fail";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte skriva full.log: No space left on device");
    }
}

// A write cut short at every possible byte, by a file-size limit: the file must
// be exactly as before each time, and the next append whole.
TEST_F(FileOpsTest, AFailedAppendIsCutBackToTheOldLengthAtEveryCutPoint) {
    const std::string old = "first line\r\nsecond\r\n";
    const std::string line = "a line that does not fit\r\n";
    dir_.Write("x.log", old);
    for (std::size_t fits = 0; fits < line.size(); ++fits) {
        SCOPED_TRACE(fits);
        {
            test::ScopedFileSizeLimit full(old.size() + fits);
            try {
                AppendLines("x.log", line);
                FAIL() << "the append must fail";
            } catch (const IoError& e) {
                EXPECT_EQ(std::string(e.what()), "kan inte skriva x.log: File too large");
            }
        }
        // Read after the limit is lifted. ASSERT stops the loop, because the next cut point counts
        // on the old length.
        ASSERT_EQ(dir_.Read("x.log"), old);
    }
    AppendLines("x.log", line);
    EXPECT_EQ(dir_.Read("x.log"), old + line);
}

TEST_F(FileOpsTest, AppendLinesNeverContinuesAFragment) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "new\r\n"},
        {"old\r\n", "old\r\nnew\r\n"},
        {"old\r", "old\rnew\r\n"},          // a lone CR ends a line
        {"frag", "frag\r\nnew\r\n"},        // what a crash mid-write leaves
        {"old\n", "old\n\r\nnew\r\n"},    // a lone LF is no line end
    };
    // An unfinished last line is closed with CR LF before the new one is added, so "frag" stays a
    // line of its own. An empty file has nothing to close and gets no blank line at the top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        dir_.Write("x.log", c.before);
        AppendLines("x.log", "new\r\n");
        EXPECT_EQ(dir_.Read("x.log"), c.after);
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
    // The temporary name leads to /dev/full, so the new content fails while it is being written
    // and the name base is not yet touched.
    EXPECT_THROW(ReplaceFile("namnbas.dat", std::string(100000, 'x'), "Namnbas.tmp"), IoError);
    EXPECT_EQ(dir_.Read("namnbas.dat"), before);

    // The temp file cannot be created at all.
    std::filesystem::remove(dir_.path() / "Namnbas.tmp");
    // A directory under the temporary name cannot be opened for writing, so this fails one step
    // earlier than the full disk.
    std::filesystem::create_directory(dir_.path() / "Namnbas.tmp");
    EXPECT_THROW(ReplaceFile("namnbas.dat", "x\r\n", "Namnbas.tmp"), IoError);
    EXPECT_EQ(dir_.Read("namnbas.dat"), before);
}

// Follows links, so it gives the mode of the file at the end, with the file type masked off.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A user who keeps the name base elsewhere, linked into the working directory.
TEST_F(FileOpsTest, ReplaceThroughALinkReplacesItsTargetInPlaceAndKeepsTheMode) {
    const std::filesystem::path data = dir_.path() / "data";
    const struct {
        const char* what;
        std::filesystem::path link;    // what namnbas.dat points to
        std::filesystem::path second;  // a second link on the way, if any
    } cases[] = {
        {"relative link", "data/names.dat", {}},
        {"absolute link", data / "names.dat", {}},
        {"link to a link", "data/via.dat", "names.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own folder and link. The old link has to go as well, since
        // create_symlink fails on a name that is taken.
        std::filesystem::remove_all(data);
        std::filesystem::remove(dir_.path() / "namnbas.dat");
        std::filesystem::create_directory(data);
        dir_.Write("data/names.dat", "old\r\n");
        ::chmod((data / "names.dat").c_str(), 0600);
        // A relative link is resolved from the folder it lies in: namnbas.dat leads to
        // data/via.dat, whose "names.dat" means data/names.dat, not a file in the working
        // directory.
        if (!c.second.empty()) std::filesystem::create_symlink(c.second, data / "via.dat");
        std::filesystem::create_symlink(c.link, dir_.path() / "namnbas.dat");

        ReplaceFile("namnbas.dat", "new\r\n", "Namnbas.tmp");

        // The link must hold the same text as before; a new link to the same file by another path
        // would not do.
        EXPECT_EQ(std::filesystem::read_symlink(dir_.path() / "namnbas.dat"), c.link);
        EXPECT_EQ(dir_.Read("data/names.dat"), "new\r\n");
        EXPECT_EQ(ModeOf(data / "names.dat"), 0600u);
        // The temporary file may be made beside the link or beside the target, so both folders are
        // checked.
        EXPECT_FALSE(dir_.Exists("Namnbas.tmp"));
        EXPECT_FALSE(dir_.Exists("data/Namnbas.tmp"));
        if (!c.second.empty()) {
            EXPECT_TRUE(std::filesystem::is_symlink(data / "via.dat"));
        }
    }
}

TEST_F(FileOpsTest, ReplaceKeepsTheModeOfAPlainFileAndFollowsALinkToNothing) {
    dir_.Write("ringlova.ini", "old\r\n");
    ::chmod("ringlova.ini", 0640);
    ReplaceFile("ringlova.ini", "new\r\n");
    EXPECT_EQ(ModeOf(dir_.path() / "ringlova.ini"), 0640u);

    std::filesystem::create_directory(dir_.path() / "conf");
    std::filesystem::create_symlink("conf/ringning.ini", dir_.path() / "ringning.ini");
    // The link's target does not exist yet: it is created in conf, and the link is not replaced by
    // a plain file.
    ReplaceFile("ringning.ini", "made\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "ringning.ini"));
    EXPECT_EQ(dir_.Read("conf/ringning.ini"), "made\r\n");

    // A link to itself has no target to find, so the replace must give up with an error and not
    // follow it for ever.
    std::filesystem::create_symlink("loop.ini", dir_.path() / "loop.ini");
    EXPECT_THROW(ReplaceFile("loop.ini", "x\r\n"), IoError);
}

// File permissions need a user they apply to: root reads everything. CTest runs
// this suite again as another user (tests/support/as_other_user.sh).
class UnreadableFileTest : public FileOpsTest {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user";
    }
};

TEST_F(UnreadableFileTest, IsReportedAndNeverTakenForMissing) {
    dir_.Write("namnbas.dat", ":1\r\nAnna\r\n0000000000~0\r\n");
    ::chmod("namnbas.dat", 0);
    // The lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* what;
        void (*op)();
    } ops[] = {
        {"TryReadFile", [] { TryReadFile("namnbas.dat"); }},
        {"ReadFile", [] { ReadFile("namnbas.dat"); }},
        {"EnsureFile", [] { EnsureFile("namnbas.dat"); }},
    };
    for (const auto& o : ops) {
        SCOPED_TRACE(o.what);
        try {
            o.op();
            FAIL() << "an unreadable file must fail";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "kan inte l\xE4sa namnbas.dat: Permission denied");
        }
    }
    // Finding a file needs rights to its folder, not to the file, so it is seen to be there even
    // with mode 0.
    EXPECT_FALSE(FileMissing("namnbas.dat"));
    ::chmod("namnbas.dat", 0600);
    // Readable again, the file shows that none of the three calls emptied it.
    EXPECT_EQ(dir_.Read("namnbas.dat"), ":1\r\nAnna\r\n0000000000~0\r\n");
}

TEST_F(UnreadableFileTest, AWriteOnlyFileIsStillAppendedTo) {
    dir_.Write("ringlova.log", "old\r\n");
    ::chmod("ringlova.log", 0200);
    // With mode 0200 the last byte cannot be read to look for a fragment, and the append has to go
    // through without that check.
    AppendLines("ringlova.log", "new\r\n");
    ::chmod("ringlova.log", 0600);
    EXPECT_EQ(dir_.Read("ringlova.log"), "old\r\nnew\r\n");
}

}  // namespace
}  // namespace ringlova
