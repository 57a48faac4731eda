// The system's error texts in a Swedish locale, generated with localedef into a
// temporary folder (LOCPATH), as a Swedish user's desktop has it: strerror gives
// the text in the locale's character set, and it must reach the program's
// CP1252 texts as the same letters.
#include "common/io_error.h"
#include "common/system_text.h"
#include "common/text_file.h"
#include "tests/support/swedish_locale.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace ringlova {
namespace {

class SwedishLocaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { locales_ = new test::SwedishLocales({"UTF-8", "ISO-8859-1"}); }
    static void TearDownTestSuite() { delete locales_; }
    ~SwedishLocaleTest() override { test::SwedishLocales::Leave(); }

    static inline test::SwedishLocales* locales_ = nullptr;
};

TEST_F(SwedishLocaleTest, ErrorTextsArriveAsCp1252WhateverTheLocalesCharacterSet) {
    for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
        SCOPED_TRACE(charset);
        ASSERT_TRUE(locales_->Use(charset));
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
