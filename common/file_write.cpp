#include "common/file_write.h"

#include "common/io_error.h"
#include "common/unique_fd.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ringlova {

namespace {

constexpr const char* kCannotCreate = "kan inte skapa";
constexpr const char* kCannotWrite = "kan inte skriva";

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: symbolic links followed, each relative one
// from the directory of the link. A link to nothing gives the path it points to.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(n));
        current = target.front() == '/' ? target : DirectoryOf(current) + "/" + target;
    }
    ThrowIoError(kCannotWrite, path, ELOOP);
}

}  // namespace

int WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            return ENOSPC;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path) {
    if (const int err = WriteAllBytes(fd, bytes)) ThrowIoError(kCannotWrite, path, err);
}

int SyncData(int fd) {
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

PendingReplace::PendingReplace(std::string path, std::string target, std::string temp)
    : path_(std::move(path)), target_(std::move(target)), temp_(std::move(temp)) {}

PendingReplace::PendingReplace(PendingReplace&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})) {}

PendingReplace::~PendingReplace() { Discard(); }

PendingReplace PendingReplace::Write(const std::string& path, std::string_view bytes, const std::string& tempPath,
                                     mode_t newMode) {
    // Through a symbolic link the file it points to is replaced, in its own
    // directory (a rename cannot cross file systems); the link stays a link.
    std::string target = FollowLinks(path);
    std::string temp = target == path ? tempPath : DirectoryOf(target) + "/" + BaseName(tempPath);
    // The new file keeps the old one's permissions (a private name base stays private).
    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    UniqueFd fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, hadFile ? 0600 : newMode));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, temp, errno);
    PendingReplace pending(path, std::move(target), temp);  // removes the temp file should a step fail
    if (hadFile && ::fchmod(fd.get(), old.st_mode & 07777) != 0) ThrowIoError(kCannotWrite, path, errno);
    FillAndClose(fd.Release(), bytes, path);
    return pending;
}

PendingReplace PendingReplace::WritePrivate(const std::string& path, std::string_view bytes,
                                            const std::string& shownName) {
    const std::string& name = shownName.empty() ? path : shownName;
    // mkstemp makes the file 0600 before a byte is in it, under a name no one
    // else can have made ready for us.
    std::string temp = DirectoryOf(path) + "/.ringlova-private.XXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) ThrowIoError(kCannotWrite, name, errno);
    PendingReplace pending(name, path, temp);
    FillAndClose(fd.Release(), bytes, name);
    return pending;
}

void PendingReplace::FillAndClose(int fd, std::string_view bytes, const std::string& name) {
    int err = WriteAllBytes(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ThrowIoError(kCannotWrite, name, err);
}

void PendingReplace::Commit() {
    if (temp_.empty()) return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        Discard();
        ThrowIoError(kCannotWrite, path_, err);
    }
    temp_.clear();
    // Make the rename itself durable; a failure here loses nothing already written.
    UniqueFd dir(OpenRetrying(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void PendingReplace::Discard() {
    if (temp_.empty()) return;
    ::unlink(temp_.c_str());
    temp_.clear();
}

void ReplaceFileContent(const std::string& path, std::string_view bytes, const std::string& tempPath) {
    PendingReplace::Write(path, bytes, tempPath).Commit();
}

}  // namespace ringlova
