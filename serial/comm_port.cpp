#include "serial/comm_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ringlova {

namespace {

// Ports still open, with the settings to give back. Never destroyed, so that the
// exit handler can run after other statics are gone.
struct OpenPorts {
    struct Entry {
        int fd;
        termios original;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

OpenPorts& Registry() {
    static OpenPorts* ports = new OpenPorts;
    return *ports;
}

void RestoreAllAtExit() {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    for (const auto& e : r.entries) {
        ::tcsetattr(e.fd, TCSANOW, &e.original);
        ::ioctl(e.fd, TIOCNXCL);
    }
    r.entries.clear();
}

void Remember(int fd, const termios& original) {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(RestoreAllAtExit); });
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    r.entries.push_back({fd, original});
}

bool Forget(int fd, termios& original) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.entries.begin(), r.entries.end(), [fd](const auto& e) { return e.fd == fd; });
    if (it == r.entries.end()) return false;
    original = it->original;
    r.entries.erase(it);
    return true;
}

bool SpeedFor(int baud, speed_t& speed) {
    static const struct {
        int baud;
        speed_t speed;
    } kSpeeds[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& s : kSpeeds) {
        if (s.baud == baud) {
            speed = s.speed;
            return true;
        }
    }
    return false;
}

bool IsComName(const std::string& name, int& number) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name[3] == '0') return false;
    number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 100000) return false;
        number = number * 10 + (name[i] - '0');
    }
    return true;
}

}  // namespace

std::string ResolvePortName(const std::string& commPort) {
    int number;
    if (!IsComName(commPort, number)) return commPort;
    struct stat st;
    // lstat: a symlink counts even when its target is missing, so an unplugged
    // USB modem gives an error instead of quietly opening another port.
    if (::lstat(commPort.c_str(), &st) == 0) return commPort;
    return "/dev/ttyS" + std::to_string(number - 1);
}

TPortOpenResult OpenPort(const std::string& commPort, int& fd, int* error) {
    const std::string path = ResolvePortName(commPort);
    int f;
    do {
        f = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (f < 0 && errno == EINTR);
    if (f < 0) {
        if (error) *error = errno;
        return TPortOpenResult::kCannotOpen;
    }

    struct stat st;
    if (::fstat(f, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(f);
        return TPortOpenResult::kNotCharDevice;
    }
    // The lock is what other serial programs check; TIOCEXCL then keeps out
    // opens that do not lock (it does not stop root, hence the lock first).
    int rc;
    do {
        rc = ::flock(f, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (error) *error = errno;
        ::close(f);
        return TPortOpenResult::kCannotOpen;
    }
    ::ioctl(f, TIOCEXCL);  // fails on devices that are not terminals: no matter

    termios original;
    if (::tcgetattr(f, &original) == 0) Remember(f, original);
    fd = f;
    return TPortOpenResult::kOpened;
}

void ApplyPortSettings(int fd, const TPortSettings& settings) {
    termios t;
    if (::tcgetattr(fd, &t) != 0) return;
    const tcflag_t originalSize = t.c_cflag & CSIZE;
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    // CLOCAL: a modem that drops carrier must not hang up our side of the line.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    t.c_cflag |= CLOCAL | CREAD;
    switch (settings.ByteSize) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        default: t.c_cflag |= originalSize; break;
    }
    switch (settings.Parity) {
        case pNone: break;
        case pOdd: t.c_cflag |= PARENB | PARODD; break;
        case pEven: t.c_cflag |= PARENB; break;
        case pMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case pSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    // POSIX has no one and a half: CSTOPB gives it on a line of 5 data bits.
    if (settings.StopBits == sb1_5 || settings.StopBits == sb2_0) t.c_cflag |= CSTOPB;
    speed_t speed;
    if (SpeedFor(settings.BaudRate, speed)) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    // A read returns what is there and never waits; with VMIN 0 an empty read
    // would look like end of file, so keep VMIN 1 (the descriptor is
    // non-blocking, so an empty read gives EAGAIN).
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
}

void ClosePort(int fd) {
    termios original;
    if (Forget(fd, original)) ::tcsetattr(fd, TCSANOW, &original);
    // Cleared before closing: on some devices the exclusive mode outlives the
    // process that set it.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

void PurgeInput(int fd) { ::tcflush(fd, TCIFLUSH); }

void PurgeOutput(int fd) { ::tcflush(fd, TCOFLUSH); }

bool IsVanishedDeviceError(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

}  // namespace ringlova
