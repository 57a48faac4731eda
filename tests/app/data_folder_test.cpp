// The command line, the folder the program works in and the defaults a new
// folder gets: real files in a fresh temporary directory.
#include "app/check_modem.h"
#include "app/command_line.h"
#include "app/data_folder.h"

#include "common/io_error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace ringlova {
namespace {

namespace fs = std::filesystem;
using Action = CommandLine::Action;
using Folder = CommandLine::Folder;

// Covers how arguments become a CommandLine, which folder the program works in, and which shipped
// defaults are copied into it. The command-line tests go through Parse, which puts a program name
// in front and hands ParseCommandLine an argv of writable strings. The folder tests work on real
// process state: working directory, environment variables and the file size limit. That state is
// shared by the whole process, so tests that change it cannot run side by side in threads.
// Relative paths rely on TempWorkDir having made its own directory the current one.
CommandLine Parse(std::vector<std::string> args) {
    // Static, so that the characters argv points at are still alive when the caller reads the
    // result. The next Parse replaces them, so a result that refers to them has to be read before
    // that.
    static std::vector<std::string> kept;
    kept = std::move(args);
    kept.insert(kept.begin(), "ringlova");
    std::vector<char*> argv;
    // The pointers are taken after the insert, because shifting or growing the vector moves the
    // strings and would leave earlier data() pointers stale.
    for (auto& a : kept) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The file may follow "=" or be the next argument. A lone "-" counts as a file name although it
// starts like an option, and a space inside the value is kept.
TEST(CommandLineTest, ExportTakesItsFileEitherWay) {
    const struct {
        std::vector<std::string> args;
        std::string file;
        Folder folder;
    } cases[] = {
        {{"--export=samtal.csv"}, "samtal.csv", Folder::WorkingDirectory},
        {{"--export", "-"}, "-", Folder::WorkingDirectory},
        {{"--data-dir=mapp", "--export", "ut.csv"}, "ut.csv", Folder::Named},
        {{"--export=a b.csv", "--user-data"}, "a b.csv", Folder::UserData},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.action, Action::Export) << c.file;
        EXPECT_EQ(parsed.exportFile, c.file);
        EXPECT_EQ(parsed.folder, c.folder) << c.file;
    }
    // Help wins even when a complete export request stands before it.
    EXPECT_EQ(Parse({"--export=x.csv", "--help"}).action, Action::Help);
}

// Arguments that are not ours must reach Qt in their order, with the program name still first. An
// option without its value, or with an empty one, is an error, and so is naming two folders at
// once.
TEST(CommandLineTest, ReadsOurOptionsAndLeavesTheRestToQt) {
    const struct {
        std::vector<std::string> args;
        Action action;
        Folder folder;
        std::string named;
        std::vector<std::string> forQt;
    } cases[] = {
        {{}, Action::Run, Folder::WorkingDirectory, "", {"ringlova"}},
        {{"--user-data"}, Action::Run, Folder::UserData, "", {"ringlova"}},
        {{"--data-dir", "/srv/tel"}, Action::Run, Folder::Named, "/srv/tel", {"ringlova"}},
        {{"--data-dir=mapp med mellanslag"}, Action::Run, Folder::Named, "mapp med mellanslag", {"ringlova"}},
        {{"-platform", "offscreen", "--user-data"}, Action::Run, Folder::UserData, "",
         {"ringlova", "-platform", "offscreen"}},
        {{"--user-data", "--help"}, Action::Help, Folder::UserData, "", {"ringlova"}},
        {{"-h"}, Action::Help, Folder::WorkingDirectory, "", {"ringlova"}},
        {{"--version", "--bogus"}, Action::Version, Folder::WorkingDirectory, "", {"ringlova"}},
        {{"--data-dir"}, Action::Error, Folder::WorkingDirectory, "", {}},
        {{"--data-dir="}, Action::Error, Folder::WorkingDirectory, "", {}},
        {{"--user-data", "--data-dir", "x"}, Action::Error, Folder::WorkingDirectory, "", {}},
        {{"--check-modem="}, Action::Error, Folder::WorkingDirectory, "", {}},
        {{"--export="}, Action::Error, Folder::WorkingDirectory, "", {}},
        {{"--export"}, Action::Error, Folder::WorkingDirectory, "", {}},
    };
    for (const auto& c : cases) {
        std::string line;
        // The joined arguments only label a failure, so that the row can be found.
        for (const auto& a : c.args) line += a + " ";
        const CommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.action, c.action) << line;
        if (c.action == Action::Error) {
            EXPECT_FALSE(parsed.error.empty()) << line;
            // After an error only the message counts; the folder and Qt columns of such rows are
            // fillers and are not compared.
            continue;
        }
        // For Help and Version the action alone is checked, so the UserData in the "--user-data
        // --help" row is not compared.
        if (c.action != Action::Run) continue;
        EXPECT_EQ(parsed.folder, c.folder) << line;
        EXPECT_EQ(parsed.namedFolder, c.named) << line;
        std::vector<std::string> forQt(parsed.qtArguments.begin(), parsed.qtArguments.end());
        EXPECT_EQ(forQt, c.forQt) << line;
    }
}

// A port given as 3 and one given as COM4 are both reported in the COM form, while a device path
// is reported as it was written.
TEST(CommandLineTest, CheckModemTakesItsPortAndTheFolderOptions) {
    const struct {
        std::vector<std::string> args;
        std::string port;  // as the check names it
        Folder folder;
    } cases[] = {
        {{"--check-modem=3"}, "COM3", Folder::WorkingDirectory},
        {{"--check-modem=COM4"}, "COM4", Folder::WorkingDirectory},
        {{"--user-data", "--check-modem=/dev/ttyACM0"}, "/dev/ttyACM0", Folder::UserData},
        {{"--check-modem=5"}, "5", Folder::WorkingDirectory},  // no COM5: the file of that name
    };
    for (const auto& c : cases) {
        const CommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.action, Action::CheckModem) << c.args.back();
        EXPECT_EQ(parsed.folder, c.folder) << c.args.back();
        EXPECT_EQ(CheckedPortName(parsed.checkPort), c.port) << c.args.back();
    }
    // Without a port: the one of ringlova.ini, COM2 when there is none.
    test::TempWorkDir dir;
    // Has to run before ringlova.ini is written below, since it checks the fallback in an empty
    // folder.
    EXPECT_EQ(CheckedPortName(Parse({"--check-modem"}).checkPort), "COM2");
    // The value stands on the line after its key, so "Port=" followed by "4" has to come out as
    // COM4.
    dir.Write("ringlova.ini", "[OPTION]\r\nPort=\r\n4\r\nInit=\r\nAT#CID=4\r\n");
    EXPECT_EQ(CheckedPortName(""), "COM4");
}

// Saves one environment variable and puts it back when the scope ends, also when a failed
// assertion leaves the test early. The name is kept as a pointer and not copied, so it must
// outlive the guard; string literals do.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        // Copied into a string at once, because a later setenv or unsetenv may invalidate what
        // getenv returned.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvironmentGuard() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty optional means the variable was unset, which is restored with unsetenv; a variable set
    // to "" is restored as "".
    std::optional<std::string> old_;
};

TEST(DataFolderTest, TheUserFolderFollowsXdgDataHomeOnlyWhenItIsAbsolute) {
    EnvironmentGuard home("HOME"), dataHome("XDG_DATA_HOME");
    ::setenv("HOME", "/home/nils", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder(), fs::path("/home/nils/.local/share/ringlova"));
    ::setenv("XDG_DATA_HOME", "/data/nils", 1);
    EXPECT_EQ(UserDataFolder(), fs::path("/data/nils/ringlova"));
    ::setenv("XDG_DATA_HOME", "relative/share", 1);  // ignored, as the XDG rules say
    EXPECT_EQ(UserDataFolder(), fs::path("/home/nils/.local/share/ringlova"));
}

// None of the four levels exists beforehand, and the new folder must also end up as the working
// directory.
TEST(DataFolderTest, EnteringCreatesTheFolderAndItsParents) {
    test::TempWorkDir dir;
    const fs::path folder = dir.path() / "home" / ".local" / "share" / "ringlova";
    EnterDataFolder(folder);
    EXPECT_EQ(fs::current_path(), folder);
}

TEST(DataFolderTest, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    test::TempWorkDir dir;
    dir.Write("fil", "");
    // The parent "fil" is a regular file, so creating a folder below it fails with "Not a
    // directory", also for root, whom missing permissions would not stop.
    const fs::path folder = dir.path() / "fil" / "ringlova";
    try {
        EnterDataFolder(folder);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte skapa mappen " + folder.string() + ": Not a directory");
    }
    // A failed entry must leave the working directory where it was.
    EXPECT_EQ(fs::current_path(), dir.path());
}

// Only the share folders are created, not the programs, so the answer depends on the folders
// around the given path. For usr/bin/ringlova the defaults are found one level above bin; with
// neither layout present the result is nullopt.
TEST(DataFolderTest, TheDefaultsLieBesideTheProgramInTheBuildTreeOrInTheInstallPrefix) {
    test::TempWorkDir dir;
    fs::create_directories(dir.path() / "build" / "share" / "ringlova");
    fs::create_directories(dir.path() / "usr" / "bin");
    fs::create_directories(dir.path() / "usr" / "share" / "ringlova");
    EXPECT_EQ(DefaultsFolder(dir.path() / "build" / "ringlova"), dir.path() / "build" / "share" / "ringlova");
    EXPECT_EQ(DefaultsFolder(dir.path() / "usr" / "bin" / "ringlova"),
              dir.path() / "usr" / "share" / "ringlova");
    EXPECT_EQ(DefaultsFolder(dir.path() / "elsewhere" / "ringlova"), std::nullopt);
}

// Each shipped name meets a different state in the work folder: 0.wav has content, ringlova.ort is
// empty, 1.wav is a dangling link, 2.wav is a directory, and 3.wav and skyddat.wav are absent.
// Only the empty table and the two absent files may be filled.
TEST(DataFolderTest, DefaultsFillOnlyTheGapsAndNeverReplaceTheUsersFiles) {
    test::TempWorkDir dir;
    const fs::path defaults = dir.path() / "defaults";
    fs::create_directory(defaults);
    for (const char* name : {"ringlova.ort", "0.wav", "1.wav", "2.wav", "3.wav", "skyddat.wav"}) {
        dir.Write("defaults/" + std::string(name), std::string("shipped ") + name);
        // Set explicitly, as the umask would otherwise decide the mode that the copy is compared
        // with further down.
        fs::permissions(defaults / name, fs::perms(0644));
    }
    fs::create_directory(dir.path() / "work");
    // Defaults are copied into the working directory. The paths given to dir.Write and dir.Read
    // still start at the temporary root, hence their "work/" prefix.
    fs::current_path(dir.path() / "work");
    dir.Write("work/0.wav", "the user's own");
    dir.Write("work/ringlova.ort", "");  // as the program leaves a missing table
    // An existence test that follows links would call this name free; the link itself has to count
    // as the user's file.
    fs::create_symlink("/nowhere/1.wav", "1.wav");
    fs::create_directory("2.wav");

    EXPECT_EQ(CopyMissingDefaults(defaults), (std::vector<std::string>{"3.wav", "ringlova.ort", "skyddat.wav"}));
    EXPECT_EQ(dir.Read("work/0.wav"), "the user's own");
    EXPECT_EQ(dir.Read("work/ringlova.ort"), "shipped ringlova.ort");
    EXPECT_EQ(dir.Read("work/3.wav"), "shipped 3.wav");
    EXPECT_EQ(fs::read_symlink("1.wav"), fs::path("/nowhere/1.wav"));
    EXPECT_TRUE(fs::is_directory("2.wav"));
    struct stat st {};
    ASSERT_EQ(::stat("3.wav", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "readable like the shipped file";
    EXPECT_EQ(st.st_nlink, 1u) << "the temporary name is gone";

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison, which
    // also shows that no temporary file is left.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"0.wav", "1.wav", "2.wav", "3.wav", "ringlova.ort", "skyddat.wav"}));

    // A second start copies nothing.
    EXPECT_TRUE(CopyMissingDefaults(defaults).empty());
}

TEST(DataFolderTest, ACopyCutShortLeavesNoHalfFileAndTheOthersAreCopied) {
    test::TempWorkDir dir;
    const fs::path defaults = dir.path() / "defaults";
    fs::create_directory(defaults);
    dir.Write("defaults/0.wav", "small");
    dir.Write("defaults/1.wav", std::string(100000, 'x'));
    dir.Write("defaults/ringlova.ort", "small");
    fs::create_directory(dir.path() / "work");
    fs::current_path(dir.path() / "work");

    // A file may grow to 50 kB only: the disk is full for 1.wav.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored, the
    // write fails with EFBIG instead, giving the "File too large" expected below.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The
    // 100000-byte 1.wav exceeds it, the 5-byte files do not. It is set after the defaults are
    // written, or creating 1.wav there would fail too.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The exception is caught here so that the limit and the signal handler are restored before
    // anything is checked.
    try {
        CopyMissingDefaults(defaults);
    } catch (const IoError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "kan inte skriva 1.wav: File too large");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Both small files are there although the call threw, and neither a part of 1.wav nor a
    // temporary file remains.
    EXPECT_EQ(left, (std::vector<std::string>{"0.wav", "ringlova.ort"}));
    // The next start, with room again, fills the gap.
    EXPECT_EQ(CopyMissingDefaults(defaults), (std::vector<std::string>{"1.wav"}));
}

}  // namespace
}  // namespace ringlova
