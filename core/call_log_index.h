#pragma once
// The call log as the log viewer shows it: where each line of ringlova.log
// starts, found once and then kept up to date at the price of what changed,
// with the lines' bytes read from the file only when they are wanted. A log
// of a million calls (82 MB) costs the index 4 MB; the bytes stay on disk.
//
// Update() looks at the file through a FileWatch: when nothing changed it is a
// stat and a look at the change notifications; when the file only grew, just
// the new bytes are read (together with the last bytes already known, which
// must still be there: a file rewritten in place with more content is thereby
// told from one that grew); anything else (emptied, shorter, replaced, edited
// in place at the same size) reads and indexes the file afresh.
//
// The lines are those of the common text-file rules: a line ends at CR (an LF
// right after it belongs to the line end), a lone LF is an ordinary character,
// 0x1A ends the text, and a last line without a line end counts.
//
// The file is open only inside Update() and ReadLines(). Thread: one at a
// time; an index built on another thread may be moved to the user-interface
// thread and used there.

#include "common/file_watch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

class CallLogIndex {
public:
    enum class Change { None, Grew, Reindexed };

    CallLogIndex();

    // Creates a missing log empty (EnsureLog) when it looks, then brings the
    // index up to the file. On an IoError (the file cannot be read) the index keeps what it
    // had and the next Update reads the file afresh.
    Change Update();

    std::size_t LineCount() const { return lines_.starts.Size(); }

    // True when the log has no lines or its first line is empty.
    bool FirstLineEmpty() const { return LineCount() == 0 || lines_.firstLineEmpty; }

    // Lines first to first + count - 1 (fewer at the end of the index), as the
    // file holds them now, without their line ends. Rows the file no longer
    // holds come back empty. Raises IoError when the file cannot be read.
    std::vector<std::string> ReadLines(std::size_t first, std::size_t count) const;

    // The lines of the given rows (in the order given), read with the file
    // opened once; rows beyond the index or no longer in the file come back
    // empty. Raises IoError when the file cannot be read.
    std::vector<std::string> ReadRows(const std::vector<std::size_t>& rows) const;

    // Hands every line from row `first` to the end of the index to `visit`
    // (its row and its bytes without the line end), in order, reading the
    // file a large piece at a time: the way to look at every call without
    // holding the log in memory. Raises IoError when the file cannot be read.
    void ForEachLine(std::size_t first, const std::function<void(std::size_t row, std::string_view line)>& visit) const;

    // Forgets everything: no lines, and the next Update reads afresh.
    void Clear();

private:
    // Line starts as 32-bit offsets, with the rows where the offsets pass each
    // further 4 GiB kept aside.
    class LineStarts {
    public:
        void Push(std::uint64_t offset);
        std::uint64_t At(std::size_t row) const;
        std::size_t Size() const { return low_.size(); }
        void Reserve(std::size_t rows) { low_.reserve(rows); }

    private:
        std::vector<std::uint32_t> low_;
        std::vector<std::size_t> wraps_;  // wraps_[k]: the first row at or beyond (k + 1) * 4 GiB
    };

    // What is known of the file's bytes.
    struct Lines {
        LineStarts starts;
        bool firstLineEmpty = true;
        bool lineOpen = false;     // the last line has not ended yet
        bool afterCr = false;      // the last byte seen ended a line: an LF next belongs to it
        bool ended = false;        // 0x1A seen: nothing after it counts
        std::uint64_t textEnd = 0;  // where the last line's bytes end
        std::uint64_t size = 0;     // bytes of the file looked at
        std::string tail;           // the last of those, to be found again when the file grows

        void Feed(const char* bytes, std::size_t length);
    };

    static Lines IndexAfresh(int fd, std::uint64_t size);
    bool Extend(int fd, std::uint64_t size);
    std::uint64_t EndOfLine(std::size_t row) const;

    FileWatch watch_;  // its last read is what the lines describe, if anything
    Lines lines_;
};

}  // namespace ringlova
