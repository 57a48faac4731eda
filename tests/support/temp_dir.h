#pragma once
// A fresh temporary directory that is the working directory while the object
// lives; the program keeps all its files in the working directory.

#include <filesystem>
#include <string>

namespace ringlova::test {

class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    // Writes bytes to a file in the directory (exact bytes, no conversion).
    void Write(const std::string& name, const std::string& bytes) const;
    // The exact bytes of a file in the directory; "" when missing.
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace ringlova::test
