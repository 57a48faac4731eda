#pragma once
// The program's text-file conventions, in one place for every file module:
//  - 8-bit text (CP1252); a line ends at CR, and an LF right after the CR is skipped;
//    a lone LF is an ordinary character;
//  - the byte 0x1A ends the file: nothing after it is ever seen;
//  - reading past the end gives empty text, never an error;
//  - every written line ends with CR LF.
// Files are opened, used and closed within one call; nothing stays open.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ringlova {

inline constexpr char kEndOfFile = '\x1A';
inline constexpr std::string_view kLineEnd = "\r\n";

// Only a missing file counts as absent. A file that is there but cannot be
// opened or read (no permission, a directory, an I/O fault) raises IoError
// ("kan inte l\xE4sa namnbas.dat: Permission denied"), so that nothing ever takes
// it for missing and creates it anew over the user's data.

// The whole file, or nothing when it is missing.
std::optional<std::string> TryReadFile(const std::string& path);

// The whole file; raises IoError when it cannot be opened or read.
std::string ReadFile(const std::string& path);

// True when there is no file of that name (a link to nothing included).
bool FileMissing(const std::string& path);

// Creates the file empty when it is missing. Never truncates: a file that
// appeared since the caller looked keeps its bytes.
void CreateMissingFile(const std::string& path);

// Creates the file empty, or truncates an existing one (the user empties it).
void CreateEmptyFile(const std::string& path);

// Creates the file empty when it is missing; raises IoError when it is there
// but cannot be opened for reading.
void EnsureFile(const std::string& path);

// True when text appended after these bytes starts a line of its own: they are
// empty or their last line is ended (CR, or CR LF; a lone LF is an ordinary
// character).
bool EndsWithLineEnd(std::string_view text);

// Appends the bytes at the end of the file, creating it (with createMode, less
// the umask) when missing. All or nothing: when a write fails part-way (a full
// disk, a file-size limit) the file is cut back to its old length before
// IoError is raised. Durable: the append returns only once its bytes are on
// the disk (fdatasync), so a power cut after it cannot take them.
void AppendToFile(const std::string& path, std::string_view bytes, mode_t createMode = 0666);

// AppendToFile for whole lines: when the file's last line has no line end (a
// write cut short by a crash, a hand edit), a CR LF goes first, so the new
// lines never continue an old fragment.
void AppendLines(const std::string& path, std::string_view lines);

// Replaces the file's content as one step (PendingReplace of common/file_write.h
// in one go): the bytes go to tempPath in the same
// directory, are flushed to disk, and the temp file is renamed over path. On any
// failure path is left exactly as it was and IoError is raised (naming path).
// When path is a symbolic link, the file it points to is replaced, in its own
// directory and with the temp file's name there; the link stays. The new file
// keeps the permissions of the one it replaces.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& tempPath);

// ReplaceFile with "<path>.tmp" as the temp file.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The part of the bytes that counts as text: everything before the first 0x1A.
std::string_view TextContent(std::string_view bytes);

// Reads lines by position. The reader does not own the bytes: they must stay
// alive while it is used.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : text_(TextContent(bytes)) {}

    // True when nothing is left to read.
    bool AtEnd() const { return pos_ >= text_.size(); }

    // The next line without its line end; empty text once the end is reached.
    std::string_view ReadLineView();
    std::string ReadLine() { return std::string(ReadLineView()); }

    // Skips one line.
    void SkipLine() { ReadLineView(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Every line of the text, in order. A last line without a line end counts; an
// empty text has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);

// Collects lines, each ended by CR LF, for one write of the whole file.
class LineWriter {
public:
    LineWriter& Line(std::string_view text) {
        bytes_.append(text);
        bytes_.append(kLineEnd);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace ringlova
