/*
 * Checks which sound files are played for a number and in which order. Announce treats the
 * protected text as a case of its own, while PlayDigits spells whatever characters it gets; a
 * digit means naming, opening, waiting and playing a file, and a blank means a pause. The fake
 * player records these steps and can be told which files are missing or unplayable, which lets the
 * tests see how far an announcement got.
 */
#include "core/number_announcer.h"

#include "tests/support/fake_media_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ringlova {
namespace {

using Files = std::vector<std::string>;

class NumberAnnouncerTest : public ::testing::Test {
protected:
    test::FakeMediaPlayer player;
    // Must stay below player: members are built in the order of declaration, and the announcer is
    // given the player.
    NumberAnnouncer announcer {player};
};

TEST_F(NumberAnnouncerTest, EachDigitIsNamedOpenedWaitedForAndPlayedInThatOrder) {
    announcer.Announce("031");
    EXPECT_EQ(player.calls, (Files{"file 0.wav", "open", "wait", "play", "file 3.wav", "open", "wait", "play",
                                   "file 1.wav", "open", "wait", "play"}));
}

TEST_F(NumberAnnouncerTest, PlaysOneFilePerCharacterOfEveryLength) {
    const std::pair<std::string, Files> cases[] = {
        {"0812345678", {"0.wav", "8.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "7.wav", "8.wav"}},
        {"031123456", {"0.wav", "3.wav", "1.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav"}},
        {"081234567890", {"0.wav", "8.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "7.wav",
                          "8.wav", "9.wav", "0.wav"}},
    };
    for (const auto& [number, files] : cases) {
        player.calls.clear();
        announcer.Announce(number);
        EXPECT_EQ(player.Played(), files) << number;
    }
}

TEST_F(NumberAnnouncerTest, AProtectedCallPlaysOnlyItsSoundWithoutWaiting) {
    announcer.Announce("**SKYDDAT**");
    EXPECT_EQ(player.calls, (Files{"file skyddat.wav", "open", "play"}));
}

TEST_F(NumberAnnouncerTest, PlayDigitsSpellsEvenTheProtectedText) {
    // The sound test and other callers of PlayDigits get no special case.
    player.missing = {"*.wav"};
    EXPECT_THROW(announcer.PlayDigits("**SKYDDAT**"), MediaError);
    // The first asterisk already fails on opening, so the record ends there and no letter is
    // reached.
    EXPECT_EQ(player.calls, (Files{"file *.wav", "open"}));
}

TEST_F(NumberAnnouncerTest, TheSoundTestNumber) {
    announcer.PlayDigits("044812736");
    EXPECT_EQ(player.Played(),
              (Files{"0.wav", "4.wav", "4.wav", "8.wav", "1.wav", "2.wav", "7.wav", "3.wav", "6.wav"}));
}

TEST_F(NumberAnnouncerTest, AFileThatCannotBeOpenedStopsTheAnnouncementThere) {
    player.missing = {"3.wav"};
    EXPECT_THROW(announcer.Announce("0312345678"), MediaError);
    EXPECT_EQ(player.Played(), (Files{"0.wav"}));
    // Open as the last step shows that the failed 3 was neither waited for nor played and that no
    // later digit was begun.
    EXPECT_EQ(player.calls.back(), "open");
}

TEST_F(NumberAnnouncerTest, ABlankIsAPauseNotAFile) {
    // No " .wav" is ever asked for, so an 8-digit number raises no error.
    player.missing = {" .wav"};
    // This is the form in which the scanner's cleaning leaves an eight-digit number, with one
    // blank at the end.
    announcer.Announce("08123456 ");
    EXPECT_EQ(player.Played(), (Files{"0.wav", "8.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav"}));
    EXPECT_EQ(player.calls.back(), "pause 200 ms");
    player.calls.clear();
    announcer.PlayDigits("0 1");
    EXPECT_EQ(player.calls, (Files{"file 0.wav", "open", "wait", "play", "pause 200 ms", "file 1.wav", "open",
                                   "wait", "play"}));
}

TEST_F(NumberAnnouncerTest, AMissingProtectedSoundRaises) {
    player.missing = {"skyddat.wav"};
    EXPECT_THROW(announcer.Announce("**SKYDDAT**"), MediaError);
}

TEST_F(NumberAnnouncerTest, AFileThatWillNotPlayIsPassedOver) {
    // Opening 8.wav succeeds here and playing it fails, which, unlike a missing file, does not end
    // the announcement.
    player.unplayable = {"8.wav"};
    announcer.Announce("081");
    EXPECT_EQ(player.Played(), (Files{"0.wav", "8.wav", "1.wav"}));
}

}  // namespace
}  // namespace ringlova
