#pragma once
// Writing a password file (the network's, the telephone line's): the password
// on one line, LF-ended, in a file only its owner may read or write.
//
// A password file of ours is a file that this function could have written:
//  - a regular file, not a symbolic link, a device or a directory;
//  - owned by the user the program runs as;
//  - with one name only (not a hard link of some other file);
//  - holding at most one line: no line end other than a last one, at most
//    kPasswordFileMaxBytes.
// Anything else at that name is the user's or someone else's: it is replaced
// only when the caller says so, after asking the user. A missing file is
// simply written.
//
// The file is never written in place: the line goes to a new temporary file of
// mode 0600 beside it, flushed to the disk, and the temporary file is renamed
// over the name. So a link is never followed (the rename replaces the link
// itself, never the file it points to), the password is never readable by
// others for a moment, and a failure leaves the old file as it was.

#include "common/io_error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ringlova {

inline constexpr std::size_t kPasswordFileMaxBytes = 4096;

// What stands at a password file's name.
struct PasswordFileState {
    enum class Kind { Missing, Ours, NotOurs } kind = Kind::Missing;
    // For NotOurs, why, in Swedish (CP1252): "är en symbolisk länk".
    std::string why;
};

PasswordFileState InspectPasswordFile(const std::string& path);

// Raised by WritePasswordFile when a file that is not ours stands at the name.
class NotOurPasswordFile : public IoError {
public:
    using IoError::IoError;
};

// Writes the password (which must hold no line end) as the whole file at path.
// Raises NotOurPasswordFile ("<shownName> är en symbolisk länk") when the file
// there is not a password file of ours and replaceNotOurs is false; IoError
// ("kan inte skriva <shownName>: <reason>") when it cannot be written. shownName
// is the name the texts give (the path, in CP1252, unless told).
void WritePasswordFile(const std::string& path, std::string_view password, bool replaceNotOurs = false,
                       const std::string& shownName = {});

}  // namespace ringlova
