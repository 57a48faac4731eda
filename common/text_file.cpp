#include "common/text_file.h"

#include "common/file_write.h"
#include "common/io_error.h"
#include "common/unique_fd.h"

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

}  // namespace

void ThrowIoError(const char* what, const std::string& path, int err) {
    throw IoError(std::string(what) + " " + path + ": " + ErrnoText(err));
}

std::optional<std::string> TryReadFile(const std::string& path) {
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError(kCannotRead, path, errno);
    }
    return ReadAll(fd.get(), path);
}

std::string ReadFile(const std::string& path) {
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY));
    if (fd.get() < 0) ThrowIoError(kCannotRead, path, errno);
    return ReadAll(fd.get(), path);
}

bool FileMissing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

void CreateMissingFile(const std::string& path) {
    // No O_TRUNC: a file that appeared since the caller looked keeps its bytes.
    UniqueFd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, path, errno);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void CreateEmptyFile(const std::string& path) {
    UniqueFd fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) ThrowIoError(kCannotCreate, path, errno);
    if (fd.Close() != 0) ThrowIoError(kCannotWrite, path, errno);
}

void EnsureFile(const std::string& path) {
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY));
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
void AppendAllOrNothing(const std::string& path, std::string_view bytes, bool wholeLines, mode_t createMode) {
    // Read access only to look at the last line; a file we may only write to
    // is appended to without that look.
    UniqueFd fd(OpenRetrying(path.c_str(), (wholeLines ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, createMode));
    bool canLook = wholeLines;
    if (fd.get() < 0 && wholeLines && errno == EACCES) {
        fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, createMode);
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
    // The append counts as done only once its bytes are on the disk: a line
    // the window showed must survive a power cut right after it.
    int err = WriteAllBytes(fd.get(), bytes);
    if (err == 0 && S_ISREG(st.st_mode)) err = SyncData(fd.get());
    if (err != 0) {
        if (S_ISREG(st.st_mode)) {
            // Should even this fail, AppendLines still starts its next line afresh.
            [[maybe_unused]] const int cut = ::ftruncate(fd.get(), oldSize);
        }
        ThrowIoError(kCannotWrite, path, err);
    }
    if (fd.Close() != 0) {
        // Some file systems report a failed write only at close; the bytes that
        // did reach the file must go as well.
        const int closeErr = errno;
        if (S_ISREG(st.st_mode)) {
            [[maybe_unused]] const int cut = ::truncate(path.c_str(), oldSize);
        }
        ThrowIoError(kCannotWrite, path, closeErr);
    }
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view bytes, mode_t createMode) {
    AppendAllOrNothing(path, bytes, false, createMode);
}

void AppendLines(const std::string& path, std::string_view lines) { AppendAllOrNothing(path, lines, true, 0666); }

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& tempPath) {
    ReplaceFileContent(path, bytes, tempPath);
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
