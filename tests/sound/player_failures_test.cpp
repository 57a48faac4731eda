// How PulseMediaPlayer fails: a file it cannot open raises MediaError naming
// the file and libsndfile's reason; a sound it cannot play is a code, so that
// a machine without sound still handles calls. None of this needs a server.

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "sound/pulse_media_player.h"
#include "tests/sound/sound_rig.h"
#include "tests/support/swedish_locale.h"
#include "tests/support/temp_dir.h"

namespace ringlova {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

struct OpenFailure {
    const char* label;
    const char* name;
    std::optional<std::string> content;  // nullopt: no such file
    const char* reason;                  // part of libsndfile's text
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.label; }

class OpenFailureTest : public ::testing::TestWithParam<OpenFailure> {
protected:
    test::TempWorkDir dir;
};

TEST_P(OpenFailureTest, RaisesWithTheFileAndTheReasonAndLeavesNothingOpen) {
    const OpenFailure& c = GetParam();
    if (c.content) dir.Write(c.name, *c.content);
    test::WriteTone("good.wav", 500, 0.1, kPcm16);
    PulseMediaPlayer player;
    player.SetFileName("good.wav");
    player.Open();
    player.SetFileName(c.name);
    try {
        player.Open();
        FAIL() << "Open of " << c.name << " did not raise";
    } catch (const MediaError& e) {
        EXPECT_THAT(e.what(), StartsWith(std::string("kan inte \xF6ppna ") + c.name + ": "));
        EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    // The file opened before is closed, not played instead.
    player.SetWait();
    EXPECT_EQ(player.Play(), PulseMediaPlayer::kNothingOpen);
}

// libsndfile words a system error with strerror: in Swedish, in UTF-8
// (ENAMETOOLONG: "För långt filnamn").
TEST(OpenFailureInSwedish, GivesTheReasonInTheProgramsCharacters) {
    test::TempWorkDir dir;
    test::SwedishLocales locales({"UTF-8"});
    ASSERT_TRUE(locales.Use("UTF-8"));
    PulseMediaPlayer player;
    player.SetFileName(std::string(300, 'a') + ".wav");
    try {
        player.Open();
        FAIL() << "a file name too long opened";
    } catch (const MediaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("F\xF6r l\xE5ngt filnamn"));
    }
    test::SwedishLocales::Leave();
}

// A WAV file cut short inside its header.
const std::string kCutHeader("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00", 22);

// Points the process at a server that is not there while it lives.
class NoServer {
public:
    explicit NoServer(const std::filesystem::path& dir) {
        if (const char* old = std::getenv("PULSE_SERVER")) saved_ = old;
        ::setenv("PULSE_SERVER", ("unix:" + (dir / "no-server" / "native").string()).c_str(), 1);
    }
    ~NoServer() {
        if (saved_)
            ::setenv("PULSE_SERVER", saved_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }

private:
    std::optional<std::string> saved_;
};

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailureTest,
    ::testing::Values(OpenFailure{"MissingDigit", "3.wav", std::nullopt, "No such file or directory"},
                      OpenFailure{"SpaceInNumber", " .wav", std::nullopt, "No such file or directory"},
                      OpenFailure{"TextFile", "text.wav", "0812345678 Kalle\r\n", "Format not recognised"},
                      OpenFailure{"EmptyFile", "empty.wav", "", "Format not recognised"},
                      OpenFailure{"CutInItsHeader", "cut.wav", kCutHeader, "WAV"}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.label); });

TEST(PlayerWithoutServer, PlayReturnsACodeInsteadOfRaising) {
    test::TempWorkDir dir;
    test::WriteTone("1.wav", 500, 0.1, kPcm16);
    NoServer noServer(dir.path());

    PulseMediaPlayer player;
    player.SetFileName("1.wav");
    player.Open();  // opening needs no server
    player.SetWait();
    EXPECT_NE(player.Play(), 0);
    EXPECT_EQ(player.LastPlayError(), "Connection refused");
    EXPECT_NE(player.Play(), 0);  // in the background
    EXPECT_EQ(player.LastPlayError(), "Connection refused");
}

TEST(PlayerWithoutServer, PlayWithNothingOpenReturnsACode) {
    PulseMediaPlayer player;
    EXPECT_EQ(player.Play(), PulseMediaPlayer::kNothingOpen);
}

}  // namespace
}  // namespace ringlova
