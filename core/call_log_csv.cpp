#include "core/call_log_csv.h"

#include "common/cp1252.h"
#include "common/io_error.h"
#include "core/call_history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

constexpr const char* kCannotWrite = "kan inte skriva";
constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::size_t kRowsAtATime = 4096;

void AppendUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    const char16_t ch = Cp1252ToUnicode(byte);
    if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (ch & 0x3F));
}

// The field in UTF-8, in quotes (its own doubled) when it holds a comma, a
// quote or a line end.
void AppendField(std::string& out, std::string_view cp1252) {
    const bool quoted = cp1252.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    for (char c : cp1252) {
        if (c == '"') out += '"';
        AppendUtf8(out, static_cast<unsigned char>(c));
    }
    if (quoted) out += '"';
}

// The system's name of the file, for a CP1252 error text.
std::string Shown(const std::string& path) { return path == "-" ? "standard ut" : Utf8ToCp1252(path); }

// Where the records go: standard output, or a new file beside the target
// that takes its place at the end.
class Output {
public:
    explicit Output(const std::string& path) : path_(path) {
        if (path == "-") {
            fd_ = STDOUT_FILENO;
            return;
        }
        temp_ = path + ".XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0) ThrowIoError(kCannotWrite, Shown(path_), errno);
        // mkostemp makes the file for its owner only; an export is an ordinary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    ~Output() {
        if (!temp_.empty()) {
            ::close(fd_);
            ::unlink(temp_.c_str());
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void Commit() {
        if (temp_.empty()) return;
        if (::fsync(fd_) != 0) Fail(errno);
        if (::close(fd_) != 0) {
            const int err = errno;
            fd_ = -1;
            Fail(err);
        }
        fd_ = -1;
        if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
        temp_.clear();
    }

private:
    [[noreturn]] void Fail(int err) { ThrowIoError(kCannotWrite, Shown(path_), err); }

    std::string path_;
    std::string temp_;  // while the file is being written
    int fd_ = -1;
};

}  // namespace

std::string CsvRecord(std::string_view line, int currentYear) {
    const LogLineFields fields = SplitLogLine(line);
    std::string record;
    record.reserve(96);
    AppendField(record, fields.number);
    record += ',';
    if (const std::optional<CallDate> date = LineDate(fields.date, currentYear)) {
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year, date->month, date->day);
        record += iso;
    } else {
        AppendField(record, fields.date);
    }
    record += ',';
    AppendField(record, fields.time);
    record += ',';
    AppendField(record, fields.name);
    record += ',';
    AppendField(record, fields.locality);
    record += "\r\n";
    return record;
}

std::size_t ExportCsv(const CallLogIndex& index, const CsvRows& rows, int currentYear, const std::string& path) {
    Output out(path);
    std::string buffer(kCsvHeader);
    std::size_t records = 0;
    auto add = [&](std::string_view line) {
        buffer += CsvRecord(line, currentYear);
        ++records;
        if (buffer.size() >= kFlushAt) {
            out.Write(buffer);
            buffer.clear();
        }
    };
    if (rows.all && !rows.newestFirst) {
        index.ForEachLine(0, [&](std::size_t, std::string_view line) { add(line); });
    } else {
        std::vector<std::uint32_t> all;
        const std::vector<std::uint32_t>* chosen = &rows.rows;
        if (rows.all) {
            all.resize(index.LineCount());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
            chosen = &all;
        }
        const std::size_t count = chosen->size();
        for (std::size_t done = 0; done < count; done += kRowsAtATime) {
            const std::size_t n = std::min(kRowsAtATime, count - done);
            // A piece of the chosen rows in file order: from the end when the newest go first.
            const std::size_t from = rows.newestFirst ? count - done - n : done;
            const std::uint32_t low = (*chosen)[from];
            const std::uint32_t high = (*chosen)[from + n - 1];
            std::vector<std::string> lines;
            if (high - low + 1 <= 4 * n) {
                // Close together: one read of the stretch.
                const std::vector<std::string> stretch = index.ReadLines(low, high - low + 1);
                lines.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t at = (*chosen)[from + i] - low;
                    lines.push_back(at < stretch.size() ? stretch[at] : std::string());
                }
            } else {
                lines = index.ReadRows(std::vector<std::size_t>(chosen->begin() + static_cast<std::ptrdiff_t>(from),
                                                                chosen->begin() + static_cast<std::ptrdiff_t>(from + n)));
            }
            if (rows.newestFirst) std::reverse(lines.begin(), lines.end());
            for (const std::string& line : lines) add(line);
        }
    }
    out.Write(buffer);
    out.Commit();
    return records;
}

}  // namespace ringlova
