// The port and another program: a port that another process holds cannot be
// opened, and a process that ends with the port open gives back its settings.
#include "tests/serial/comm32_fixture.h"

#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace ringlova {
namespace {

using test::Comm32Test;

// serial_port_holder on a port, with a pipe to its standard input.
class Holder {
public:
    // Returns once the child has written its first line or ended, so a caller that finds "open" in
    // Said() knows that the port is held from then on.
    explicit Holder(const std::string& port, const std::string& program = SERIAL_PORT_HOLDER) {
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child must not keep the parent's ends. With its own copy of in[1] it would never see
        // its input end, and Exit would wait for ever.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* argv[] = {program.c_str(), port.c_str(), nullptr};
        // posix_spawn takes pointers to non-const characters but does not change the strings,
        // hence the cast.
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        // Read byte by byte up to the line's end. The parent's copy of the write end is closed by
        // now, so a child that dies without a word ends the loop instead of blocking it.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') said_ += c;
        ::close(out[0]);
    }
    ~Holder() { Exit(); }

    const std::string& Said() const { return said_; }
    pid_t Pid() const { return pid_; }
    // Closing the pipe ends the child's read loop, and waitpid then returns its raw status. Both
    // members are reset, so the destructor's call after an explicit one does nothing.
    int Exit() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    std::string said_;
};

TEST_F(Comm32Test, APortHeldByAnotherProcessCannotBeOpened) {
    Holder holder("COM2");
    ASSERT_EQ(holder.Said(), "open");
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        // The message is the fixed part of the error; the reason names the port, the link's target
        // and the process that holds it. The escapes are Latin-1 bytes.
        EXPECT_EQ(e.Message(), "Error opening com port");
        // The holder is named by its command name, cut by the kernel to 15 characters.
        EXPECT_EQ(e.Reason(), "Kan inte \xF6ppna COM2 (l\xE4nk till " + pty.SlavePath() +
                                  "): porten anv\xE4nds av ett annat program: serial_port_hol (pid " +
                                  std::to_string(holder.Pid()) + ").");
    }
    EXPECT_FALSE(modem.IsOpen());
    // Returns only when the process has ended and the kernel has closed its descriptors, so the
    // start below cannot meet a port that is still held.
    holder.Exit();
    EXPECT_TRUE(modem.StartComm());
}

TEST_F(Comm32Test, APortThatAnotherRinglovaHoldsSaysItRunsAlready) {
    // The holder under the program's own name, as a second copy would be.
    std::filesystem::copy_file(SERIAL_PORT_HOLDER, "ringlova");
    std::filesystem::permissions("ringlova", std::filesystem::perms::owner_all);
    // The kernel takes a process's command name from the file it runs, so this holder shows up as
    // "ringlova" and gets the other wording.
    Holder holder("COM2", (dir.path() / "ringlova").string());
    ASSERT_EQ(holder.Said(), "open");
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_EQ(e.Message(), "Error opening com port");
        EXPECT_EQ(e.Reason(), "Kan inte \xF6ppna COM2 (l\xE4nk till " + pty.SlavePath() +
                                  "): porten anv\xE4nds av Ringlova (pid " + std::to_string(holder.Pid()) +
                                  "): Ringlova k\xF6rs redan.");
    }
}

TEST_F(Comm32Test, APortNobodyMayOpenSaysWhichGroupToJoin) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every device; run as another user";
    // With no permission bits left, even the owner of the pseudo-terminal is refused. Root passes
    // over these bits, hence the skip above.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
    try {
        modem.StartComm();
        FAIL() << "no error";
    } catch (const ECommsError& e) {
        EXPECT_EQ(e.Message(), "Error opening com port");
        EXPECT_NE(e.Reason().find("du f\xE5r inte anv\xE4nda porten. Serieportar \xE4r till f\xF6r gruppen dialout: "
                                  "sudo adduser "),
                  std::string::npos)
            << e.Reason();
        // Checked apart from the text before it, because what stands between "adduser" and
        // "dialout" is not the same on every machine.
        EXPECT_NE(e.Reason().find(" dialout, och logga sedan in igen"), std::string::npos) << e.Reason();
    }
    EXPECT_FALSE(modem.IsOpen());
}

TEST_F(Comm32Test, AProcessEndingWithThePortOpenRestoresItsSettings) {
    const termios before = SlaveSettings();
    {
        Holder holder("COM2");
        ASSERT_EQ(holder.Said(), "open");
        // Shows that the open port really has changed the settings; without this the comparison
        // below would also pass if nothing had been touched.
        EXPECT_FALSE(SlaveSettings().c_lflag & ECHO);
        EXPECT_EQ(holder.Exit(), 0);
    }
    const termios after = SlaveSettings();
    // termios has no comparison operator, so the four flag words are compared one by one.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

}  // namespace
}  // namespace ringlova
