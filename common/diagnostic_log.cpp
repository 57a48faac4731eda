/*
 * Stamps a line with the local time, echoes it to standard error and appends it to the file, which
 * is opened anew on each call so that a fresh one follows a rename.
 */
#include "common/diagnostic_log.h"

#include "common/file_write.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

void AppendDiagnosticLine(const char* file, long limit, std::string_view utf8) {
    static std::mutex mutex;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
    std::string line = stamp;
    line += utf8;
    line += '\n';

    // Held over the size check and rename too: otherwise two threads could both find the file too
    // long, and the second rename would replace the full ".1" with the new short file.
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    struct stat st {};
    if (::stat(file, &st) == 0 && st.st_size > limit) {
        ::rename(file, (std::string(file) + ".1").c_str());
    }
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const int err = WriteAllBytes(fd, line);  // a lost diagnostic line is not worth a failure
    ::close(fd);
}

}  // namespace ringlova
