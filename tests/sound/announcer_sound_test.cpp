// The number announcer through the real player, heard on the sink's monitor:
// what a caller hears, in the order they hear it.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/number_announcer.h"
#include "sound/pulse_media_player.h"
#include "tests/sound/sound_rig.h"
#include "tests/support/temp_dir.h"

namespace ringlova {
namespace {

using test::DigitsOf;
using test::FindTones;
using test::Recorder;
using test::SoundRig;

constexpr double kDigitSeconds = 0.15;
constexpr double kProtectedHz = 1800;

class AnnouncerSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoundRig::Get().Available()) GTEST_SKIP() << SoundRig::Get().WhyUnavailable();
        test::WriteDigitFiles(kDigitSeconds);
        test::WriteTone(kProtectedSoundFile, kProtectedHz, 1.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }

    test::TempWorkDir dir;
    PulseMediaPlayer player;
    NumberAnnouncer announcer{player};
};

TEST_F(AnnouncerSoundTest, PlaysEveryDigitInOrderEachToItsEnd) {
    Recorder recorder;
    announcer.PlayDigits("0312");
    player.WaitForEnd();
    const auto tones = FindTones(recorder.Stop());
    EXPECT_EQ(DigitsOf(tones), "0312");
    for (const auto& tone : tones) EXPECT_NEAR(tone.Length(), kDigitSeconds, 0.02);
}

TEST_F(AnnouncerSoundTest, TwelveCharacterNumberPlaysAllTwelve) {
    Recorder recorder;
    announcer.Announce("081234567890");
    player.WaitForEnd();
    EXPECT_EQ(DigitsOf(FindTones(recorder.Stop())), "081234567890");
}

TEST_F(AnnouncerSoundTest, ProtectedCallGoesOnInTheBackgroundUntilTheNextCall) {
    Recorder recorder;
    announcer.Announce("46");
    player.WaitForEnd();
    announcer.Announce("**SKYDDAT**");  // returns at once
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the pipeline goes on meanwhile
    announcer.Announce("0812345678");  // its first file cuts the protected sound off
    player.WaitForEnd();
    const auto tones = FindTones(recorder.Stop());
    ASSERT_EQ(DigitsOf(tones), "46?0812345678");
    EXPECT_NEAR(tones[2].hz, kProtectedHz, 20);
    EXPECT_LT(tones[2].Length(), 0.8);  // of 1.5 s
}

TEST_F(AnnouncerSoundTest, MissingDigitFileStopsTheAnnouncementThere) {
    std::remove("3.wav");
    Recorder recorder;
    try {
        announcer.Announce("0312345678");
        FAIL() << "a missing digit file did not raise";
    } catch (const MediaError& e) {
        EXPECT_NE(std::string(e.what()).find("3.wav"), std::string::npos) << e.what();
    }
    player.WaitForEnd();
    EXPECT_EQ(DigitsOf(FindTones(recorder.Stop())), "0");
}

TEST_F(AnnouncerSoundTest, TheDigitsPlayWhileTheCallerGoesOnAndTheNextNumberCutsThemOff) {
    Recorder recorder;
    const auto start = std::chrono::steady_clock::now();
    announcer.PlayDigits("0000000000");  // 1.5 s of sound
    // The caller is back long before the digits end: its own work goes on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    announcer.PlayDigits("12");  // a new call: the first number's digits stop
    player.WaitForEnd();
    const std::string heard = DigitsOf(FindTones(recorder.Stop()));
    ASSERT_GE(heard.size(), 3u) << heard;
    EXPECT_EQ(heard.substr(heard.size() - 2), "12") << heard;
    const std::string first = heard.substr(0, heard.size() - 2);
    EXPECT_EQ(first, std::string(first.size(), '0')) << heard;
    EXPECT_LT(first.size(), 8u) << "the first number played on: " << heard;
}

TEST_F(AnnouncerSoundTest, AProtectedCallCutsOffTheDigitsOfTheCallBefore) {
    Recorder recorder;
    announcer.PlayDigits("0000000000");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    announcer.Announce("**SKYDDAT**");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.SetFileName("1.wav");  // the next file opened ends the protected sound too
    player.Open();
    const auto tones = FindTones(recorder.Stop());
    const std::string heard = DigitsOf(tones);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), '?') << heard;
    EXPECT_LT(heard.size(), 6u) << "the digits played on under the protected sound: " << heard;
}

}  // namespace
}  // namespace ringlova
