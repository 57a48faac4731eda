/*
 * Turns a failed attempt to open a port into one line for the user: what is wrong and, where
 * possible, what to do about it. DiagnoseOpenFailure picks the problem from the open result and
 * the errno; for a busy port it asks FindPortHolder, which goes from firm evidence to a mere
 * guess. Nothing is kept between calls: the file system and /proc are read afresh, so the answer
 * describes the moment of the diagnosis, which may differ from that of the failed open.
 */
#include "serial/port_diagnosis.h"

#include "common/io_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ringlova {

namespace {

// Used for the entries of /proc and of a process's fd directory alike; in both, the digits-only
// test also skips "." and "..".
bool IsPid(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// Empty when the process has ended in the meantime. The kernel cuts this name to 15 characters, so
// a longer program name would not compare equal.
std::string CommandName(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Calls f(pid) for every process but this one until it returns true.
template <typename F>
void ForEachOtherProcess(F f) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    const int self = ::getpid();
    while (dirent* e = ::readdir(proc)) {
        if (!IsPid(e->d_name)) continue;
        const int pid = std::atoi(e->d_name);
        if (pid != self && f(pid)) break;
    }
    ::closedir(proc);
}

// The pid holding an flock on the file (dev, ino), from /proc/locks; this
// process's own pid when it is the holder.
std::optional<int> FlockHolder(const struct stat& st) {
    std::ifstream in("/proc/locks");
    std::string line;
    char id[48];
    // Builds the file's identity as /proc/locks writes it, device numbers in hex and inode in
    // decimal: device 8:1 with inode 1234 becomes "08:01:1234".
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind;
        if (kind == "->") continue;  // a waiter, not a holder
        if (kind != "FLOCK") continue;
        fields >> mode >> access >> pid >> file;
        if (file != id) continue;
        const int p = std::atoi(pid.c_str());
        if (p > 0) return p;
    }
    return std::nullopt;
}

// A process with a descriptor open on the device, among those we may look into.
std::optional<TPortHolder> DescriptorHolder(dev_t device) {
    std::optional<TPortHolder> found;
    ForEachOtherProcess([&](int pid) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) return false;  // not ours to see
        while (dirent* e = ::readdir(dir)) {
            if (!IsPid(e->d_name)) continue;
            struct stat st;
            // stat follows the descriptor's link to the open file, and comparing device numbers
            // instead of paths finds the port under whatever name the other process opened it.
            if (::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) {
                found = TPortHolder{pid, CommandName(pid), true};
                break;
            }
        }
        ::closedir(dir);
        return found.has_value();
    });
    return found;
}

// The name goes into a command the user is to type; if the account has no entry, the shell fills
// in $USER there.
std::string UserName() {
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
    return "$USER";
}

// The group of the device, when it is not the serial ports' group: a
// pseudo-terminal's is tty, which is no group for a user to join.
std::string OtherDeviceGroup(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    const group* gr = ::getgrgid(st.st_gid);
    if (!gr || std::string(gr->gr_name) == "dialout") return {};
    return gr->gr_name;
}

// Empty for anything that is not a link, so callers also use it to ask whether the path is one.
// readlink adds no terminating zero, hence the length taken from n.
std::string LinkTarget(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Where a link leads in the end (a by-id name's ../../ttyACM0 as /dev/ttyACM0),
// or its own text when it leads nowhere.
std::string LinkDestination(const std::string& path) {
    const std::string target = LinkTarget(path);
    if (target.empty()) return target;
    // realpath fails when the device behind the link is gone; the link's own text is then the best
    // there is to show.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string result = real;
        std::free(real);
        return result;
    }
    return target;
}

}  // namespace

std::string DescribePort(const std::string& commPort) {
    const std::string path = ResolvePortName(commPort);
    // A link is described by where it leads; otherwise the resolved path is added only if it
    // differs from the name given, so "/dev/ttyS1" stands alone.
    const std::string target = LinkDestination(path);
    if (!target.empty()) return commPort + " (l\xE4nk till " + target + ")";  // länk
    if (path != commPort) return commPort + " (" + path + ")";
    return commPort;
}

// Tries the strongest evidence first: a lock on the file, then an open descriptor, then the mere
// presence of ModemManager. Processes whose descriptors may not be read are passed over, so an
// empty result does not prove that the port is free.
std::optional<TPortHolder> FindPortHolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (const auto pid = FlockHolder(st)) {
        if (*pid == ::getpid()) return std::nullopt;  // held by this very program
        return TPortHolder{*pid, CommandName(*pid), true};
    }
    if (S_ISCHR(st.st_mode)) {
        if (auto holder = DescriptorHolder(st.st_rdev)) return holder;
    }
    if (auto manager = FindProcess("ModemManager")) {
        // It was only seen running, not holding the port; the message then says "troligen".
        manager->certain = false;
        return manager;
    }
    return std::nullopt;
}

std::optional<TPortHolder> FindProcess(const std::string& name) {
    std::optional<TPortHolder> found;
    ForEachOtherProcess([&](int pid) {
        if (CommandName(pid) != name) return false;
        found = TPortHolder{pid, name, true};
        return true;
    });
    return found;
}

// error must be the errno of the failed open; it is not looked at when the result is
// kNotCharDevice.
TPortDiagnosis DiagnoseOpenFailure(const std::string& commPort, TPortOpenResult result, int error) {
    const std::string path = ResolvePortName(commPort);
    TPortDiagnosis d;
    auto say = [&](TPortProblem problem, const std::string& reason) {
        d.problem = problem;
        d.line = "Kan inte \xF6ppna " + DescribePort(commPort) + ": " + reason;  // öppna
    };
    if (result == TPortOpenResult::kNotCharDevice) {
        struct stat st;
        const bool file = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        say(TPortProblem::kNotSerial, file ? "det \xE4r ingen serieport utan en vanlig fil."
                                           : "det \xE4r ingen serieport.");
        return d;
    }
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            // The path is missing, yet a link can be read there: the name still exists but its
            // device does not, as after unplugging.
            if (!LinkTarget(path).empty()) {
                say(TPortProblem::kMissing, "enheten som l\xE4nken pekar p\xE5 finns inte (\xE4r modemet urkopplat?).");
            } else {
                say(TPortProblem::kMissing, "porten finns inte.");
            }
            break;
        case EACCES:
        case EPERM: {
            // Empty for dialout, or when the group cannot be found; the remark about another group
            // is then left out.
            const std::string group = OtherDeviceGroup(path);
            say(TPortProblem::kNotAllowed,
                "du f\xE5r inte anv\xE4nda porten. Serieportar \xE4r till f\xF6r gruppen dialout: sudo adduser " +
                    UserName() + " dialout, och logga sedan in igen" +
                    (group.empty() ? "." : " (den h\xE4r enheten tillh\xF6r gruppen " + group + ")."));
            break;
        }
        // open reports a terminal in exclusive use as EBUSY, and a non-blocking flock reports a
        // lock held elsewhere as EWOULDBLOCK; to the user both mean that the port is taken.
        case EBUSY:
        case EWOULDBLOCK: {
            d.holder = FindPortHolder(path);
            if (!d.holder) {
                say(TPortProblem::kHeld, "porten anv\xE4nds av ett annat program.");
            } else if (d.holder->name == "ringlova") {
                say(TPortProblem::kHeld, "porten anv\xE4nds av Ringlova (pid " + std::to_string(d.holder->pid) +
                                             "): Ringlova k\xF6rs redan.");
            } else if (d.holder->name == "ModemManager") {
                say(TPortProblem::kHeld, std::string("porten anv\xE4nds ") + (d.holder->certain ? "" : "troligen ") +
                                             "av ModemManager (pid " + std::to_string(d.holder->pid) +
                                             "). H\xE5ll ModemManager borta fr\xE5n modemet med udev-regeln " +
                                             kModemManagerRule + ".");
            } else {
                say(TPortProblem::kHeld, "porten anv\xE4nds av ett annat program: " + d.holder->name + " (pid " +
                                             std::to_string(d.holder->pid) + ").");
            }
            break;
        }
        case ENXIO:
        case ENODEV:
        case EIO:
            say(TPortProblem::kNotSerial, "ingen serieport svarar d\xE4r (ingen h\xE5rdvara bakom enheten).");
            break;
        default:
            say(TPortProblem::kOther, ErrnoText(error) + ".");
            break;
    }
    return d;
}

}  // namespace ringlova
