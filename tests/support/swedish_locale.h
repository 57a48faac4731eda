#pragma once
// Swedish locales as a Swedish user's desktop has them, generated with localedef
// into a temporary folder (LOCPATH), so that no test depends on the locales the
// machine happens to have. The system's own texts (strerror) then come in
// Swedish, in the locale's character set. Header only.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ringlova::test {

class SwedishLocales {
public:
    // Generates sv_SE in each character set ("UTF-8", "ISO-8859-1"); takes
    // about a second each.
    explicit SwedishLocales(std::initializer_list<const char*> charsets) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ringlova-locale-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no folder for the locales";
            return;
        }
        folder_ = pattern;
        for (const char* charset : charsets) {
            const std::string out = folder_ + "/sv_SE." + charset;
            const std::string command = "localedef -c -i sv_SE -f " + std::string(charset) + " '" + out + "' >/dev/null 2>&1";
            [[maybe_unused]] const int rc = std::system(command.c_str());
            EXPECT_TRUE(std::filesystem::exists(out + "/LC_CTYPE")) << "localedef made no " << out;
        }
    }
    ~SwedishLocales() {
        Leave();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    SwedishLocales(const SwedishLocales&) = delete;
    SwedishLocales& operator=(const SwedishLocales&) = delete;

    // Makes "sv_SE.<charset>" the process's locale; false when it cannot.
    bool Use(const std::string& charset) const {
        ::setenv("LOCPATH", folder_.c_str(), 1);
        return std::setlocale(LC_ALL, ("sv_SE." + charset).c_str()) != nullptr;
    }

    // Back to the C locale.
    static void Leave() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

private:
    std::string folder_;
};

}  // namespace ringlova::test
