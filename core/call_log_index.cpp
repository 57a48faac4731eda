#include "core/call_log_index.h"

#include "common/io_error.h"
#include "common/text_file.h"
#include "core/call_log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ringlova {

namespace {

constexpr const char* kCannotRead = "kan inte l\xE4sa";  // läsa
constexpr std::size_t kChunk = 1 << 20;                 // bytes read at a time when indexing afresh
constexpr std::size_t kTailLength = 256;                // known bytes checked again when the file grows
constexpr std::uint64_t kTypicalLine = 82;              // a call's line and its line end

class ReadFd {
public:
    ReadFd() {
        do {
            fd_ = ::open(kCallLogFile, O_RDONLY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
    }
    ~ReadFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Up to `length` bytes from `offset`; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* into, std::size_t length, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ThrowIoError(kCannotRead, kCallLogFile, errno);
        }
    }
    return done;
}

// A line's bytes up to the next line's start hold its line end, CR or CR LF.
std::string_view WithoutLineEnd(std::string_view line) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == kLineEnd) return line.substr(0, line.size() - 2);
    if (!line.empty() && line.back() == '\r') return line.substr(0, line.size() - 1);
    return line;
}

}  // namespace

void CallLogIndex::LineStarts::Push(std::uint64_t offset) {
    // Grown by a quarter, not doubled: a million-line log gains its calls
    // without the index jumping to room for two million.
    if (low_.size() == low_.capacity()) low_.reserve(low_.capacity() + low_.capacity() / 4 + 1024);
    while ((offset >> 32) > wraps_.size()) wraps_.push_back(low_.size());
    low_.push_back(static_cast<std::uint32_t>(offset));
}

std::uint64_t CallLogIndex::LineStarts::At(std::size_t row) const {
    const auto high = static_cast<std::uint64_t>(std::upper_bound(wraps_.begin(), wraps_.end(), row) - wraps_.begin());
    return (high << 32) | low_[row];
}

CallLogIndex::CallLogIndex() : watch_(kCallLogFile) {}

CallLogIndex::Change CallLogIndex::Update() {
    if (!watch_.MayHaveChanged()) return Change::None;
    // What was last read; arming forgets it, so that a failed read below leaves
    // nothing to extend and the next Update reads afresh.
    const std::optional<FileStamp> last = watch_.LastRead();
    EnsureLog();
    watch_.Arm();  // before the read: whatever is written from now on is noticed
    ReadFd fd;
    if (fd.get() < 0) {
        // Not readable even after EnsureLog (another program was quicker):
        // shown as an empty log, and looked at again next time.
        Clear();
        return Change::Reindexed;
    }
    const std::optional<FileStamp> stamp = StampOfDescriptor(fd.get());
    if (!stamp) ThrowIoError(kCannotRead, kCallLogFile, errno);
    const auto size = static_cast<std::uint64_t>(stamp->size);
    Change change = Change::Reindexed;
    const bool grown = last && stamp->SameFile(*last) && stamp->size > last->size;
    if (grown && Extend(fd.get(), size)) {
        change = Change::Grew;
    } else {
        lines_ = IndexAfresh(fd.get(), size);
    }
    watch_.Read(*stamp);
    return change;
}

// Built aside and taken only once the whole file was read, so that a failed
// read leaves the lines as they were.
CallLogIndex::Lines CallLogIndex::IndexAfresh(int fd, std::uint64_t size) {
    Lines lines;
    lines.starts.Reserve(static_cast<std::size_t>(size / kTypicalLine + 1));
    std::string buffer(kChunk, '\0');
    for (;;) {
        const std::size_t n = ReadAt(fd, buffer.data(), buffer.size(), lines.size);
        if (n == 0) break;
        lines.Feed(buffer.data(), n);
        if (lines.ended) break;  // nothing after 0x1A is ever seen
    }
    return lines;
}

bool CallLogIndex::Extend(int fd, std::uint64_t size) {
    // The known tail and everything after it, in one read.
    const std::string& tail = lines_.tail;
    const std::uint64_t from = lines_.size - tail.size();
    std::string bytes(static_cast<std::size_t>(size - from), '\0');
    bytes.resize(ReadAt(fd, bytes.data(), bytes.size(), from));
    if (bytes.size() < tail.size() || bytes.compare(0, tail.size(), tail) != 0) return false;  // rewritten
    lines_.Feed(bytes.data() + tail.size(), bytes.size() - tail.size());
    return true;
}

void CallLogIndex::Lines::Feed(const char* bytes, std::size_t length) {
    const std::uint64_t offset = size;
    size += length;
    if (length >= kTailLength) {
        tail.assign(bytes + length - kTailLength, kTailLength);
    } else {
        tail.append(bytes, length);
        if (tail.size() > kTailLength) tail.erase(0, tail.size() - kTailLength);
    }
    if (ended) return;

    const char* p = bytes;
    const char* end = bytes + length;
    if (const void* eof = std::memchr(bytes, kEndOfFile, length)) {
        end = static_cast<const char*>(eof);
        ended = true;
    }
    if (afterCr && p < end) {
        if (*p == '\n') ++p;
        afterCr = false;
    }
    while (p < end) {
        if (!lineOpen) {
            if (starts.Size() == 0) firstLineEmpty = *p == '\r';
            starts.Push(offset + static_cast<std::uint64_t>(p - bytes));
            lineOpen = true;
        }
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (!cr) break;
        lineOpen = false;
        p = cr + 1;
        if (p == end) {
            afterCr = true;
        } else if (*p == '\n') {
            ++p;
        }
    }
    textEnd = offset + static_cast<std::uint64_t>(end - bytes);
}

std::uint64_t CallLogIndex::EndOfLine(std::size_t row) const {
    return row + 1 < LineCount() ? lines_.starts.At(row + 1) : lines_.textEnd;
}

std::vector<std::string> CallLogIndex::ReadLines(std::size_t first, std::size_t count) const {
    std::vector<std::string> lines;
    if (first >= LineCount() || count == 0) return lines;
    const std::size_t last = std::min(LineCount(), first + count) - 1;
    const std::uint64_t from = lines_.starts.At(first);
    std::string bytes(static_cast<std::size_t>(EndOfLine(last) - from), '\0');
    ReadFd fd;
    if (fd.get() < 0) ThrowIoError(kCannotRead, kCallLogFile, errno);
    bytes.resize(ReadAt(fd.get(), bytes.data(), bytes.size(), from));
    lines.reserve(last - first + 1);
    for (std::size_t row = first; row <= last; ++row) {
        const std::uint64_t start = lines_.starts.At(row) - from;
        const std::uint64_t end = EndOfLine(row) - from;
        if (start >= bytes.size()) {
            lines.emplace_back();
            continue;
        }
        const std::string_view line(bytes.data() + start,
                                    static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()) - start));
        lines.emplace_back(WithoutLineEnd(line));
    }
    return lines;
}

std::vector<std::string> CallLogIndex::ReadRows(const std::vector<std::size_t>& rows) const {
    std::vector<std::string> lines(rows.size());
    if (rows.empty()) return lines;
    ReadFd fd;
    if (fd.get() < 0) ThrowIoError(kCannotRead, kCallLogFile, errno);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t row = rows[i];
        if (row >= LineCount()) continue;
        const std::uint64_t from = lines_.starts.At(row);
        std::string bytes(static_cast<std::size_t>(EndOfLine(row) - from), '\0');
        bytes.resize(ReadAt(fd.get(), bytes.data(), bytes.size(), from));
        lines[i] = std::string(WithoutLineEnd(bytes));
    }
    return lines;
}

void CallLogIndex::ForEachLine(std::size_t first,
                               const std::function<void(std::size_t row, std::string_view line)>& visit) const {
    if (first >= LineCount()) return;
    ReadFd fd;
    if (fd.get() < 0) ThrowIoError(kCannotRead, kCallLogFile, errno);
    std::string bytes;
    std::size_t row = first;
    while (row < LineCount()) {
        // As many whole lines as fit into one piece, at least one.
        const std::uint64_t from = lines_.starts.At(row);
        std::size_t last = row;
        const std::size_t step = kChunk / kTypicalLine;
        std::size_t probe = std::min(LineCount() - 1, row + step);
        while (probe > row && EndOfLine(probe) - from > kChunk) probe = row + (probe - row) / 2;
        last = std::max(last, probe);
        bytes.resize(static_cast<std::size_t>(EndOfLine(last) - from));
        bytes.resize(ReadAt(fd.get(), bytes.data(), bytes.size(), from));
        for (; row <= last; ++row) {
            const std::uint64_t start = lines_.starts.At(row) - from;
            const std::uint64_t end = std::min<std::uint64_t>(EndOfLine(row) - from, bytes.size());
            if (start >= bytes.size()) {
                visit(row, {});
                continue;
            }
            visit(row, WithoutLineEnd(std::string_view(bytes.data() + start, static_cast<std::size_t>(end - start))));
        }
    }
}

void CallLogIndex::Clear() {
    lines_ = Lines{};
    watch_.Forget();
}

}  // namespace ringlova
