#include "core/call_log_csv.h"

#include "common/cp1252.h"
#include "common/file_write.h"
#include "common/io_error.h"
#include "core/call_history.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace ringlova {

namespace {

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

// Where the records go: standard output as they come, or a file whose new
// content is put in place only when complete (the program's one way to
// replace a file: a temporary file beside it, then the rename).
class Output {
public:
    explicit Output(const std::string& path) : path_(path) {}

    void Add(std::string_view bytes) {
        buffer_ += bytes;
        if (path_ == "-" && buffer_.size() >= kFlushAt) Flush();
    }

    void Finish() {
        if (path_ == "-") {
            Flush();
            return;
        }
        try {
            ReplaceFileContent(path_, buffer_, path_ + ".tmp");
        } catch (const IoError& e) {
            // The file's name is the system's (UTF-8); the program's texts are CP1252.
            std::string text = e.what();
            if (const auto at = text.find(path_); at != std::string::npos) text.replace(at, path_.size(), Utf8ToCp1252(path_));
            throw IoError(text);
        }
    }

private:
    void Flush() {
        WriteAllOrRaise(STDOUT_FILENO, buffer_, "standard ut");
        buffer_.clear();
    }

    std::string path_;
    std::string buffer_;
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
    out.Add(kCsvHeader);
    std::size_t records = 0;
    auto add = [&](std::string_view line) {
        out.Add(CsvRecord(line, currentYear));
        ++records;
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
    out.Finish();
    return records;
}

}  // namespace ringlova
