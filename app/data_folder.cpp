#include "app/data_folder.h"

#include "common/file_write.h"
#include "common/io_error.h"
#include "common/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ringlova {

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

// Puts the temporary copy in place: over an empty file, or where there is none
// (link never replaces; where the file system has no hard links, as on a FAT
// memory stick, rename where the name is still free). Returns 0 or an errno.
int Place(const std::string& temp, const std::string& name, bool replaceEmpty) {
    if (replaceEmpty) return ::rename(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
    if (::link(temp.c_str(), name.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) return EEXIST;
    return ::rename(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
}

// Copies one default in under its name: through a temporary file in the same
// folder, so a copy cut short never leaves a half file under the real name.
// Returns false when the user's own file is there.
bool CopyIfMissing(const fs::path& source, const std::string& name) {
    struct stat st {};
    bool replaceEmpty = false;
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_size > 0) return false;
        replaceEmpty = true;
    } else if (errno != ENOENT) {
        ThrowIoError("kan inte l\xE4sa", name, errno);
    }

    const std::string bytes = ReadFile(source.string());
    std::string temp = "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) ThrowIoError("kan inte skapa", name, errno);
    int err = WriteAllBytes(fd, bytes);
    if (err == 0 && ::fchmod(fd, 0644) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    bool copied = false;
    if (err == 0) {
        err = Place(temp, name, replaceEmpty);
        copied = err == 0;
        if (err == EEXIST) err = 0;  // a file of that name made meanwhile wins
    }
    ::unlink(temp.c_str());
    if (err != 0) ThrowIoError("kan inte skriva", name, err);
    return copied;
}

}  // namespace

fs::path UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base = dataHome && fs::path(dataHome).is_absolute() ? fs::path(dataHome)
                                                                  : fs::path(HomeFolder()) / ".local" / "share";
    return base / "ringlova";
}

void EnterDataFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) ThrowIoError("kan inte skapa mappen", folder.string(), ec.value());
    if (::chdir(folder.c_str()) != 0) ThrowIoError("kan inte byta till mappen", folder.string(), errno);
}

std::optional<fs::path> DefaultsFolder(const fs::path& program) {
    const fs::path dir = program.parent_path();
    for (const fs::path& candidate : {dir / "share" / "ringlova", dir.parent_path() / "share" / "ringlova"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> CopyMissingDefaults(const fs::path& defaults, const std::function<void(const IoError&)>& onError) {
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(defaults, ec)) {
        if (entry.is_regular_file(ec)) sources.push_back(entry.path());
    }
    if (ec) ThrowIoError("kan inte l\xE4sa", defaults.string(), ec.value());
    std::sort(sources.begin(), sources.end());

    std::vector<std::string> copied;
    std::optional<IoError> firstError;
    for (const fs::path& source : sources) {
        const std::string name = source.filename().string();
        try {
            if (CopyIfMissing(source, name)) copied.push_back(name);
        } catch (const IoError& e) {
            if (onError)
                onError(e);
            else if (!firstError)
                firstError = e;
        }
    }
    if (firstError) throw *firstError;
    return copied;
}

}  // namespace ringlova
