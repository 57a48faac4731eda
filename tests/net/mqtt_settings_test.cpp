// ringlova-mqtt.ini: what the file says, what it refuses, and the password file
// that only its owner may read.
#include "net/mqtt_settings.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {
namespace {

TEST(MqttSettingsTest, TheFileGivesEveryKeyAndTheDefaultsForTheRest) {
    // An empty text is not an error; it gives the defaults.
    const MqttSettings none = ParseMqttSettings("");
    EXPECT_FALSE(none.Enabled());
    EXPECT_EQ(none.Port, 1883);
    EXPECT_EQ(none.Topic, "ringlova");
    EXPECT_EQ(none.Role, MqttRole::Publish);

    // The text mixes what a hand-edited file may hold: a byte order mark, CRLF line ends, both
    // comment signs, blanks around keys and values, an unknown key and a line without "=". The
    // host under [other] must not count, only the one under [mqtt].
    const MqttSettings s = ParseMqttSettings(
        "\xEF\xBB\xBF; calls for the whole house\r\n"
        "[other]\r\nhost = wrong\r\n"
        "[mqtt]\r\n"
        "  host =  broker.hemma  \r\n"
        "port=8883\r\n"
        "topic = hus/telefon\r\n"
        "role = display\r\n"
        "username = kök\r\n"
        "# a comment = not a key\r\n"
        "password_file = /home/anna/.mqtt-lösen\r\n"
        "ca_file = ca.pem\r\n"
        "cert_file = klient.pem\r\n"
        "key_file = klient.key\r\n"
        "client_id = köket\r\n"
        "protocol = 3.1.1\r\n"
        "lines = kontoret, hemma ,,kontoret\r\n"
        "homeassistant = 1\r\n"
        "unknown = passed over\r\n"
        "no equals sign\r\n");
    EXPECT_TRUE(s.Enabled());
    EXPECT_EQ(s.Host, "broker.hemma");
    EXPECT_EQ(s.Port, 8883);
    EXPECT_EQ(s.Topic, "hus/telefon");
    EXPECT_EQ(s.Role, MqttRole::Display);
    EXPECT_EQ(s.Username, "kök");
    EXPECT_EQ(s.PasswordFile, "/home/anna/.mqtt-lösen");
    EXPECT_EQ(s.CaFile, "ca.pem");
    EXPECT_EQ(s.ClientId, "köket");
    EXPECT_EQ(s.CertFile, "klient.pem");
    EXPECT_EQ(s.KeyFile, "klient.key");
    EXPECT_TRUE(s.Mqtt311);
    // The list is split at commas, blanks are trimmed, and empty and repeated names are dropped:
    // four pieces give two names, in the order they first appear.
    EXPECT_EQ(s.Lines, (std::vector<std::string>{"kontoret", "hemma"}));
    EXPECT_TRUE(s.HomeAssistant);
    // Version 5 is also what a missing key means, so both give false.
    EXPECT_FALSE(ParseMqttSettings("[mqtt]\nprotocol = 5\n").Mqtt311);
    EXPECT_FALSE(ParseMqttSettings("[mqtt]\n").Mqtt311);
}

TEST(MqttSettingsTest, ValuesThatCannotWorkAreRefusedNamingFileAndKey) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The second column is a piece of the message, not always the key: a bad line name is reported
    // with the word "linje". The ports lie on either side of 1 to 65535, hold a blank, or are too
    // big for a 32-bit integer. The lone byte \xE5 is not valid UTF-8.
    const Case cases[] = {
        {"[mqtt]\nport = 0\n", "port"},          {"[mqtt]\nport = 65536\n", "port"},
        {"[mqtt]\nport = 18 83\n", "port"},      {"[mqtt]\nport = -1\n", "port"},
        {"[mqtt]\nport = 123456789012\n", "port"}, {"[mqtt]\nrole = both\n", "role"},
        {"[mqtt]\ntopic = ringlova/#\n", "topic"}, {"[mqtt]\ntopic = a/+/b\n", "topic"},
        {"[mqtt]\nhost = \xE5\n", "UTF-8"},
        {"[mqtt]\nprotocol = 4\n", "protocol"},  {"[mqtt]\nline = a/b\n", "linje"},
        {"[mqtt]\nline = #\n", "linje"},          {"[mqtt]\nlines = ok, in+valid\n", "linje"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseMqttSettings(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const MqttSettingsError& error) {
            const std::string text = error.what();
            // rfind with position 0 tests only the start of the text, so the file name must come
            // first.
            EXPECT_EQ(text.rfind("ringlova-mqtt.ini: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            // For the dialog: the same text, the key left at its default and
            // the rest of the file as written.
            const std::string file = std::string(c.text) + "username = anna\n";
            std::string refused;
            // Text that is not UTF-8 cannot be read in part, so it throws even when the caller
            // asks for the refusal as a string.
            if (std::string_view(c.says) == "UTF-8") {
                EXPECT_THROW(ParseMqttSettings(file, &refused), MqttSettingsError);
                continue;
            }
            // With the second argument a bad value does not throw: its message goes into refused
            // and reading goes on. For "port = 0" the result must equal that of a file with only
            // the user name, which stands after the bad line.
            const MqttSettings read = ParseMqttSettings(file, &refused);
            EXPECT_EQ(refused, text);
            EXPECT_EQ(ComposeMqttSettings(read), ComposeMqttSettings(ParseMqttSettings("[mqtt]\nusername = anna\n")));
        }
    }
}

TEST(MqttSettingsTest, ARefusedValueIsShownInCp1252AndCutWhereItMustBe) {
    // 80 bytes of the value are shown; here the cut falls inside the "\xE4".
    const std::string value = "\xC3\xB6" + std::string(77, 'x') + "\xC3\xA4ttre";
    try {
        ParseMqttSettings("[mqtt]\nrole = " + value + "\n");
        ADD_FAILURE() << "accepted";
    } catch (const MqttSettingsError& error) {
        const std::string text = error.what();
        // The first character takes 2 bytes and the x's 77, so byte 80 is the first half of the
        // next letter, which is shown as "?". The whole letter before it becomes the single CP1252
        // byte \xF6. The substring runs to the end, so the quoted value must close the message.
        EXPECT_EQ(text.substr(text.find('"')), "\"\xF6" + std::string(77, 'x') + "?\"") << text;
    }
}

TEST(MqttSettingsTest, WhatIsWrittenReadsBackTheSame) {
    test::TempWorkDir dir;
    // A missing file is not an error: the result is simply empty.
    EXPECT_FALSE(ReadMqttSettings());
    MqttSettings s;
    s.Host = "192.168.1.10";
    s.Port = 1884;
    s.Topic = "hus";
    s.Role = MqttRole::Display;
    s.Username = "anna";
    s.PasswordFile = "lösen";
    s.ClientId = "vardagsrummet";
    s.CaFile = "ca.pem";
    s.CertFile = "klient.pem";
    s.KeyFile = "klient.key";
    s.Mqtt311 = true;
    s.Line = "kontoret";
    // The label holds a comma and must come back whole, while Lines is split at commas.
    s.Label = "Kontoret, växeln";
    s.Lines = {"a", "b-2"};
    s.HomeAssistant = true;
    WriteMqttSettings(s);
    const auto back = ReadMqttSettings();
    ASSERT_TRUE(back);
    // The two are compared as composed text, so a new field is covered here only once
    // ComposeMqttSettings writes it.
    EXPECT_EQ(ComposeMqttSettings(*back), ComposeMqttSettings(s));
    EXPECT_EQ(back->Role, MqttRole::Display);
}

TEST(MqttSettingsTest, EachComputerUserFolderAndRoleHasItsOwnClientId) {
    // The array starts as zeros and one byte is held back from gethostname, so the name ends in a
    // zero even if it is cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // These outlive the block so that the ids of the first folder can be compared with one made in
    // another.
    std::string publish, display;
    {
        test::TempWorkDir dir;
        publish = DefaultClientId(MqttRole::Publish);
        display = DefaultClientId(MqttRole::Display);
        EXPECT_EQ(DefaultClientId(MqttRole::Publish), publish) << "the same for the same folder";
    }
    EXPECT_EQ(publish.rfind(std::string("ringlova-") + host + "-", 0), 0u) << publish;
    EXPECT_EQ(display.rfind(std::string("ringlova-") + host + "-display-", 0), 0u) << display;
    // The 9 is a dash and eight more characters. That tail has to differ between folders, as the
    // next check shows.
    EXPECT_EQ(publish.size(), std::string("ringlova-").size() + std::strlen(host) + 9);
    // Two programs in two folders of one user (two displays on one computer) differ.
    test::TempWorkDir other;
    EXPECT_NE(DefaultClientId(MqttRole::Publish), publish);
    MqttSettings s;
    s.ClientId = "eget";
    // An id set by the user is taken as it stands, with nothing added for host, role or folder.
    EXPECT_EQ(EffectiveClientId(s), "eget");
}

TEST(MqttSettingsTest, APasswordFileThatOthersCanReadIsRefused) {
    test::TempWorkDir dir;
    // Only the first line is the password, and its CR goes too: "hemligt".
    dir.Write("lösen", "hemligt\r\nrest\n");
    struct Case {
        mode_t mode;
        bool accepted;
    };
    // What decides is the read bit for the group (040) or for others (004): 0640 fails on the
    // first, 0604 on the second and 0644 on both. The owner's bits do not matter as long as the
    // file can be read.
    const Case cases[] = {{0600, true}, {0400, true}, {0700, true}, {0640, false}, {0604, false}, {0644, false},
                          {0620, true}};  // writable by the group, but not readable: not a leak
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod("lösen", c.mode), 0);
        MqttSettings s;
        s.Host = "localhost";
        s.PasswordFile = "lösen";
        if (c.accepted) {
            EXPECT_EQ(ReadPasswordFile("lösen"), "hemligt");
            EXPECT_NO_THROW(CheckMqttSettings(s));
        } else {
            try {
                CheckMqttSettings(s);
                ADD_FAILURE() << "accepted";
            } catch (const MqttSettingsError& error) {
                // The file name was given in UTF-8, but the message is in CP1252, so "ö" and "ä"
                // are the single bytes \xF6 and \xE4.
                EXPECT_NE(std::string(error.what()).find("l\xF6sen kan l\xE4sas av andra"), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(MqttSettingsTest, AWrittenPasswordFileIsTheOwnersOnly) {
    test::TempWorkDir dir;
    dir.Write("l\xC3\xB6sen", "an old and longer password\n");
    // The file already exists, is longer and is open to all. A mode given when creating a file
    // does not change one that is there, so the writer has to tighten the mode itself and drop the
    // old contents.
    ASSERT_EQ(::chmod("l\xC3\xB6sen", 0644), 0);
    WritePasswordFile("l\xC3\xB6sen", "ny");
    struct stat st {};
    ASSERT_EQ(::stat("l\xC3\xB6sen", &st), 0);
    // The mask leaves out the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A line end is written after the password and taken off again on reading.
    EXPECT_EQ(dir.Read("l\xC3\xB6sen"), "ny\n");
    EXPECT_EQ(ReadPasswordFile("l\xC3\xB6sen"), "ny");
    // A missing folder is reported as an error of the settings.
    EXPECT_THROW(WritePasswordFile("saknas/l\xC3\xB6sen", "ny"), MqttSettingsError);
}

TEST(MqttSettingsTest, AMissingPasswordOrCaFileIsRefusedNamingIt) {
    test::TempWorkDir dir;
    MqttSettings s;
    s.Host = "localhost";
    s.PasswordFile = "saknas";
    EXPECT_THROW(CheckMqttSettings(s), MqttSettingsError);
    // The password file is cleared so that the CA file is the only thing left to refuse.
    s.PasswordFile.clear();
    s.CaFile = "ca-saknas.pem";
    try {
        CheckMqttSettings(s);
        ADD_FAILURE() << "accepted";
    } catch (const MqttSettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("ca-saknas.pem"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace ringlova
