/*
 * Starts, watches and ends the tools that the sound tests run. Spawn forks and hands back a
 * process id; Running and EndProcess take that id and wait on it, so an ended child does not stay
 * behind as a zombie. RunTool builds on them: it spawns, polls until the end or for ten seconds,
 * and repeats while the tool fails.
 */
#include "tests/sound/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace ringlova::test {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    // The bound takes in dirs.size() itself, so an empty last entry is still tried; an empty entry
    // gives the bare program name, which means the current directory. For /usr/bin:/bin the
    // entries start at 0 and 9, and 14 is past the size of 13.
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const auto candidate = std::filesystem::path(dirs.substr(from, to - from)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

int Spawn(const std::vector<std::string>& args, const std::string& in, const std::string& out,
          const std::string& err) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork: if the parent dies before the child asks for the death signal, that
    // signal will not come, and only the changed parent id tells the child to quit.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int fdIn = ::open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
        const int fdOut = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fdErr = ::open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(127);
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(fdErr, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

bool Running(int pid) {
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs.
    return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

void EndProcess(int& pid, int signal) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
}

int RunTool(const std::vector<std::string>& args, const std::string& outFile, std::string* output) {
    int code = -1;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int pid = Spawn(args, "", outFile, outFile + ".err");
        int status = 0;
        // A client the server has thrown out may spin instead of ending.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                EndProcess(pid, SIGKILL);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Only a normal exit has a status; a child ended by a signal or by the timeout counts as
        // -1 and so is tried again.
        code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 0) break;
    }
    if (output) {
        std::ifstream in(outFile);
        std::string text(std::istreambuf_iterator<char>(in), {});
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        *output = text;
    }
    return code;
}

}  // namespace ringlova::test
