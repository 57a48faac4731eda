#pragma once
// Speaks a caller's number by playing one sound file per character ("0.wav" to
// "9.wav", supplied by the user in the working directory), each to its end, or
// "skyddat.wav" in the background for a protected call. A blank (an 8-digit
// number is cleaned to 9 characters ending in one) is a short pause. Any other
// character names a file too, which normally does not exist: the announcement
// then stops there with the player's MediaError.
//
// The player is borrowed and must outlive the announcer. Main (user-interface)
// thread only. The digits are one sequence for the player (PlaySequence): the
// real player plays it on its own thread and the caller goes on at once, so the
// windows, the timers and the modem are never held up by the sound; the next
// announcement cuts off one still playing.

#include "core/media_player.h"

#include <chrono>
#include <string>

namespace ringlova {

inline constexpr const char* kProtectedSoundFile = "skyddat.wav";
// About the gap between two spoken groups of digits.
inline constexpr std::chrono::milliseconds kBlankPause{200};

class NumberAnnouncer {
public:
    explicit NumberAnnouncer(IMediaPlayer& player) : player_(player) {}

    // "skyddat.wav" without waiting for a protected number; otherwise PlayDigits.
    void Announce(const std::string& number);

    // One file per character, in order, each played to its end; a blank is
    // kBlankPause of silence. A file that opens but fails to play is passed
    // over; one that cannot be opened raises MediaError (at once, while the
    // characters before it still play on a player of its own thread), and the
    // characters after it are not played.
    void PlayDigits(const std::string& number);

private:
    IMediaPlayer& player_;
};

}  // namespace ringlova
