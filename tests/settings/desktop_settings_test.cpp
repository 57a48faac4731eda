// ringlova-desktop.ini: its one key, what a missing file means, and the file
// as it is written.
#include "settings/desktop_settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(DesktopSettingsTest, NotificationIsReadFromTheDesktopSection) {
    struct Case {
        const char* text;
        NotificationChoice choice;
    };
    // The texts test the edges of one key: a UTF-8 byte order mark, CR LF and no blanks round the
    // equals sign still give Off, a line starting with # is passed over, and an off under [other]
    // does not count, which leaves Auto.
    const Case cases[] = {
        {"", NotificationChoice::Auto},
        {"[desktop]\nnotification = on\n", NotificationChoice::On},
        {"\xEF\xBB\xBF[desktop]\r\nnotification=off\r\n", NotificationChoice::Off},
        {"[desktop]\n# notification = off\nnotification = auto\n", NotificationChoice::Auto},
        {"[other]\nnotification = off\n[desktop]\ncolour = red\n", NotificationChoice::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDesktopSettings(c.text).Notification, c.choice);
    }
    try {
        ParseDesktopSettings("[desktop]\nnotification = ja\n");
        // FAIL leaves the test by returning, not by throwing, so the catch below sees only the
        // parser's own error.
        FAIL() << "no error for an unknown value";
    } catch (const DesktopSettingsError& error) {
        EXPECT_STREQ(error.what(), "ringlova-desktop.ini: notification ska vara auto, on eller off: \"ja\"");
    }
}

TEST(DesktopSettingsTest, WrittenWholeAndReadBack) {
    test::TempWorkDir dir;
    EXPECT_EQ(ReadDesktopSettings().Notification, NotificationChoice::Auto);  // no file
    WriteDesktopSettings({.Notification = NotificationChoice::Off});
    // The choice is written as the same lower-case word that the parser accepts.
    EXPECT_EQ(dir.Read(kDesktopSettingsFile), "[desktop]\nnotification = off\n");
    EXPECT_EQ(ReadDesktopSettings().Notification, NotificationChoice::Off);
}

}  // namespace
}  // namespace ringlova
