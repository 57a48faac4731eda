// PulseMediaPlayer against a real sound server: what the player plays is
// recorded from the sink's monitor and the tones are found in the recording.

#include "sound/pulse_media_player.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/sound/sound_rig.h"
#include "tests/support/temp_dir.h"

namespace ringlova {
namespace {

using test::DigitsOf;
using test::FindTones;
using test::Recorder;
using test::SoundRig;
using test::Tone;
using test::WriteTone;
using namespace std::chrono_literals;

constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

class PulseMediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoundRig::Get().Available()) GTEST_SKIP() << SoundRig::Get().WhyUnavailable();
    }

    // Opens and plays a file to its end; the code of Play.
    int PlayToEnd(const std::string& name) {
        player.SetFileName(name);
        player.Open();
        player.SetWait();
        return player.Play();
    }

    test::TempWorkDir dir;
    PulseMediaPlayer player;
};

TEST_F(PulseMediaPlayerTest, DigitsPlayOneAfterTheOtherEachToItsEnd) {
    test::WriteDigitFiles(0.2);
    Recorder recorder;
    for (char c : std::string("0312")) ASSERT_EQ(PlayToEnd(std::string(1, c) + ".wav"), 0) << player.LastPlayError();
    auto tones = FindTones(recorder.Stop());
    EXPECT_EQ(DigitsOf(tones), "0312");
    for (const Tone& tone : tones) EXPECT_NEAR(tone.Length(), 0.2, 0.02);
}

// On a busy machine the player does not run for a while now and then. What it
// has handed the server must carry the sound over such a pause: a listener
// hears no break in the middle of a digit. The player's process is stopped for
// 100 ms while it plays, as a machine with every core taken holds it up.
TEST_F(PulseMediaPlayerTest, ASoundGoesOnThroughAPauseOfThePlayersProcess) {
    WriteTone("long.wav", 700, 1.0, kPcm16);
    Recorder recorder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PulseMediaPlayer own;
        own.SetFileName("long.wav");
        own.Open();
        own.SetWait();
        ::_exit(own.Play());
    }
    std::this_thread::sleep_for(400ms);  // well into the sound
    ::kill(child, SIGSTOP);
    std::this_thread::sleep_for(100ms);
    ::kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 1u) << "the sound broke off " << tones.size() - 1 << " times";
    EXPECT_NEAR(tones[0].hz, 700, 10);
    EXPECT_NEAR(tones[0].Length(), 1.0, 0.02);
}

TEST_F(PulseMediaPlayerTest, PlayStartsAgainFromTheBeginning) {
    test::WriteTones("ab.wav", {500, 900}, 0.15, kPcm16);
    Recorder recorder;
    EXPECT_EQ(PlayToEnd("ab.wav"), 0);
    player.SetWait();
    EXPECT_EQ(player.Play(), 0);
    auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 4u);
    for (std::size_t i = 0; i < tones.size(); ++i) EXPECT_NEAR(tones[i].hz, i % 2 ? 900 : 500, 10) << i;
}

TEST_F(PulseMediaPlayerTest, FilesWithoutAllTheirSamplesPlayWhatTheyHave) {
    WriteTone("whole.wav", 600, 0.4, kPcm16);
    const auto size = std::filesystem::file_size("whole.wav");
    std::filesystem::copy_file("whole.wav", "half.wav");
    std::filesystem::resize_file("half.wav", 44 + (size - 44) / 2);  // the header still claims 0.4 s
    std::filesystem::copy_file("whole.wav", "header-only.wav");
    std::filesystem::resize_file("header-only.wav", 44);
    WriteTone("empty.wav", 600, 0, kPcm16);
    WriteTone("end.wav", 900, 0.1, kPcm16);

    Recorder recorder;
    EXPECT_EQ(PlayToEnd("empty.wav"), 0);
    EXPECT_EQ(PlayToEnd("header-only.wav"), 0);
    EXPECT_EQ(PlayToEnd("half.wav"), 0);
    EXPECT_EQ(PlayToEnd("end.wav"), 0);
    auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0].hz, 600, 10);
    EXPECT_NEAR(tones[0].Length(), 0.2, 0.02);
    EXPECT_NEAR(tones[1].hz, 900, 10);
}

// Whatever libsndfile decodes plays at its own rate and channel count: a
// wrong rate would change the pitch and the length.
struct FormatCase {
    const char* name;
    int format;
    int rate;
    int channels;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PulseMediaPlayerFormatTest : public PulseMediaPlayerTest,
                                   public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PulseMediaPlayerFormatTest, PlaysAtItsPitchAndLength) {
    const FormatCase& c = GetParam();
    WriteTone("tone.snd", 700, 0.3, c.format, c.rate, c.channels);
    Recorder recorder;
    ASSERT_EQ(PlayToEnd("tone.snd"), 0) << player.LastPlayError();
    auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].hz, 700, 10);
    EXPECT_NEAR(tones[0].Length(), 0.3, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PulseMediaPlayerFormatTest,
    ::testing::Values(FormatCase{"Pcm16Wav", kPcm16, 44100, 1},
                      FormatCase{"Unsigned8BitWav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1},
                      FormatCase{"MuLawWav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
                      FormatCase{"ALawWav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1},
                      FormatCase{"ImaAdpcmWav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1},
                      FormatCase{"MsAdpcmStereoWav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 11025, 2},
                      FormatCase{"Pcm24StereoAiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 2},
                      FormatCase{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Without the wait Play returns at once and the sound goes on until whatever
// comes next cuts it off: the next Open (even one that fails), or the end of
// the player.
enum class Cutter { kNextOpen, kFailedOpen, kDestruction };

std::string NameOf(const ::testing::TestParamInfo<Cutter>& info) {
    switch (info.param) {
        case Cutter::kNextOpen: return "NextOpen";
        case Cutter::kFailedOpen: return "FailedOpen";
        case Cutter::kDestruction: return "Destruction";
    }
    return "";
}

void PrintTo(Cutter c, std::ostream* os) { *os << NameOf(::testing::TestParamInfo<Cutter>(c, 0)); }

class PulseMediaPlayerCutOffTest : public PulseMediaPlayerTest, public ::testing::WithParamInterface<Cutter> {};

TEST_P(PulseMediaPlayerCutOffTest, CutsOffABackgroundSound) {
    WriteTone("long.wav", 500, 2.0, kPcm16);
    WriteTone("next.wav", 900, 0.2, kPcm16);
    auto background = std::make_unique<PulseMediaPlayer>();
    Recorder recorder;
    background->SetFileName("long.wav");
    background->Open();
    ASSERT_EQ(background->Play(), 0);
    std::this_thread::sleep_for(300ms);  // let some of it be heard
    switch (GetParam()) {
        case Cutter::kNextOpen:
            background->SetFileName("next.wav");
            background->Open();
            break;
        case Cutter::kFailedOpen:
            background->SetFileName("missing.wav");
            EXPECT_THROW(background->Open(), MediaError);
            break;
        case Cutter::kDestruction:
            background.reset();
            break;
    }
    EXPECT_EQ(PlayToEnd("next.wav"), 0);  // a second player marks the moment in the recording
    auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0].hz, 500, 10);
    EXPECT_GT(tones[0].Length(), 0.1);
    EXPECT_LT(tones[0].Length(), 1.0);
    EXPECT_NEAR(tones[1].hz, 900, 10);
    EXPECT_NEAR(tones[1].Length(), 0.2, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cutters, PulseMediaPlayerCutOffTest,
                         ::testing::Values(Cutter::kNextOpen, Cutter::kFailedOpen, Cutter::kDestruction), NameOf);

TEST_F(PulseMediaPlayerTest, BackgroundSoundPlaysToItsEndWhenNothingCutsItOff) {
    WriteTone("short.wav", 700, 0.3, kPcm16);
    Recorder recorder;
    player.SetFileName("short.wav");
    player.Open();
    ASSERT_EQ(player.Play(), 0);
    std::this_thread::sleep_for(600ms);
    auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].Length(), 0.3, 0.02);
}

}  // namespace
}  // namespace ringlova
