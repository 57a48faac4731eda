#pragma once
// What the name base tests share: a fixture with a fresh working directory and
// the file's exact bytes (entries come from the test support's Entry), and the
// error an operation ends with.

#include "common/io_error.h"
#include "namebase/name_base_file.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ringlova::test {

class NameBaseFixture : public ::testing::Test {
protected:
    void WriteBase(const std::string& bytes) { dir.Write(kNameBaseFile, bytes); }
    std::string Base() const { return dir.Read(kNameBaseFile); }

    // The text of the IoError that `run` ends with; a failure of the test when
    // it ends without one.
    static std::string IoErrorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const IoError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    TempWorkDir dir;
};

}  // namespace ringlova::test
