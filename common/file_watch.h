#pragma once
// Telling whether a file may have changed since it was last read, without
// reading it. Two witnesses together:
//  - the file's stamp (device, inode, size, modification and change times to
//    the nanosecond). The change time is set by the kernel on every write,
//    truncation or rename and, unlike the modification time, cannot be put back
//    by a program ("touch -r", an editor keeping the old time), so an edit of
//    the same size in the same second still gives another stamp;
//  - the kernel's change notification (inotify) on the file, armed before the
//    file is read. File times come from a clock that may tick only every few
//    milliseconds (or seconds, on some file systems), so a stamp alone cannot
//    tell a read from a same-size rewrite within the same tick; the
//    notification can, since it is queued by the write itself.
// Without notification (none left for this user, a file system that has none)
// a stamp taken in the tick of the file's last change is not trusted, and the
// file reads as changed until its stamp settles.
//
// Holds no descriptor of the file itself, only the notification's.
// Thread: one thread at a time per object.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ringlova {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool SameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
    friend bool operator==(const FileStamp& a, const FileStamp& b);
};

// The stamp of the file at path, or nothing when it cannot be examined.
std::optional<FileStamp> StampOfPath(const std::string& path);
// The stamp of an open file.
std::optional<FileStamp> StampOfDescriptor(int fd);

class FileWatch {
public:
    // Without: the stamp alone, as when the system gives no notification.
    enum class Notification { Kernel, Without };

    explicit FileWatch(std::string path, Notification notification = Notification::Kernel);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    FileWatch(FileWatch&& other) noexcept;
    FileWatch& operator=(FileWatch&& other) noexcept;

    // Call before opening the file to read it: forgets what was noticed so far
    // and watches the file that is at the path now.
    void Arm();

    // Call once the file was read, with the stamp taken (before the read) of
    // what was read.
    void Read(const FileStamp& stamp);

    // False only when the file at the path is certainly what was last read:
    // same stamp, and nothing noticed since the watch was armed. The
    // notifications seen are consumed; a file that changed stays "changed"
    // until the next Arm.
    bool MayHaveChanged();

    // The stamp of the last read, if any.
    const std::optional<FileStamp>& LastRead() const { return read_; }

    // Forget the last read: the next MayHaveChanged answers true.
    void Forget() { read_.reset(); }

private:
    // Consumes the queued notifications, noting those about the watched file.
    void Drain();

    std::string path_;
    bool notification_ = true;
    int notify_ = -1;  // inotify instance, -1 when the system gives none
    int watch_ = -1;   // the watch on the file, -1 when none is set
    bool noticed_ = false;
    bool trusted_ = false;  // the last read's stamp can tell every later change
    timespec armedAt_{};    // the file clock when the watch was last armed
    std::optional<FileStamp> watched_;  // the file the watch was set on
    std::optional<FileStamp> read_;
};

}  // namespace ringlova
