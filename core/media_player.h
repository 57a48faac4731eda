#pragma once
// The media player behind the number announcer: the four operations the
// announcer relies on, so that tests can record what was opened and played and
// the real player (libsndfile and PulseAudio) lives in a target of its own.

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ringlova {

// Raised by Open when a file cannot be opened. The text names the file and
// gives the sound library's reason.
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One step of a sequence: a sound file played to its end, or, without a file
// name, a stretch of silence.
struct SoundStep {
    std::string fileName;
    std::chrono::milliseconds pause{0};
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

    // Plays the steps one after the other, each file to its end. First cuts
    // off whatever is playing, as Open does; a later Open or PlaySequence cuts
    // the sequence off in turn. Every file is opened before it returns: when
    // one cannot be opened, the steps before it are played and MediaError is
    // raised. A file that opens but will not play is passed over.
    //
    // A player with a thread of its own plays the sequence there and returns
    // once it has started, so that its caller goes on meanwhile. This one, for
    // players without, plays it here through the operations above and
    // returns at its end.
    virtual void PlaySequence(const std::vector<SoundStep>& steps) {
        for (const SoundStep& step : steps) {
            if (step.fileName.empty()) {
                Pause(step.pause);
                continue;
            }
            SetFileName(step.fileName);
            Open();
            SetWait();
            Play();  // a sound that will not play is passed over
        }
    }
};

}  // namespace ringlova
