#pragma once
// The real media player: decodes a sound file with libsndfile (any format it
// reads: PCM WAV, mu-law, ADPCM, AIFF, FLAC...) and plays it through the
// PulseAudio simple API, on the default sink of the default server (PULSE_SERVER
// and PULSE_SINK apply).
//
// A machine without sound must still handle calls, so only Open raises (a file
// that cannot be opened is the user's to mend); everything that goes wrong while
// playing is a non-zero code from Play, with the reason kept for LastPlayError.
//
// Threads: one thread owns the player and makes every call (in the program the
// user-interface thread). A background Play and a PlaySequence run on a worker
// thread of their own, which owns its files and its stream until it ends; it
// shares nothing with the player but two atomic flags (cut off, ended). The
// next Open, Play or PlaySequence cuts it off: a worker normally ends within
// one decoded chunk, and the cut waits for that, so that the next sound never
// starts over the last moment of this one. A sound server that takes no
// sound can hold a worker for as long as it likes, and that must hold up
// neither the calls nor the windows: after 200 ms the cut goes on without it.
// Such workers are joined once they have ended; the destructor gives them
// half a second and then leaves them to the end of the process. Play with the wait
// blocks its caller for the length of the sound, PlaySequence never does.

#include "core/media_player.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace ringlova {

class PulseMediaPlayer final : public IMediaPlayer {
public:
    // Play codes besides PulseAudio's own error numbers (which are positive).
    static constexpr int kNothingOpen = -1;

    PulseMediaPlayer();
    // Cuts off a background sound and closes the open file.
    ~PulseMediaPlayer() override;
    PulseMediaPlayer(const PulseMediaPlayer&) = delete;
    PulseMediaPlayer& operator=(const PulseMediaPlayer&) = delete;

    void SetFileName(const std::string& fileName) override;
    // Stops what is playing and closes the open file before it opens the new
    // one, so after a failed Open nothing is open. MediaError text:
    // "kan inte \xF6ppna <file name>: <libsndfile's reason>".
    void Open() override;
    void SetWait() override;
    // Returns 0 when the sound was played (with the wait) or started (without
    // it); otherwise a PulseAudio error number, or kNothingOpen. A file without
    // samples plays nothing and returns 0; a file cut short plays what it has.
    int Play() override;

    // Opens every file of the steps here, then plays them on the worker thread
    // and returns at once (see IMediaPlayer).
    void PlaySequence(const std::vector<SoundStep>& steps) override;

    // Returns once a background sound or sequence has played to its end (at
    // once when none plays). For tests and measurements, which listen to the
    // whole of it.
    void WaitForEnd();

    // Why the last Play failed, e.g. "Connection refused"; "" after a success.
    const std::string& LastPlayError() const { return lastPlayError_; }

private:
    struct Format {
        int sampleRate;
        int channels;
    };

    // Cuts off a background sound, without waiting for its worker.
    void StopBackground();
    void CloseFile();
    int Done(int code, std::string reason);

    std::string fileName_;
    std::string openName_;
    SNDFILE* file_ = nullptr;
    Format format_{0, 0};
    bool wait_ = false;
    std::string lastPlayError_;

    // A thread playing in the background, and its two flags.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    };
    // Starts body(stop flag) on a new worker as the one playing; false (the
    // reason kept) when no thread could be made.
    template <typename Body>
    bool StartWorker(Body body);
    // Joins the cut-off workers that have ended.
    void JoinEnded();

    Worker playing_;
    std::vector<Worker> cutOff_;  // told to stop, perhaps still ending
};

}  // namespace ringlova
