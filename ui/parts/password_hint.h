#pragma once
// The hint in an empty password field of a settings dialog: whether a
// password is kept in the named file, so that leaving the field empty is
// understood. Main thread only.

#include <QString>

#include <filesystem>
#include <string>
#include <system_error>

namespace ringlova {

// No file named: no hint. The file there: the password stays as it is
// unless one is typed. Named but missing: none is kept yet.
inline QString SavedPasswordHint(const std::string& passwordFile) {
    if (passwordFile.empty()) return {};
    std::error_code error;
    if (std::filesystem::exists(passwordFile, error)) return QStringLiteral("oförändrat");
    return QStringLiteral("inget sparat lösenord");
}

}  // namespace ringlova
