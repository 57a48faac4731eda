#pragma once
// What the name base tests share: a fixture with a fresh working directory and
// the file's exact bytes (entries come from the test support's Entry).

#include "namebase/name_base_file.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova::test {

class NameBaseFixture : public ::testing::Test {
protected:
    void WriteBase(const std::string& bytes) { dir.Write(kNameBaseFile, bytes); }
    std::string Base() const { return dir.Read(kNameBaseFile); }

    TempWorkDir dir;
};

}  // namespace ringlova::test
