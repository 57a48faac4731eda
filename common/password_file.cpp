/*
 * Decides whether a password may be written over what stands at a path, then has PendingReplace
 * put it there. WritePasswordFile first asks InspectPasswordFile, which judges the name by lstat
 * and opens the file, through HoldsOneLine, only once type, owner and link count have passed. A
 * refusal is thrown before anything is written.
 */
#include "common/password_file.h"

#include "common/file_write.h"
#include "common/unique_fd.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

// Whether the file's bytes are at most one line, read without following a link.
bool HoldsOneLine(const std::string& path) {
    // The name may have changed since the lstat: O_NOFOLLOW makes the open fail on a link, and
    // O_NONBLOCK keeps a FIFO from stalling it.
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) return false;
    // One byte over the limit, so a longer file shows itself: at 4097 bytes the loop returns
    // false, before the room left for read can reach 0.
    char bytes[kPasswordFileMaxBytes + 1];
    std::size_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), bytes + size, sizeof bytes - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
        if (size > kPasswordFileMaxBytes) return false;
    }
    const std::string_view text(bytes, size);
    const auto lineEnd = text.find('\n');
    // "abc\n" passes (line end at 3, size 4), "a\nb" does not; an empty file passes too.
    return lineEnd == std::string_view::npos || lineEnd == size - 1;
}

}  // namespace

PasswordFileState InspectPasswordFile(const std::string& path) {
    using Kind = PasswordFileState::Kind;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // The default state is Missing; any other failure counts as NotOurs.
        if (errno == ENOENT) return {};
        return {Kind::NotOurs, "kan inte unders\xF6kas: " + ErrnoText(errno)};  // undersökas
    }
    if (S_ISLNK(st.st_mode)) return {Kind::NotOurs, "\xE4r en symbolisk l\xE4nk"};  // är ... länk
    if (!S_ISREG(st.st_mode)) return {Kind::NotOurs, "\xE4r inte en vanlig fil"};
    if (st.st_uid != ::geteuid()) return {Kind::NotOurs, "\xE4gs av en annan anv\xE4ndare"};  // ägs ... användare
    if (st.st_nlink != 1) return {Kind::NotOurs, "har flera namn (en h\xE5rd l\xE4nk)"};     // hård länk
    if (!HoldsOneLine(path)) return {Kind::NotOurs, "\xE4r inte en l\xF6senordsfil (mer \xE4n en rad)"};
    return {Kind::Ours, {}};
}

void WritePasswordFile(const std::string& path, std::string_view password, bool replaceNotOurs,
                       const std::string& shownName) {
    const std::string& name = shownName.empty() ? path : shownName;
    const PasswordFileState state = InspectPasswordFile(path);
    if (state.kind == PasswordFileState::Kind::NotOurs && !replaceNotOurs) {
        throw NotOurPasswordFile(name + " " + state.why);
    }
    // A new file of mode 0600 renamed over the name: a link is replaced, never followed.
    PendingReplace::WritePrivate(path, std::string(password) + "\n", name).Commit();
}

}  // namespace ringlova
