#pragma once
// The working directory and data files the benchmarks set up as a user's.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace ringlova::bench {

// A fresh directory under the system's temporary folder, entered at once;
// at the end the directory entered before is entered again and this one removed.
class WorkDir {
public:
    explicit WorkDir(const std::string& prefix = "ringlova-bench") : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// An area-code table of 300 made-up codes from 0100 up, then Stockholm's 08.
inline std::string AreaCodeTable() {
    std::string table;
    for (int i = 0; i < 300; ++i) {
        std::string code = "0" + std::to_string(100 + i);
        std::string name = "Ort nummer " + std::to_string(i);
        code.resize(5, ' ');
        name.resize(26, ' ');
        table += code + name + "\r\n";
    }
    table += "08   Stockholm                 \r\n";
    return table;
}

}  // namespace ringlova::bench
