// Password files are written whole into a new file and renamed into place: a
// link is never followed and a file that is not a password file of ours is
// replaced only when the caller says so.
#include "common/password_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link shows as a link. With stat, the check for a regular file after an
// overwrite would also pass for a link left in place.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// Nothing but the files the test made: no temporary file is left behind.
std::size_t FilesIn(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
    return n;
}

class PasswordFileTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(PasswordFileTest, AMissingFileIsWrittenForItsOwnerOnlyWhateverTheUmask) {
    // A umask of 0 takes no bits away, so 0600 can only come from the writer itself. The umask
    // belongs to the whole process and is put back afterwards.
    const mode_t old = ::umask(0);
    WritePasswordFile("pwd", "hemligt");
    ::umask(old);
    EXPECT_EQ(dir.Read("pwd"), "hemligt\n");
    EXPECT_EQ(ModeOf("pwd") & 07777, 0600u);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST_F(PasswordFileTest, APasswordFileOfOursIsReplacedAndNarrowed) {
    // One line with a line end, one without and an empty file all count as ours. The first is
    // longer than the new content, so a leftover tail would show.
    for (const std::string& before : {std::string("gammalt och l\xE4ngre\n"), std::string("utan radslut"),
                                      std::string()}) {
        dir.Write("pwd", before);
        ASSERT_EQ(::chmod("pwd", 0644), 0);
        EXPECT_EQ(InspectPasswordFile("pwd").kind, PasswordFileState::Kind::Ours) << before;
        WritePasswordFile("pwd", "nytt");
        EXPECT_EQ(dir.Read("pwd"), "nytt\n");
        EXPECT_EQ(ModeOf("pwd") & 07777, 0600u);
    }
}

struct ForeignCase {
    const char* what;
    std::function<void(const test::TempWorkDir&)> make;  // makes "pwd" and whatever it leads to
    // Expected both as the state's reason and, after the caller's words for the file, as the end
    // of the exception's text.
    const char* why;
    const char* untouched;  // a file that must keep its bytes ("" for none)
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.what; }

// Takes the parameter through WithParamInterface because PasswordFileTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ForeignPasswordFile : public PasswordFileTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignPasswordFile, IsRefusedAndLeftAsItWasUnlessTheCallerSaysSo) {
    const ForeignCase& c = GetParam();
    c.make(dir);
    // Read before the first call, so that the refusal and the later overwrite are both compared
    // with the original bytes.
    const std::string keep = *c.untouched ? dir.Read(c.untouched) : "";
    const PasswordFileState state = InspectPasswordFile("pwd");
    EXPECT_EQ(state.kind, PasswordFileState::Kind::NotOurs);
    EXPECT_EQ(state.why, c.why);
    try {
        // The last argument is the subject of the error text: "l\xF6senordsfilen pwd" followed by
        // the reason. ADD_FAILURE, unlike FAIL, lets the rest of the test go on.
        WritePasswordFile("pwd", "hemligt", false, "l\xF6senordsfilen pwd");
        ADD_FAILURE() << "written over";
    } catch (const NotOurPasswordFile& e) {
        EXPECT_EQ(std::string(e.what()), std::string("l\xF6senordsfilen pwd ") + c.why);
    }
    if (*c.untouched) {
        EXPECT_EQ(dir.Read(c.untouched), keep);
    }

    // Told to: the name becomes a password file of ours; what a link pointed
    // to, or another name of the file, keeps its bytes.
    WritePasswordFile("pwd", "hemligt", true);
    EXPECT_TRUE(S_ISREG(ModeOf("pwd")));
    EXPECT_EQ(ModeOf("pwd") & 07777, 0600u);
    EXPECT_EQ(dir.Read("pwd"), "hemligt\n");
    if (*c.untouched) {
        // For the hard link this shows that pwd became a new file: writing into the old one would
        // have changed "other" as well.
        EXPECT_EQ(dir.Read(c.untouched), keep);
    }
    EXPECT_EQ(InspectPasswordFile("pwd").kind, PasswordFileState::Kind::Ours);
}

// The linked file has two lines, yet the reason given is the link, so the kind of file counts
// before its content. The last case is a single line one byte over the limit and shares its reason
// with the file of several lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignPasswordFile,
    ::testing::Values(
        ForeignCase{"a link to a file elsewhere",
                    [](const test::TempWorkDir& d) {
                        d.Write("important", "the user's own file\nwith two lines\n");
                        fs::create_symlink("important", "pwd");
                    },
                    "\xE4r en symbolisk l\xE4nk", "important"},
        ForeignCase{"a link to nothing",
                    [](const test::TempWorkDir&) { fs::create_symlink("nowhere/made", "pwd"); }, "\xE4r en symbolisk l\xE4nk",
                    ""},
        ForeignCase{"a hard link of another file",
                    [](const test::TempWorkDir& d) {
                        d.Write("other", "one line\n");
                        fs::create_hard_link("other", "pwd");
                    },
                    "har flera namn (en h\xE5rd l\xE4nk)", "other"},
        ForeignCase{"a file of more than one line",
                    [](const test::TempWorkDir& d) { d.Write("pwd", "first\nsecond\n"); },
                    "\xE4r inte en l\xF6senordsfil (mer \xE4n en rad)", ""},
        ForeignCase{"a file too long for a password",
                    [](const test::TempWorkDir& d) { d.Write("pwd", std::string(kPasswordFileMaxBytes + 1, 'x')); },
                    "\xE4r inte en l\xF6senordsfil (mer \xE4n en rad)", ""}));

TEST_F(PasswordFileTest, ADirectoryIsNeverReplaced) {
    fs::create_directory("pwd");
    EXPECT_EQ(InspectPasswordFile("pwd").why, "\xE4r inte en vanlig fil");
    EXPECT_THROW(WritePasswordFile("pwd", "hemligt"), NotOurPasswordFile);
    // Permission to overwrite gets past the refusal, but a file cannot be renamed onto a
    // directory, so this ends in a plain IoError.
    EXPECT_THROW(WritePasswordFile("pwd", "hemligt", true), IoError);
    EXPECT_TRUE(fs::is_directory("pwd"));
    // The one entry is the directory itself.
    EXPECT_EQ(FilesIn(dir.path()), 1u) << "a temporary file was left behind";
}

TEST_F(PasswordFileTest, SomeoneElsesFileIsNotOurs) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    // A single line in a plain file would pass as ours, so only the owner can be the reason here.
    dir.Write("pwd", "theirs\n");
    ASSERT_EQ(::chown("pwd", 65534, 65534), 0);
    EXPECT_EQ(InspectPasswordFile("pwd").why, "\xE4gs av en annan anv\xE4ndare");
}

TEST_F(PasswordFileTest, AFolderThatCannotBeWrittenIsAnErrorNamingTheFile) {
    try {
        WritePasswordFile("saknas/pwd", "hemligt");
        FAIL() << "no error";
    } catch (const IoError& e) {
        // Names the path as the caller gave it, not the temporary file, which could not be created
        // in the missing folder.
        EXPECT_EQ(std::string(e.what()), "kan inte skriva saknas/pwd: No such file or directory");
    }
}

}  // namespace
}  // namespace ringlova
