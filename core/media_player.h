#pragma once
// The media player behind the number announcer: the four operations the
// announcer relies on, so that tests can record what was opened and played and
// the real player (libsndfile and PulseAudio) lives in a target of its own.

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace ringlova {

// Raised by Open when a file cannot be opened. The text names the file and
// gives the sound library's reason.
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IMediaPlayer {
public:
    virtual ~IMediaPlayer() = default;

    // Names the file for the next Open (a name in the working directory).
    virtual void SetFileName(const std::string& fileName) = 0;

    // Closes whatever was open, stopping a sound still playing, then opens the
    // named file. Raises MediaError when the file cannot be opened.
    virtual void Open() = 0;

    // Makes the next Play return only when the sound has ended. Applies to
    // that one Play only.
    virtual void SetWait() = 0;

    // Plays the open file from its beginning: to its end when the wait was
    // set, otherwise in the background. A failure to play is returned as a
    // non-zero code, never raised.
    virtual int Play() = 0;

    // A stretch of silence, returning when it has passed (like a Play with the
    // wait set); a background sound goes on meanwhile.
    virtual void Pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }
};

}  // namespace ringlova
