/*
 * Both edits open a file that must already exist (no O_CREAT) and pass the bytes to one pwrite at
 * offset 0. They differ in whether the old contents are cut away first and whether the times are
 * put back afterwards.
 */
#include "tests/support/file_edits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace ringlova::test {

namespace {

void WriteAt(int fd, const std::string& bytes, const std::string& path) {
    // A short write counts as a failure too. The descriptor is closed here because the throw skips
    // the caller's own close.
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

void WriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    WriteAt(fd, bytes, path);
    ::close(fd);
}

void OverwriteKeepingTheTime(const std::string& path, const std::string& bytes) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) throw std::runtime_error("cannot examine " + path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    WriteAt(fd, bytes, path);
    // Read before the write, which itself moves the modification time, and set again after it.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const int rc = ::futimens(fd, times);
    ::close(fd);
    if (rc != 0) throw std::runtime_error("cannot set the times of " + path);
}

}  // namespace ringlova::test
