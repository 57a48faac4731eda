#pragma once
// What the name base tests share: entries written as the file holds them, and a
// fixture with a fresh working directory and the file's exact bytes.

#include "namebase/name_base_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova::test {

// One entry as the add dialog writes it.
inline std::string Entry(const std::string& number, const std::string& name, const std::string& settings) {
    return ":" + number + "\r\n" + name + "\r\n" + settings + "\r\n";
}

inline const std::string kOff = "0000000000~0";
inline const std::string kIgnored = "0100000000~0";

class NameBaseFixture : public ::testing::Test {
protected:
    void WriteBase(const std::string& bytes) { dir.Write(kNameBaseFile, bytes); }
    std::string Base() const { return dir.Read(kNameBaseFile); }

    TempWorkDir dir;
};

}  // namespace ringlova::test
