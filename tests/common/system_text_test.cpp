// The system's error texts in a Swedish locale, generated with localedef into a
// temporary folder (LOCPATH), as a Swedish user's desktop has it: strerror gives
// the text in the locale's character set, and it must reach the program's
// CP1252 texts as the same letters.
#include "common/io_error.h"
#include "common/system_text.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ringlova {
namespace {

class SwedishLocaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ringlova-locale-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
            const std::string out = folder_ + "/sv_SE." + charset;
            const std::string command =
                "localedef -c -i sv_SE -f " + std::string(charset) + " '" + out + "' >/dev/null 2>&1";
            [[maybe_unused]] const int rc = std::system(command.c_str());
            ASSERT_TRUE(std::filesystem::exists(out + "/LC_CTYPE")) << "localedef made no " << out;
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    ~SwedishLocaleTest() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

    static void Use(const std::string& name) {
        ::setenv("LOCPATH", folder_.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr) << name;
    }

    static inline std::string folder_;
};

TEST_F(SwedishLocaleTest, ErrorTextsArriveAsCp1252WhateverTheLocalesCharacterSet) {
    for (const char* locale : {"sv_SE.UTF-8", "sv_SE.ISO-8859-1"}) {
        SCOPED_TRACE(locale);
        Use(locale);
        EXPECT_EQ(ErrnoText(ENOSPC), "Enheten \xE4r full");
        EXPECT_EQ(ErrnoText(EACCES), "\xC5tkomst nekas");

        test::TempWorkDir dir;
        std::filesystem::create_directory("namnbas.dat");
        try {
            ReadFile("namnbas.dat");
            FAIL() << "reading a directory must fail";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "kan inte l\xE4sa namnbas.dat: \xC4r en katalog");
        }
    }
}

TEST(SystemTextTest, PlainAsciiAndTheCLocalePassUnchanged) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(ErrnoText(ENOSPC), "No space left on device");
    // Bytes the C locale's ASCII cannot name are never passed on as they are.
    EXPECT_EQ(LocaleTextToCp1252("Enheten \xC3\xA4r full"), "Enheten ??r full");
}

}  // namespace
}  // namespace ringlova
