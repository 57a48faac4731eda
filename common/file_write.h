#pragma once
// The one way the program writes bytes to a file and the one way it replaces a
// file's content. Every module that writes uses these, so a short write, an
// interrupted write and a failed flush are handled alike everywhere.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace ringlova {

// Writes all of the bytes to the open descriptor, going on after a short write
// and after EINTR. Returns 0, or the errno of the write that failed. A short
// write sets no errno: the write after it says why the disk took no more
// (ENOSPC, EFBIG); a write that takes nothing at all counts as ENOSPC.
[[nodiscard]] int WriteAllBytes(int fd, std::string_view bytes);

// WriteAllBytes, raising IoError "kan inte skriva <path>: <reason>".
void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path);

// A file's new content in two steps, so that a caller can write the bytes
// without holding a lock and take the lock only to put them in place:
//   PendingReplace next = PendingReplace::Write(path, bytes, temp);  // the slow part
//   next.Commit();                                                  // a rename
// Write puts the bytes into the temporary file and flushes them to the disk;
// Commit renames it over the file and makes the rename durable. Until Commit,
// the file is exactly as it was. When path is a symbolic link, the file it
// points to is replaced, in its own directory and with the temp file's name
// there; the link stays a link. The new file keeps the permissions of the one
// it replaces, or gets newMode where there was none. A PendingReplace that is
// dropped without Commit removes its temporary file.
class PendingReplace {
public:
    // Raises IoError (naming path); nothing is left behind then.
    [[nodiscard]] static PendingReplace Write(const std::string& path, std::string_view bytes,
                                              const std::string& tempPath, mode_t newMode = 0666);

    // For a file that is the user's alone (a password): the new content goes
    // to a new file of mode 0600 under a unique name beside path, and Commit
    // renames it over path itself, whatever path is: a link is replaced, never
    // followed. The texts name shownName (path unless told).
    [[nodiscard]] static PendingReplace WritePrivate(const std::string& path, std::string_view bytes,
                                                     const std::string& shownName = {});

    PendingReplace(PendingReplace&& other) noexcept;
    PendingReplace& operator=(PendingReplace&&) = delete;
    PendingReplace(const PendingReplace&) = delete;
    PendingReplace& operator=(const PendingReplace&) = delete;
    ~PendingReplace();

    // Puts the new content in place. Raises IoError (naming path) when the
    // rename fails; the file is then as it was and the temporary file gone.
    void Commit();

    // Removes the temporary file; the file stays as it was.
    void Discard();

private:
    PendingReplace(std::string path, std::string target, std::string temp);
    // Writes the bytes, flushes them and closes fd (also on failure); raises
    // IoError naming name.
    static void FillAndClose(int fd, std::string_view bytes, const std::string& name);

    std::string path_;    // as the caller named it, for the error texts
    std::string target_;  // the file that is replaced: path with its links followed
    std::string temp_;    // empty once committed or discarded
};

// Write and Commit at once.
void ReplaceFileContent(const std::string& path, std::string_view bytes, const std::string& tempPath);

// Flushes the file's data to the disk (fdatasync). Returns 0 or the errno.
[[nodiscard]] int SyncData(int fd);

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path);

}  // namespace ringlova
