/*
 * Checks that a notice, once hidden by its name, stays hidden, and that the names are kept one to
 * a line below a heading in a file that the first hiding creates.
 */
#include "settings/hidden_notices.h"

#include "common/io_error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ringlova {
namespace {

TEST(HiddenNotices, AreKeptInAFileOfTheirOwn) {
    test::TempWorkDir dir;
    EXPECT_FALSE(NoticeHidden("ringar-utan-nummer"));
    EXPECT_FALSE(dir.Exists(kHiddenNoticesFile)) << "asking writes nothing";

    HideNotice("ringar-utan-nummer");
    HideNotice("ringar-utan-nummer");  // once is enough
    EXPECT_TRUE(NoticeHidden("ringar-utan-nummer"));
    // A stored name has to match whole: this one is only the beginning of the one on file.
    EXPECT_FALSE(NoticeHidden("ringar"));
    EXPECT_EQ(dir.Read(kHiddenNoticesFile),
              "# Meddelanden som inte ska visas igen (Visa inte igen)\nringar-utan-nummer\n");

    HideNotice("annat");
    EXPECT_TRUE(NoticeHidden("annat"));
    EXPECT_TRUE(NoticeHidden("ringar-utan-nummer"));
    // The design's files are not touched.
    EXPECT_FALSE(dir.Exists("ringlova.ini"));
}

TEST(HiddenNotices, AFileThatCannotBeWrittenIsAnError) {
    test::TempWorkDir dir;
    std::filesystem::create_directory(kHiddenNoticesFile);  // a folder where the file would be
    // Asking answers no when a folder stands in the file's place, while hiding reports it.
    EXPECT_FALSE(NoticeHidden("ringar-utan-nummer"));
    EXPECT_THROW(HideNotice("ringar-utan-nummer"), IoError);
}

}  // namespace
}  // namespace ringlova
