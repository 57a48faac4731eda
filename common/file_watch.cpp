#include "common/file_watch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace ringlova {

namespace {

// Everything that can change what a read of the file gives, and its going away.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

FileStamp StampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// The clock file times are taken from: a later write is stamped no earlier
// than what this gives now.
timespec FileClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.SameFile(b) && a.size == b.size && SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

std::optional<FileStamp> StampOfPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

std::optional<FileStamp> StampOfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return StampOf(st);
}

FileWatch::FileWatch(std::string path, Notification notification)
    : path_(std::move(path)), notification_(notification == Notification::Kernel) {}

FileWatch::~FileWatch() {
    if (notify_ >= 0) ::close(notify_);
}

FileWatch::FileWatch(FileWatch&& other) noexcept
    : path_(std::move(other.path_)),
      notification_(other.notification_),
      notify_(std::exchange(other.notify_, -1)),
      watch_(std::exchange(other.watch_, -1)),
      noticed_(other.noticed_),
      trusted_(other.trusted_),
      armedAt_(other.armedAt_),
      watched_(std::move(other.watched_)),
      read_(std::move(other.read_)) {}

FileWatch& FileWatch::operator=(FileWatch&& other) noexcept {
    if (this != &other) {
        if (notify_ >= 0) ::close(notify_);
        path_ = std::move(other.path_);
        notification_ = other.notification_;
        notify_ = std::exchange(other.notify_, -1);
        watch_ = std::exchange(other.watch_, -1);
        noticed_ = other.noticed_;
        trusted_ = other.trusted_;
        armedAt_ = other.armedAt_;
        watched_ = std::move(other.watched_);
        read_ = std::move(other.read_);
    }
    return *this;
}

void FileWatch::Arm() {
    armedAt_ = FileClockNow();
    if (notify_ < 0 && notification_) notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ >= 0) {
        Drain();
        const int previous = watch_;
        watch_ = ::inotify_add_watch(notify_, path_.c_str(), kWatchMask);
        // The watch stays on the file it was set on; a file put in its place
        // gets a watch of its own and the old one is of no more use.
        if (previous >= 0 && previous != watch_) ::inotify_rm_watch(notify_, previous);
    }
    watched_ = watch_ >= 0 ? StampOfPath(path_) : std::nullopt;
    noticed_ = false;
    read_.reset();
}

void FileWatch::Read(const FileStamp& stamp) {
    read_ = stamp;
    // Without notification the stamp must tell every later change by itself:
    // it can when the file's last change lies in a tick of the file clock that
    // had ended before the watch was armed.
    // A file put in place between the arming and the read is not the one watched.
    const bool watched = watched_ && watched_->SameFile(stamp);
    trusted_ = watched || Before(stamp.changed, armedAt_);
}

bool FileWatch::MayHaveChanged() {
    if (!read_) return true;
    Drain();
    if (noticed_ || !trusted_) return true;
    const std::optional<FileStamp> now = StampOfPath(path_);
    return !now || !(*now == *read_);
}

void FileWatch::Drain() {
    if (notify_ < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(notify_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // EAGAIN: nothing more queued
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->wd == watch_ || (event->mask & IN_Q_OVERFLOW)) noticed_ = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace ringlova
