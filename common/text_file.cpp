#include "common/text_file.h"

#include "common/io_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

// The messages say in Swedish what the program tried to do with the file.
constexpr const char* kCannotRead = "kan inte l\xE4sa";    // läsa
constexpr const char* kCannotCreate = "kan inte skapa";
constexpr const char* kCannotWrite = "kan inte skriva";

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the result: a failed close can mean lost data.
    int Close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string ReadAll(int fd, const std::string& path) {
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return out;
        } else if (errno != EINTR) {
            ThrowIoError(kCannotRead, path, errno);
        }
    }
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            ThrowIoError(kCannotWrite, path, errno);
        }
    }
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

void ThrowIoError(const char* what, const std::string& path, int err) {
    throw IoError(std::string(what) + " " + path + ": " + ErrnoText(err));
}

std::optional<std::string> TryReadFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError(kCannotRead, path, errno);
    }
    return ReadAll(fd.get(), path);
}

std::string ReadFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) ThrowIoError(kCannotRead, path, errno);
    return ReadAll(fd.get(), path);
}

bool FileMissing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

void CreateMissingFile(const std::string& path) {
    // No O_TRUNC: a file that appeared since the caller looked keeps its bytes.
    Fd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, path, errno);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void CreateEmptyFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, path, errno);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void EnsureFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() >= 0) return;
    if (errno != ENOENT) ThrowIoError(kCannotRead, path, errno);
    CreateMissingFile(path);
}

bool EndsWithLineEnd(std::string_view text) {
    if (text.empty() || text.back() == '\r') return true;
    return text.size() >= 2 && text.substr(text.size() - 2) == kLineEnd;
}

namespace {

// The file's last two bytes (fewer when it is shorter).
std::string Tail(int fd, off_t size) {
    char last[2];
    const off_t from = size >= 2 ? size - 2 : 0;
    ssize_t n;
    do {
        n = ::pread(fd, last, static_cast<std::size_t>(size - from), from);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? std::string(last, static_cast<std::size_t>(n)) : std::string();
}

// Appends all of the bytes or none: a write that fails part-way (a full disk, a
// file-size limit) is cut back to the length the file had before, so the next
// append never continues a fragment.
void AppendAllOrNothing(const std::string& path, std::string_view bytes, bool wholeLines) {
    // Read access only to look at the last line; a file we may only write to
    // is appended to without that look.
    Fd fd(OpenRetrying(path.c_str(), (wholeLines ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, 0666));
    bool canLook = wholeLines;
    if (fd.get() < 0 && wholeLines && errno == EACCES) {
        fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        canLook = false;
    }
    if (fd.get() < 0) ThrowIoError(kCannotWrite, path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ThrowIoError(kCannotWrite, path, errno);
    const off_t oldSize = st.st_size;
    std::string withLineEnd;
    if (canLook && S_ISREG(st.st_mode) && !EndsWithLineEnd(Tail(fd.get(), oldSize))) {
        withLineEnd.reserve(kLineEnd.size() + bytes.size());
        withLineEnd.append(kLineEnd).append(bytes);
        bytes = withLineEnd;
    }
    try {
        WriteAll(fd.get(), bytes, path);
    } catch (const IoError&) {
        if (S_ISREG(st.st_mode)) {
            // Should even this fail, AppendLines still starts its next line afresh.
            [[maybe_unused]] const int cut = ::ftruncate(fd.get(), oldSize);
        }
        throw;
    }
    if (fd.Close() != 0) {
        // Some file systems report a failed write only at close; the bytes that
        // did reach the file must go as well.
        const int err = errno;
        if (S_ISREG(st.st_mode)) {
            [[maybe_unused]] const int cut = ::truncate(path.c_str(), oldSize);
        }
        ThrowIoError(kCannotWrite, path, err);
    }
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

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view bytes) { AppendAllOrNothing(path, bytes, false); }

void AppendLines(const std::string& path, std::string_view lines) { AppendAllOrNothing(path, lines, true); }

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& tempPath) {
    // Through a symbolic link the file it points to is replaced, in its own
    // directory (a rename cannot cross file systems); the link stays a link.
    const std::string target = FollowLinks(path);
    const std::string temp = target == path ? tempPath : DirectoryOf(target) + "/" + BaseName(tempPath);
    // The new file keeps the old one's permissions (a private name base stays private).
    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    {
        Fd fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
        if (fd.get() < 0) ThrowIoError(kCannotCreate, temp, errno);
        try {
            if (hadFile && ::fchmod(fd.get(), old.st_mode & 07777) != 0) ThrowIoError(kCannotWrite, path, errno);
            WriteAll(fd.get(), bytes, path);
            if (::fsync(fd.get()) != 0) ThrowIoError(kCannotWrite, path, errno);
            if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        ThrowIoError(kCannotWrite, path, err);
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    Fd dir(OpenRetrying(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    ReplaceFile(path, bytes, path + ".tmp");
}

std::string_view TextContent(std::string_view bytes) {
    auto eof = bytes.find(kEndOfFile);
    return eof == std::string_view::npos ? bytes : bytes.substr(0, eof);
}

std::string_view LineReader::ReadLineView() {
    if (AtEnd()) return {};
    auto cr = text_.find('\r', pos_);
    std::string_view line;
    if (cr == std::string_view::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, cr - pos_);
        pos_ = cr + 1;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    return line;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    LineReader reader(bytes);
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLineView());
    return lines;
}

}  // namespace ringlova
