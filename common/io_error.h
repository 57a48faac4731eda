#pragma once
// Errors of the file layer. The text always names the file and the system's
// reason, so the message box the user sees says what went wrong and where:
// "kan inte skriva ringlova.log: Permission denied".
// Texts below ui/ are CP1252 bytes, like every other text of the program.

#include <stdexcept>
#include <string>

namespace ringlova {

class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// strerror text for an errno value, in CP1252 whatever the locale (thread-safe).
std::string ErrnoText(int err);

// Throws IoError "<what> <path>: <reason for err>", e.g. ("kan inte skriva", "ringlova.log", EACCES).
[[noreturn]] void ThrowIoError(const char* what, const std::string& path, int err);

}  // namespace ringlova
