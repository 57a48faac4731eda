// The log viewer's own settings file, read back as other programs may have left it.
#include "settings/viewer_settings.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova {
namespace {

TEST(ViewerSettingsTest, ReadsWhatItWroteAndWhatAPersonMayHaveWritten) {
    test::TempWorkDir dir;
    EXPECT_FALSE(LoadViewerSettings().newestFirst);  // missing: the designed order
    EXPECT_FALSE(dir.Exists(kViewerSettingsFile));   // and nothing is created

    SaveViewerSettings({true});
    EXPECT_EQ(dir.Read(kViewerSettingsFile), "[viewer]\nnewest_first = 1\n");
    EXPECT_TRUE(LoadViewerSettings().newestFirst);

    const struct {
        std::string text;
        bool newestFirst;
    } cases[] = {
        {"[viewer]\r\nnewest_first=1\r\n", true},
        {"\xEF\xBB\xBF[viewer]\nnewest_first = 1\n", true},  // saved by an editor that marks UTF-8
        {"# mine\n[viewer]\n  newest_first =  1  \n", true},
        {"[viewer]\nnewest_first = 0\n", false},
        {"[viewer]\nnewest_first = ja\n", false},
        {"[other]\nnewest_first = 1\n", false},
        {"newest_first = 1\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        dir.Write(kViewerSettingsFile, c.text);
        EXPECT_EQ(LoadViewerSettings().newestFirst, c.newestFirst) << c.text;
    }
}

}  // namespace
}  // namespace ringlova
