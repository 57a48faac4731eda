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
constexpr const char* kCannotOpen = "kan inte \xF6ppna";   // öppna
constexpr const char* kCannotRead = "kan inte l\xE4sa";    // läsa
constexpr const char* kCannotCreate = "kan inte skapa";
constexpr const char* kCannotWrite = "kan inte skriva";

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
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

std::string ErrnoText(int err) {
    char buf[256];
    // GNU strerror_r returns the text, which may or may not be in buf.
    return std::string(::strerror_r(err, buf, sizeof buf));
}

void ThrowIoError(const char* what, const std::string& path, int err) {
    throw IoError(std::string(what) + " " + path + ": " + ErrnoText(err));
}

std::optional<std::string> TryReadFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) return std::nullopt;
    return ReadAll(fd.get(), path);
}

std::string ReadFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) ThrowIoError(kCannotOpen, path, errno);
    return ReadAll(fd.get(), path);
}

bool CanOpenForReading(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY));
    return fd.get() >= 0;
}

void CreateEmptyFile(const std::string& path) {
    Fd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, path, errno);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void EnsureFile(const std::string& path) {
    if (!CanOpenForReading(path)) CreateEmptyFile(path);
}

void AppendToFile(const std::string& path, std::string_view bytes) {
    Fd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotWrite, path, errno);
    WriteAll(fd.get(), bytes, path);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& tempPath) {
    {
        Fd fd(OpenRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
        if (fd.get() < 0) ThrowIoError(kCannotCreate, tempPath, errno);
        try {
            WriteAll(fd.get(), bytes, path);
            if (::fsync(fd.get()) != 0) ThrowIoError(kCannotWrite, path, errno);
            if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
        } catch (...) {
            ::unlink(tempPath.c_str());
            throw;
        }
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tempPath.c_str());
        ThrowIoError(kCannotWrite, path, err);
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    Fd dir(OpenRetrying(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY));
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
