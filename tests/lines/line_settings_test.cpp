/*
 * Checks the settings text in both directions and the settings file on disk. Parsing and composing
 * work on strings alone, while reading and writing go through kLineSettingsFile in a temporary
 * working directory. A missing file gives settings with both lines off, whereas bad values and an
 * unreadable file throw.
 */
#include "common/io_error.h"
#include "lines/line_settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ringlova {
namespace {

TEST(LineSettingsTest, ReadsTheKeysAndKeepsDefaults) {
    // Only the label line ends in CR LF, and the CR must not become part of the value. The unknown
    // key is passed over, and the host under [other] must not replace the call monitor's.
    const LineSettings s = ParseLineSettings(
        "# router\n[callmonitor]\nhost = 192.168.178.1\nlabel = K\xC3\xB6ket\r\n\n[sip]\nregistrar = router.home\n"
        "user = 620\npassword_file = ringlova-sip.pwd\nexpiry = 120\nunknown = 1\n[other]\nhost = x\n");
    EXPECT_EQ(s.CallMonitor.Host, "192.168.178.1");
    EXPECT_EQ(s.CallMonitor.Port, 1012);
    EXPECT_EQ(s.CallMonitor.Label, "K\xC3\xB6ket");
    EXPECT_EQ(s.Sip.Registrar, "router.home");
    EXPECT_EQ(s.Sip.Port, 5060);
    EXPECT_EQ(s.Sip.User, "620");
    EXPECT_EQ(s.Sip.PasswordFile, "ringlova-sip.pwd");
    EXPECT_EQ(s.Sip.Label, "Hemtelefon");
    EXPECT_EQ(s.Sip.Transport, "udp");
    EXPECT_EQ(s.Sip.LocalPort, 0);
    EXPECT_EQ(s.Sip.Expiry, 120);
    // Composed text must parse again, or settings would be lost when written and read back.
    EXPECT_EQ(ParseLineSettings(ComposeLineSettings(s)).Sip.Expiry, 120);
    EXPECT_EQ(ComposeLineSettings(s).find('\r'), std::string::npos);
}

TEST(LineSettingsTest, RefusesBadValuesNamingTheKey) {
    for (const char* text : {"[callmonitor]\nport = 0\n", "[sip]\nport = 70000\n", "[sip]\nlocal_port = x\n",
                             "[sip]\ntransport = sctp\n", "[sip]\nexpiry = 5\n", "[sip]\nuser = \xFF\n",
                             "[sip]\nregistrar = 192.168.178.1\n"}) {
        try {
            // Reaching the next line means that the text was accepted, which fails the test for
            // that text.
            ParseLineSettings(text);
            ADD_FAILURE() << text;
        } catch (const LineSettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(kLineSettingsFile), std::string::npos) << error.what();
        }
    }
}

TEST(LineSettingsTest, NoFileIsNoLineAndAnUnreadableOneIsSaid) {
    test::TempWorkDir dir;
    const LineSettings none = ReadLineSettings();
    EXPECT_FALSE(none.CallMonitor.Enabled());
    EXPECT_FALSE(none.Sip.Enabled());

    LineSettings written;
    written.CallMonitor.Host = "127.0.0.1";
    WriteLineSettings(written);
    EXPECT_EQ(ReadLineSettings().CallMonitor.Host, "127.0.0.1");
    // Root can read a file whatever its mode, so mode 0 brings no error there and the check is
    // left out.
    if (::geteuid() != 0) {
        ::chmod(kLineSettingsFile, 0);
        EXPECT_THROW(ReadLineSettings(), IoError);
    }
}

}  // namespace
}  // namespace ringlova
