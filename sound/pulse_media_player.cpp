#include "sound/pulse_media_player.h"

#include "common/system_text.h"

#include <pulse/channelmap.h>
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ringlova {
namespace {

constexpr const char* kCannotOpen = "kan inte \xF6ppna";  // öppna

// How much is buffered ahead in the server. Its default of about two seconds
// would start every digit late. The buffer must outlast any pause of this
// thread: with 50 ms, a busy machine (every core taken) left the stream empty
// in the middle of a digit, and the listener heard it break off and start
// again. 250 ms rides that out; a sound still starts at once, since a file is
// decoded far faster than it plays, and the gap between two digits (the drain
// of one stream and the connection of the next) does not depend on it.
constexpr pa_usec_t kTargetLatencyUsec = 250 * PA_USEC_PER_MSEC;

// How long a cut-off waits for the worker to end before it goes on without it.
constexpr std::chrono::milliseconds kCutOffWait{200};

// Frames decoded and written at a time: small enough that a background sound
// notices its stop flag within a few tens of milliseconds.
constexpr sf_count_t kChunkFrames = 1024;

struct Stream {
    pa_simple* handle = nullptr;
    Stream() = default;
    Stream(Stream&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Stream& operator=(Stream&&) = delete;
    ~Stream() {
        if (handle) pa_simple_free(handle);
    }
};

// One decoded chunk; frames == 0 at the end of the file (or where a file that
// is cut short stops).
struct Chunk {
    std::vector<float> samples;
    sf_count_t frames = 0;
};

void ReadChunk(SNDFILE* file, int channels, Chunk& chunk) {
    chunk.samples.resize(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(channels));
    chunk.frames = sf_readf_float(file, chunk.samples.data(), kChunkFrames);
    if (chunk.frames < 0) chunk.frames = 0;
}

std::size_t ChunkBytes(const Chunk& chunk, int channels) {
    return static_cast<std::size_t>(chunk.frames) * static_cast<std::size_t>(channels) * sizeof(float);
}

// Connects a playback stream for the file's format. Returns 0 or a PulseAudio
// error number.
int Connect(int sampleRate, int channels, const std::string& streamName, Stream& stream) {
    pa_sample_spec format{};
    format.format = PA_SAMPLE_FLOAT32NE;
    format.rate = static_cast<std::uint32_t>(sampleRate);
    format.channels = static_cast<std::uint8_t>(channels);
    if (sampleRate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&format))
        return PA_ERR_NOTSUPPORTED;
    pa_channel_map map;
    pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyUsec, &format));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    stream.handle = pa_simple_new(nullptr, "Ringlova", PA_STREAM_PLAYBACK, nullptr, streamName.c_str(),
                                  &format, &map, &attr, &error);
    return stream.handle ? 0 : (error ? error : PA_ERR_UNKNOWN);
}

// Writes chunk and the rest of the file, then waits until the server has
// played it. A set stop flag ends it early and throws away what is buffered.
int PlayRest(SNDFILE* file, int channels, Stream& stream, Chunk& chunk, const std::atomic<bool>* stop) {
    int error = 0;
    while (chunk.frames > 0) {
        if (stop && stop->load()) {
            pa_simple_flush(stream.handle, &error);
            return 0;
        }
        if (pa_simple_write(stream.handle, chunk.samples.data(), ChunkBytes(chunk, channels), &error) < 0)
            return error ? error : PA_ERR_UNKNOWN;
        ReadChunk(file, channels, chunk);
    }
    if (stop) {
        // A drain cannot be cut off, and what is buffered lasts as long as the
        // buffer: wait for the server to play it down while watching the flag,
        // so that the next call's first digit never plays over this one's end
        // (nor waits behind a server that plays nothing).
        constexpr pa_usec_t kDrainedUsec = 20 * PA_USEC_PER_MSEC;
        for (;;) {
            if (stop->load()) {
                pa_simple_flush(stream.handle, &error);
                return 0;
            }
            const pa_usec_t left = pa_simple_get_latency(stream.handle, &error);
            if (left == static_cast<pa_usec_t>(-1) || left <= kDrainedUsec) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pa_simple_drain(stream.handle, &error) < 0) return error ? error : PA_ERR_UNKNOWN;
    return 0;
}

// A file of a sequence, opened before the sequence starts, or a pause.
struct QueuedSound {
    SNDFILE* file = nullptr;
    int sampleRate = 0;
    int channels = 0;
    std::string name;
    std::chrono::milliseconds pause{0};
};

// The files of a sequence, closed when it ends, however it ends.
struct Sequence {
    std::vector<QueuedSound> sounds;
    Sequence() = default;
    Sequence(Sequence&& other) noexcept : sounds(std::move(other.sounds)) { other.sounds.clear(); }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        for (QueuedSound& sound : sounds) {
            if (sound.file) sf_close(sound.file);
        }
    }
};

SNDFILE* OpenOrRaise(const std::string& fileName, SF_INFO& info) {
    SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &info);
    if (!file) {
        // libsndfile words a system error with strerror, in the locale's characters.
        throw MediaError(std::string(kCannotOpen) + " " + fileName + ": " + LocaleTextToCp1252(sf_strerror(nullptr)));
    }
    return file;
}

// Silence that ends early when the stop flag is set.
void PauseUnlessStopped(std::chrono::milliseconds length, const std::atomic<bool>& stop) {
    constexpr std::chrono::milliseconds kSlice{10};
    const auto end = std::chrono::steady_clock::now() + length;
    while (!stop.load()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kSlice));
    }
}

void PlaySequenceHere(Sequence& sequence, const std::atomic<bool>& stop) {
    for (QueuedSound& sound : sequence.sounds) {
        if (stop.load()) return;
        if (!sound.file) {
            PauseUnlessStopped(sound.pause, stop);
            continue;
        }
        Chunk chunk;
        ReadChunk(sound.file, sound.channels, chunk);
        if (chunk.frames == 0) continue;  // nothing to play
        Stream stream;
        // A file that will not play is passed over, as a Play's code is.
        if (Connect(sound.sampleRate, sound.channels, sound.name, stream) != 0) continue;
        PlayRest(sound.file, sound.channels, stream, chunk, &stop);
    }
}

}  // namespace

PulseMediaPlayer::PulseMediaPlayer() = default;

PulseMediaPlayer::~PulseMediaPlayer() {
    StopBackground();
    CloseFile();
    // Half a second for the workers to end; one that a sound server still
    // holds after that is left to the end of the process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (Worker& worker : cutOff_) {
        while (!worker.ended->load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (worker.ended->load()) {
            worker.thread.join();
        } else {
            worker.thread.detach();
        }
    }
}

template <typename Body>
bool PulseMediaPlayer::StartWorker(Body body) {
    Worker worker;
    try {
        worker.thread = std::thread([body = std::move(body), stop = worker.stop, ended = worker.ended]() mutable {
            body(*stop);
            ended->store(true);
        });
    } catch (const std::system_error& e) {
        lastPlayError_ = e.what();
        return false;
    }
    playing_ = std::move(worker);
    return true;
}

void PulseMediaPlayer::JoinEnded() {
    std::erase_if(cutOff_, [](Worker& worker) {
        if (!worker.ended->load()) return false;
        worker.thread.join();
        return true;
    });
}

void PulseMediaPlayer::SetFileName(const std::string& fileName) { fileName_ = fileName; }

void PulseMediaPlayer::Open() {
    StopBackground();
    CloseFile();
    SF_INFO info{};
    file_ = OpenOrRaise(fileName_, info);
    openName_ = fileName_;
    format_ = Format{info.samplerate, info.channels};
}

void PulseMediaPlayer::SetWait() { wait_ = true; }

int PulseMediaPlayer::Play() {
    const bool wait = std::exchange(wait_, false);
    StopBackground();
    if (!file_) return Done(kNothingOpen, "no sound file is open");

    if (wait) {
        // Always from the beginning, also when the file was played before.
        sf_seek(file_, 0, SEEK_SET);
        Chunk chunk;
        ReadChunk(file_, format_.channels, chunk);
        if (chunk.frames == 0) return Done(0, "");  // nothing to play
        Stream stream;
        if (int code = Connect(format_.sampleRate, format_.channels, openName_, stream)) {
            return Done(code, pa_strerror(code));
        }
        int code = PlayRest(file_, format_.channels, stream, chunk, nullptr);
        return Done(code, code ? pa_strerror(code) : "");
    }

    // In the background the worker plays a file of its own, so that the next
    // Open can close this one without waiting for the worker.
    SF_INFO info{};
    Sequence own;
    SNDFILE* file = sf_open(openName_.c_str(), SFM_READ, &info);
    if (!file) return Done(PA_ERR_IO, sf_strerror(nullptr));
    own.sounds.push_back({file, info.samplerate, info.channels, openName_, {}});
    Chunk chunk;
    ReadChunk(file, info.channels, chunk);
    if (chunk.frames == 0) return Done(0, "");  // nothing to play
    Stream stream;
    if (int code = Connect(info.samplerate, info.channels, openName_, stream)) {
        return Done(code, pa_strerror(code));
    }
    const bool started = StartWorker([own = std::move(own), stream = std::move(stream),
                                      chunk = std::move(chunk)](const std::atomic<bool>& stop) mutable {
        // No one looks at a background sound's code; a failure only ends it.
        QueuedSound& sound = own.sounds.front();
        PlayRest(sound.file, sound.channels, stream, chunk, &stop);
    });
    return started ? Done(0, "") : PA_ERR_INTERNAL;
}

void PulseMediaPlayer::PlaySequence(const std::vector<SoundStep>& steps) {
    StopBackground();
    CloseFile();
    Sequence sequence;
    std::exception_ptr failure;
    for (const SoundStep& step : steps) {
        if (step.fileName.empty()) {
            sequence.sounds.push_back({nullptr, 0, 0, {}, step.pause});
            continue;
        }
        SF_INFO info{};
        try {
            SNDFILE* file = OpenOrRaise(step.fileName, info);
            sequence.sounds.push_back({file, info.samplerate, info.channels, step.fileName, {}});
        } catch (const MediaError&) {
            failure = std::current_exception();  // what comes before it still plays
            break;
        }
    }
    if (!sequence.sounds.empty()) {
        // No thread, no sound: the call goes on without it.
        StartWorker([sequence = std::move(sequence)](const std::atomic<bool>& stop) mutable {
            PlaySequenceHere(sequence, stop);
        });
    }
    if (failure) std::rethrow_exception(failure);
}

void PulseMediaPlayer::WaitForEnd() {
    if (playing_.thread.joinable()) playing_.thread.join();
}

int PulseMediaPlayer::Done(int code, std::string reason) {
    lastPlayError_ = std::move(reason);
    return code;
}

void PulseMediaPlayer::StopBackground() {
    JoinEnded();
    if (!playing_.thread.joinable()) return;
    playing_.stop->store(true);
    // A worker normally ends within a chunk: waiting for it keeps the next
    // sound from starting over this one's last moment. One that a sound
    // server holds longer is left to end by itself.
    const auto deadline = std::chrono::steady_clock::now() + kCutOffWait;
    while (!playing_.ended->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (playing_.ended->load()) {
        playing_.thread.join();
    } else {
        cutOff_.push_back(std::move(playing_));
    }
    playing_ = Worker{};
}

void PulseMediaPlayer::CloseFile() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    openName_.clear();
    format_ = Format{0, 0};
}

}  // namespace ringlova
